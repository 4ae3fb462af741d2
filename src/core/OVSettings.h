#pragma once
// The display settings of the client: the engine's quality level, target frame
// rate and vertical sync, the screen resolution and brightness, whether actors
// draw their outline, and the watch on the screen size that tells the UI about
// a rotation or a window resize (Game_ScreenSizeChanged, posted once per change).
//
// Started in the pre-update boot step, stepped by the main loop; the scripts
// change the settings through their script functions. Main thread only.

#include <cstdint>
#include <vector>

class OVSettings {
public:
    struct Resolution {
        int width = 0;
        int height = 0;
        bool operator==(const Resolution&) const = default;
    };

    static OVSettings& Instance();

    // The screen size last seen or set; 0 until Init. The fake screen reads them.
    int CurScreenWidth = 0;
    int CurScreenHeight = 0;
    // Whether actors draw their outline; the actors read it.
    bool RenderActorOutline = true;

    // Remembers the screen size, picks the quality level by platform (5 on the Windows
    // player, the editor bridge and the iPhone, 3 elsewhere), aims at 30 frames a
    // second and, outside the engine's editor, switches vertical sync off.
    void Init();
    // Main-loop step: takes over a changed screen size and posts Game_ScreenSizeChanged.
    void Update();

    void SetQualityLevel(int level);
    int GetQualityLevel() const;

    // The engine's target frame rate on every platform; on the phones the resolution is
    // applied again, full screen, at that rate.
    void SetPreferredRefreshRate(int rate);

    // A new size is stored, announced and handed to the engine; the current size, or a
    // size that is not positive, changes nothing. The desktop-release bridge always gets
    // its default resolution and keeps it in the engine's window-size preferences.
    void SetScreenResolution(int width, int height, bool fullScreen);

    // Has the actors apply the flag when it changes.
    void SetRenderActorOutline(bool render);

    // The iPhone sets the engine's brightness, Android hands it to the bridge; other
    // platforms ignore it.
    void SetScreenBrightness(float brightness);
    float GetScreenBrightness() const;
    bool IsBatteryCharging() const;

    // The desktop-release default: the user's configured entry (counted from 1) when it is
    // one of the offered ones, else the fitting offered resolution with the lowest
    // priority below 99 (the earliest on a tie), else the display's own size.
    static Resolution ChooseDefaultResolution(int userIndex, int offeredCount, const std::vector<std::int32_t>& widths,
                                              const std::vector<std::int32_t>& heights,
                                              const std::vector<std::int32_t>& priorities, int displayWidth,
                                              int displayHeight);
    // The same from the internal configuration, the user configuration and the display.
    Resolution GetDefaultScreenResolution() const;

private:
    OVSettings() = default;
};
