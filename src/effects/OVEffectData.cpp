/*
 * Reads effect records from XML text or from a packed byte stream, writes the stream form, and
 * works out which sound and which path a sub-effect uses. The XML readers go through child
 * elements by tag in whatever order they come, pass over unknown tags, and hand each text to a
 * small helper that turns it into a field. The stream carries no tags, so each Load from a reader
 * has to take its fields in exactly the order the matching Save writes them; change the two
 * together. An effect reads its shake and sub-effects through their own Load, and a nested failure
 * ends the outer one with the record part-filled.
 */
#include "effects/OVEffectData.h"

#include <pugixml.hpp>
#include <string_view>

#include "core/OVLogManager.h"
#include "engine/core/Random.h"
#include "engine/io/BinaryReader.h"
#include "engine/io/BinaryWriter.h"
#include "engine/text/NumberParse.h"

namespace {

using T = OVEffectTypes;

// The view points into the document's own memory, so it must not outlive the document; a field
// that keeps the text copies it into a std::string. An element without text gives "".
std::string_view Text(const pugi::xml_node& node) { return node.text().get(); }

// A malformed number leaves the field as it was.
void ReadFloat(const pugi::xml_node& node, float& field) {
    // Parsed into a local first, so the field is written on success alone, whatever the parser
    // leaves in its output.
    float v = 0;
    if (engine::NumberParse::TryParseSingle(Text(node), v)) field = v;
}
// Unlike ReadFloat this reports success and makes no promise about `out` on failure, so callers
// pass a local and copy it only when the result is true.
bool ReadInt(const pugi::xml_node& node, std::int32_t& out) {
    return engine::NumberParse::TryParseInt32(Text(node), out);
}
// Integer flags: `positive` true for "greater than 0", false for "not 0".
void ReadFlag(const pugi::xml_node& node, bool& field, bool positive) {
    // The two modes differ for negative numbers: "-1" gives false when `positive` is set and true
    // when it is not, while "0" gives false in both. Text that is no integer, such as "true",
    // leaves the field alone.
    std::int32_t v = 0;
    if (ReadInt(node, v)) field = positive ? v > 0 : v != 0;
}

// One row of a word table: two accepted spellings and the enumeration value they stand for. The
// value must not be negative, because Lookup uses -1 for "no such word".
struct Word {
    const char* a;
    const char* b;
    std::int32_t value;
};
// The value of the first word the text is, or -1.
template <std::size_t N>
std::int32_t Lookup(std::string_view text, const Word (&words)[N]) {
    // The whole text is compared by content, with no trimming and no case folding beyond the two
    // spellings: "Stand" and "stand" match, "STAND" and "Stand " do not.
    for (const Word& w : words) {
        if (text == w.a || text == w.b) return w.value;
    }
    return -1;
}

const Word kInstanceTypes[] = {
    {"Stand", "stand", T::EffectInstanceType_Stand},
    {"Follow", "follow", T::EffectInstanceType_Follow},
    {"Trace", "trace", T::EffectInstanceType_Trace},
    {"SpaceLink", "spacelink", T::EffectInstanceType_SpaceLink},
    {"BindToCamera", "bindtocamera", T::EffectInstanceType_BindToCamera},
    {"UIStand", "uistand", T::EffectInstanceType_UIStand},
};
// Parabola has no word.
const Word kTraceTypes[] = {{"Line", "line", T::TraceType_Line}, {"Bezier", "bezier", T::TraceType_Bezier}};
// Both bind tables need exactly eight rows, because ReadBind takes its table as an array of eight;
// a row added to one will not compile until the other table and that parameter follow.
const Word kCasterBindTypes[] = {
    {"Body", "body", T::BindType_Body},
    {"Head", "head", T::BindType_Head},
    {"Foot", "foot", T::BindType_Foot},
    {"LeftHand", "lefthand", T::BindType_LeftHand},
    {"RightHand", "righthand", T::BindType_RightHand},
    {"Weapon", "weapon", T::BindType_Weapon},
    {"WeaponL", "weaponl", T::BindType_WeaponL},
    {"HitPoint", "hitpoint", T::BindType_HitPoint},
};
// The target's lower-case hands are spelt "leftHand" and "rightHand".
const Word kTargetBindTypes[] = {
    {"Body", "body", T::BindType_Body},
    {"Head", "head", T::BindType_Head},
    {"Foot", "foot", T::BindType_Foot},
    {"LeftHand", "leftHand", T::BindType_LeftHand},
    {"RightHand", "rightHand", T::BindType_RightHand},
    {"Weapon", "weapon", T::BindType_Weapon},
    {"WeaponL", "weaponl", T::BindType_WeaponL},
    {"HitPoint", "hitpoint", T::BindType_HitPoint},
};
// EUseFrequency needs the casts to fit a row's integer, which the OVEffectTypes values do without
// one. Default has no row, so no word in the XML selects it by that name.
const Word kFrequencies[] = {
    {"High", "high", static_cast<std::int32_t>(EUseFrequency::High)},
    {"Normal", "normal", static_cast<std::int32_t>(EUseFrequency::Normal)},
    {"Low", "low", static_cast<std::int32_t>(EUseFrequency::Low)},
};
const Word kShakeTypes[] = {
    {"noShake", "NoShake", T::CameraShakeType_NoShake},
    {"normal", "Normal", T::CameraShakeType_Normal},
    {"horizontal", "Horizontal", T::CameraShakeType_Horizontal},
    {"vertical", "Vertical", T::CameraShakeType_Vertical},
};

// An unknown word leaves the field with the value it had. The test is >= 0 and not > 0, since 0
// may be a proper enumeration value.
template <class E, std::size_t N>
void ReadWord(const pugi::xml_node& node, const Word (&words)[N], E& field) {
    const std::int32_t v = Lookup(Text(node), words);
    if (v >= 0) field = static_cast<E>(v);
}

// Any other text binds to the named point of the model's binding table.
void ReadBind(const pugi::xml_node& node, const Word (&words)[8], T::EffectInstanceBindType& type, std::string& name) {
    // The text is kept as the name even when it is a known word: "Head" gives BindType_Head with
    // name "Head", while "Muzzle01" gives BindType_BindingConfig with name "Muzzle01". A word in
    // the wrong case, such as "HEAD", is therefore taken as a point's name and not refused.
    const std::string_view text = Text(node);
    const std::int32_t v = Lookup(text, words);
    type = static_cast<T::EffectInstanceBindType>(v >= 0 ? v : T::BindType_BindingConfig);
    name = std::string(text);
}

// "255 128 0": exactly three parts separated by single spaces, each 0..255.
void ReadColor(const pugi::xml_node& node, OVEffectColor& color) {
    const std::string_view text = Text(node);
    std::string_view parts[3];
    std::size_t count = 0, start = 0;
    // The loop runs one step past the last character so that the end of the text closes the last
    // part just as a space would.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ' ') {
            // A fourth part ends the read with the color untouched. "255  128 0" with two spaces
            // fails here, since the gap makes an empty part and the count comes to four.
            if (count == 3) return;
            parts[count++] = text.substr(start, i - start);
            start = i + 1;
        }
    }
    if (count != 3) return;
    // All three parts are parsed before the color is assigned, so a bad last part cannot leave a
    // half-changed color.
    float rgb[3];
    for (int i = 0; i < 3; ++i) {
        if (!engine::NumberParse::TryParseSingle(parts[i], rgb[i])) return;
    }
    // "255 128 0" becomes about (1, 0.502, 0) with alpha 1; the text has no place for an alpha.
    color = {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f};
}

// Must stay the counterpart of LowByte: one byte in the stream for each enumeration field.
template <class E>
E ByteEnum(engine::BinaryReader* reader) {
    return static_cast<E>(reader->ReadByte());
}
// Keeps the low eight bits, so a value outside 0..255 comes back changed: -1 is written as 255 and
// is read as 255, and 256 is written as 0.
template <class E>
std::uint8_t LowByte(E value) {
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(value) & 0xFF);
}

}  // namespace

// ---------------------------------------------------------------- camera shake

bool OVCameraShakeData::Load(const pugi::xml_node& node) {
    // An empty node handle is the one thing that makes the XML form fail; bad numbers and unknown
    // words do not.
    if (!node) return false;
    // Tags may come in any order. A missing tag leaves its field as it was, and when a tag is
    // repeated the last usable value wins.
    for (const pugi::xml_node& c : node.children()) {
        const std::string_view tag = c.name();
        if (tag == "Type")
            ReadWord(c, kShakeTypes, Type);
        else if (tag == "StartDelay")
            ReadFloat(c, StartDelay);
        else if (tag == "Life")
            ReadFloat(c, Life);
        else if (tag == "MaxRange")
            ReadFloat(c, MaxRange);
        else if (tag == "MinRange")
            ReadFloat(c, MinRange);
        else if (tag == "MaxAmplitude")
            ReadFloat(c, MaxAmplitude);
        else if (tag == "MinAmplitude")
            ReadFloat(c, MinAmplitude);
        else if (tag == "AmplitudeAttenuation")
            ReadFloat(c, AmplitudeAttenuation);
        else if (tag == "Frequency")
            ReadFloat(c, Frequency);
        else if (tag == "FrequencyKeepDuration")
            ReadFloat(c, FrequencyKeepDuration);
        else if (tag == "FrequencyAttenuation")
            ReadFloat(c, FrequencyAttenuation);
    }
    return true;
}

bool OVCameraShakeData::Load(engine::BinaryReader* reader) {
    if (!reader) return false;
    Type = ByteEnum<T::CameraShakeType>(reader);
    // The order of this list is the file layout. It has to agree item by item with the list in
    // Save, or values land in the wrong fields with no error, as they are all floats.
    for (float* f : {&Life, &StartDelay, &MaxRange, &MinRange, &MaxAmplitude, &MinAmplitude, &AmplitudeAttenuation,
                     &Frequency, &FrequencyKeepDuration, &FrequencyAttenuation}) {
        *f = reader->ReadSingle();
    }
    // Reads are not checked one by one; the reader's failure state is asked once at the end. After
    // false the fields mean nothing and the object should be dropped.
    return !reader->Failed();
}

bool OVCameraShakeData::Save(engine::BinaryWriter* writer) const {
    if (!writer) return false;
    writer->WriteByte(LowByte(Type));
    // The same order as the list in the binary Load, with Life before StartDelay.
    for (float f : {Life, StartDelay, MaxRange, MinRange, MaxAmplitude, MinAmplitude, AmplitudeAttenuation, Frequency,
                    FrequencyKeepDuration, FrequencyAttenuation}) {
        writer->WriteSingle(f);
    }
    return true;
}

// ---------------------------------------------------------------- sub-effect

bool OVSubEffectData::Load(const pugi::xml_node& node) {
    if (!node) return false;
    for (const pugi::xml_node& c : node.children()) {
        const std::string_view tag = c.name();
        if (tag == "Type")
            ReadWord(c, kInstanceTypes, Type);
        else if (tag == "Life")
            ReadFloat(c, Life);
        else if (tag == "Path")
            Path = std::string(Text(c));
        else if (tag == "Sound") {
            // The parts cached by GetSound belong to the old text. Without the reset below, a
            // reloaded object would go on drawing from the earlier sounds.
            Sound = std::string(Text(c));
            m_randomSounds.reset();
        } else if (tag == "Scale")
            ReadFloat(c, Scale);
        else if (tag == "StartDelay")
            ReadFloat(c, StartDelay);
        else if (tag == "FollowDirection") {
            // Given as a number, not a word, and any integer is accepted. Save keeps one byte of
            // it, so 300 in the XML would come back from the binary file as 44.
            std::int32_t v = 0;
            if (ReadInt(c, v)) FollowDirection = static_cast<T::FollowDirectionType>(v);
        } else if (tag == "FollowTargetPos")
            ReadFlag(c, FollowTargetPos, false);
        else if (tag == "TraceTime")
            ReadFloat(c, TraceTime);
        else if (tag == "TraceSpeed")
            ReadFloat(c, TraceSpeed);
        else if (tag == "TraceType")
            ReadWord(c, kTraceTypes, InstanceTraceType);
        else if (tag == "CasterBindType")
            ReadBind(c, kCasterBindTypes, CasterBindType, CasterBindName);
        else if (tag == "TargetBindType")
            ReadBind(c, kTargetBindTypes, TargetBindType, TargetBindName);
        else if (tag == "DisappearDistance")
            ReadFloat(c, DisappearDistance);
        else if (tag == "AddColor")
            ReadColor(c, AddColor);
        else if (tag == "AddColorLife")
            ReadFloat(c, AddColorLife);
        else if (tag == "AddColorTimeToTop")
            ReadFloat(c, AddColorTimeToTop);
        else if (tag == "UseFrequency")
            ReadWord(c, kFrequencies, UseFrequency);
        else if (tag == "AttachedObject")
            AttachedObject = std::string(Text(c));
        else if (tag == "NeedAttachBone")
            ReadFlag(c, NeedAttachBone, false);
        else if (tag == "AnimationTime")
            ReadFloat(c, AnimationTime);
        else if (tag == "HasLow")
            ReadFlag(c, HasLowEffect, false);
        else if (tag == "FollowActorAnimation")
            ReadFlag(c, FollowActorAnimation, false);
        else if (tag == "NeedLight")
            ReadFlag(c, NeedLight, false);
    }
    return true;
}

// Every field is overwritten here, so a reused object keeps nothing of its former contents,
// whereas the XML form leaves fields without a tag alone.
bool OVSubEffectData::Load(engine::BinaryReader* reader) {
    if (!reader) return false;
    Type = ByteEnum<T::EffectInstanceType>(reader);
    CasterBindType = ByteEnum<T::EffectInstanceBindType>(reader);
    TargetBindType = ByteEnum<T::EffectInstanceBindType>(reader);
    CasterBindName = reader->ReadString();
    TargetBindName = reader->ReadString();
    InstanceTraceType = ByteEnum<T::TraceType>(reader);
    FollowDirection = ByteEnum<T::FollowDirectionType>(reader);
    Life = reader->ReadSingle();
    Path = reader->ReadString();
    HasLowEffect = reader->ReadBoolean();
    Sound = reader->ReadString();
    // Dropped together with the text it was split from, as in the XML form.
    m_randomSounds.reset();
    Scale = reader->ReadSingle();
    StartDelay = reader->ReadSingle();
    FollowTargetPos = reader->ReadBoolean();
    TraceTime = reader->ReadSingle();
    TraceSpeed = reader->ReadSingle();
    DisappearDistance = reader->ReadSingle();
    AddColor.r = reader->ReadSingle();
    AddColor.g = reader->ReadSingle();
    AddColor.b = reader->ReadSingle();
    // Alpha is not in the stream; 1 is the value ReadColor gives too, so both sources agree.
    AddColor.a = 1;
    AddColorLife = reader->ReadSingle();
    AddColorTimeToTop = reader->ReadSingle();
    UseFrequency = ByteEnum<EUseFrequency>(reader);
    AttachedObject = reader->ReadString();
    NeedAttachBone = reader->ReadBoolean();
    AnimationTime = reader->ReadSingle();
    FollowActorAnimation = reader->ReadBoolean();
    NeedLight = reader->ReadBoolean();
    return !reader->Failed();
}

// Each write pairs with the read at the same place in the binary Load. A field added, removed or
// moved here must change there as well, and files written earlier then no longer fit.
bool OVSubEffectData::Save(engine::BinaryWriter* writer) const {
    if (!writer) return false;
    writer->WriteByte(LowByte(Type));
    writer->WriteByte(LowByte(CasterBindType));
    writer->WriteByte(LowByte(TargetBindType));
    writer->WriteString(CasterBindName);
    writer->WriteString(TargetBindName);
    writer->WriteByte(LowByte(InstanceTraceType));
    writer->WriteByte(LowByte(FollowDirection));
    writer->WriteSingle(Life);
    writer->WriteString(Path);
    writer->WriteBoolean(HasLowEffect);
    writer->WriteString(Sound);
    writer->WriteSingle(Scale);
    writer->WriteSingle(StartDelay);
    writer->WriteBoolean(FollowTargetPos);
    writer->WriteSingle(TraceTime);
    writer->WriteSingle(TraceSpeed);
    writer->WriteSingle(DisappearDistance);
    // Three channels go out; the reader fills in alpha itself.
    writer->WriteSingle(AddColor.r);
    writer->WriteSingle(AddColor.g);
    writer->WriteSingle(AddColor.b);
    writer->WriteSingle(AddColorLife);
    writer->WriteSingle(AddColorTimeToTop);
    writer->WriteByte(LowByte(UseFrequency));
    writer->WriteString(AttachedObject);
    writer->WriteBoolean(NeedAttachBone);
    writer->WriteSingle(AnimationTime);
    writer->WriteBoolean(FollowActorAnimation);
    writer->WriteBoolean(NeedLight);
    return true;
}

// Although const, the first call fills the mutable cache, and records are shared between effects,
// so calls on one record must not run at the same time on different threads.
std::string OVSubEffectData::GetSound() const {
    if (Sound.empty()) return {};
    if (!m_randomSounds) {
        std::vector<std::string> parts;
        std::size_t start = 0;
        // Splits at each single space, with one step past the end to close the last part. "a b c"
        // gives three parts; "a  b" gives "a", "" and "b", so the empty one can be drawn.
        for (std::size_t i = 0; i <= Sound.size(); ++i) {
            if (i == Sound.size() || Sound[i] == ' ') {
                parts.push_back(Sound.substr(start, i - start));
                start = i + 1;
            }
        }
        m_randomSounds = std::move(parts);
    }
    const auto& parts = *m_randomSounds;
    // A text without a space returns before the draw, so playing it does not advance the random
    // sequence.
    if (parts.size() < 2) return Sound;
    // For three parts the bounds passed are 0 and 3, and the index must fall in 0..2: this relies
    // on Range leaving out its upper bound.
    return parts[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(parts.size())))];
}

std::string OVSubEffectData::GetLowEffectPaht() const {
    // The length of the ending is what gets cut off; the characters themselves are not compared,
    // so a path with HasLowEffect set is expected to end in ".bundle".
    const std::string_view bundle = BundleStr;
    // A path too short to end in ".bundle" names no variant; it stays as it is.
    if (!HasLowEffect || Path.size() < bundle.size()) return Path;
    // "fx/hit.bundle" has 13 characters and the ending 7, so the first 6 are kept and the result
    // is "fx/hit_low.bundle".
    return Path.substr(0, Path.size() - bundle.size()) + LowEffectSuffix + BundleStr;
}

// ---------------------------------------------------------------- effect

bool OVEffectData::Load(const pugi::xml_node& node) {
    if (!node) return false;
    // Sub-effects are appended below, so without this a second Load on the same object would add
    // to the first one's list.
    SubEffectDatas.clear();
    StopByCaster = StopByTarget = StopOnDead = ForceToPlay = FollowActorHide = false;
    // Looping is the starting assumption; a positive life found further down can clear it, and
    // nothing sets it again.
    IsLoop = true;
    for (const pugi::xml_node& c : node.children()) {
        const std::string_view tag = c.name();
        if (tag == "ID") {
            std::int32_t v = 0;
            if (ReadInt(c, v)) Id = v;
        } else if (tag == "Life") {
            // Parsed here and not through ReadFloat, because IsLoop may change only when the
            // number was readable. A life of 0 or less is stored but leaves the effect looping.
            float v = 0;
            if (engine::NumberParse::TryParseSingle(Text(c), v)) {
                Life = v;
                if (v > 0) IsLoop = false;
            }
        } else if (tag == "StopByCaster" || tag == "stopbycaster")
            ReadFlag(c, StopByCaster, true);
        else if (tag == "StopByTarget" || tag == "stopbytarget")
            ReadFlag(c, StopByTarget, true);
        else if (tag == "StopOnDead" || tag == "stopondead")
            ReadFlag(c, StopOnDead, true);
        else if (tag == "ForceToPlay" || tag == "forcetoplay")
            ReadFlag(c, ForceToPlay, true);
        else if (tag == "FollowActorHide" || tag == "followactorhide")
            ReadFlag(c, FollowActorHide, true);
        else if (tag == "Instance") {
            auto sub = std::make_unique<OVSubEffectData>();
            if (!sub->Load(c)) return false;
            // In the XML form one sub-effect with a life is enough to end looping: an effect with
            // Life 0 and a sub-effect with Life 2.5 gets IsLoop false.
            if (sub->Life > 0) IsLoop = false;
            SubEffectDatas.push_back(std::move(sub));
        } else if (tag == "CameraShake") {
            // Loaded into a new object and then moved in, so a second CameraShake element replaces
            // the first and does not mix with it.
            auto shake = std::make_unique<OVCameraShakeData>();
            if (!shake->Load(c)) return false;
            CameraShakeData = std::move(shake);
        }
    }
    return true;
}

bool OVEffectData::Load(engine::BinaryReader* reader) {
    if (!reader) return false;
    SubEffectDatas.clear();
    CameraShakeData.reset();
    IsLoop = true;
    Id = reader->ReadInt32();
    Life = reader->ReadSingle();
    StopByCaster = reader->ReadBoolean();
    StopByTarget = reader->ReadBoolean();
    StopOnDead = reader->ReadBoolean();
    ForceToPlay = reader->ReadBoolean();
    FollowActorHide = reader->ReadBoolean();
    // Only the record's own life decides here; the sub-effects' lives do not.
    if (Life > 0) IsLoop = false;
    // A presence byte comes before the optional shake; Save writes false there and no shake bytes
    // when the record has none.
    if (reader->ReadBoolean()) {
        auto shake = std::make_unique<OVCameraShakeData>();
        if (!shake->Load(reader)) return false;
        CameraShakeData = std::move(shake);
    }
    // The count is one byte, so at most 255 sub-effects follow.
    const int count = reader->ReadByte();
    // The failure test stops the loop when the count byte itself could not be read.
    for (int i = 0; i < count && !reader->Failed(); ++i) {
        auto sub = std::make_unique<OVSubEffectData>();
        if (!sub->Load(reader)) return false;
        SubEffectDatas.push_back(std::move(sub));
    }
    return !reader->Failed();
}

bool OVEffectData::Save(engine::BinaryWriter* writer) const {
    if (!writer) return false;
    // Checked before the first write, so a refused record adds no bytes to the writer. Without it
    // the cast of the count below would turn 256 into 0 and the reader would take sub-effect bytes
    // for the next record.
    if (SubEffectDatas.size() > 255) {
        OVLogManager::Instance().LogError(
            "OVEffectData.Save: effect {0} has {1} sub-effects, more than a record holds (255)", Id,
            static_cast<std::int64_t>(SubEffectDatas.size()));
        return false;
    }
    writer->WriteInt32(Id);
    writer->WriteSingle(Life);
    writer->WriteBoolean(StopByCaster);
    writer->WriteBoolean(StopByTarget);
    writer->WriteBoolean(StopOnDead);
    writer->WriteBoolean(ForceToPlay);
    writer->WriteBoolean(FollowActorHide);
    // Tells the reader whether shake bytes follow, so it has to be written even when there is no
    // shake.
    writer->WriteBoolean(CameraShakeData != nullptr);
    if (CameraShakeData && !CameraShakeData->Save(writer)) return false;
    writer->WriteByte(static_cast<std::uint8_t>(SubEffectDatas.size()));
    for (const auto& sub : SubEffectDatas) {
        if (!sub->Save(writer)) return false;
    }
    return true;
}
