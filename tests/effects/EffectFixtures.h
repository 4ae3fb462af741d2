#pragma once
// Byte fixtures of the binary effect configuration file, written out by hand (not through the
// writer) so that the reader and the writer are each checked against the layout itself.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace effecttest {

class Bytes {
public:
    Bytes& I32(std::int32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Bytes& F32(float f) {
        std::uint32_t u;
        static_assert(sizeof u == sizeof f);
        std::memcpy(&u, &f, 4);
        return I32(static_cast<std::int32_t>(u));
    }
    Bytes& U8(std::initializer_list<int> vs) {
        for (int v : vs) b.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    // Strings shorter than 128 bytes: one length byte.
    Bytes& Str(std::string_view s) {
        b.push_back(static_cast<std::uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& Append(const Bytes& o) {
        b.insert(b.end(), o.b.begin(), o.b.end());
        return *this;
    }
    std::string Text() const { return std::string(b.begin(), b.end()); }
    std::vector<std::uint8_t> b;
};

// Id, Life, StopByCaster..FollowActorHide as given, no shake, one sub-effect.
inline Bytes SubRecord(float life, std::string_view path) {
    Bytes s;
    s.U8({2, 1, 0})  // Trace, Head, Body
        .Str("")
        .Str("hp")
        .U8({0, 1})  // Line, Always
        .F32(life)
        .Str(path)
        .U8({1})  // HasLowEffect
        .Str("x y")
        .F32(1.5f)   // Scale
        .F32(0.25f)  // StartDelay
        .U8({0})     // FollowTargetPos
        .F32(0)      // TraceTime
        .F32(3)      // TraceSpeed
        .F32(0)      // DisappearDistance
        .F32(0.5f)
        .F32(0)
        .F32(1)  // AddColor
        .F32(0.2f)
        .F32(0.1f)  // AddColorLife, AddColorTimeToTop
        .U8({3})    // UseFrequency High
        .Str("")
        .U8({1})  // NeedAttachBone
        .F32(1)   // AnimationTime
        .U8({0, 1});
    return s;
}

inline Bytes Record(std::int32_t id, float life, std::initializer_list<int> flags, const Bytes* shake,
                    std::initializer_list<Bytes> subs) {
    Bytes r;
    r.I32(id).F32(life).U8(flags).U8({shake ? 1 : 0});
    if (shake) r.Append(*shake);
    r.U8({static_cast<int>(subs.size())});
    for (const Bytes& s : subs) r.Append(s);
    return r;
}

inline Bytes Shake() {
    Bytes s;
    s.U8({2});
    for (float f : {1.5f, 0.2f, 10.f, 2.f, 0.3f, 0.1f, 0.f, 8.f, 0.f, 0.f}) s.F32(f);
    return s;
}

inline Bytes File(std::initializer_list<Bytes> records) {
    Bytes f;
    f.I32(static_cast<std::int32_t>(records.size()));
    for (const Bytes& r : records) f.Append(r);
    return f;
}

}  // namespace effecttest
