#pragma once
// The update dialog of the start-up road.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

class OVUIAutoUpdate {
public:
    static OVUIAutoUpdate& Instance();
private:
    bool m_bShow = false;
public:
    void SetShow(bool show);
    bool IsShow() const;
};
