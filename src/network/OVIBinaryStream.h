#pragma once
// An object that writes itself into a formatter and reads itself back.

class OVBinaryFomatter;

class OVIBinaryStream {
public:
    virtual ~OVIBinaryStream() = default;
    virtual void Pack(OVBinaryFomatter& pack) const = 0;
    virtual void Unpack(OVBinaryFomatter& pack) = 0;
};
