/*
 * Fills the singleton's public fields from the XML config. Init resets them, fetches the text
 * through the archive manager, checks the parse and the root tag, then walks the root's children
 * once. Each element gets a Reader, which converts attributes and logs bad numbers under that
 * element's key. Two helpers cover the repeated shapes: name and number pairs under free tags, and
 * children numbered from 0. The early exits come before any element is applied, whereas a bad
 * number affects only its own entry.
 */
#include "core/OVInternalConfig.h"

#include <pugixml.hpp>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/OVLogManager.h"
#include "engine/text/NumberParse.h"
#include "resources/OVArchiveManager.h"

namespace {

using engine::NumberParse;

// Reads the element's attributes; a value that is not a number is logged under its key and leaves
// the target alone, so one bad entry never costs the rest of the file.
class Reader {
public:
    // The node is a light handle into the parsed document and does not own it, so a Reader is
    // usable only while that document lives.
    Reader(const pugi::xml_node& node, std::string key) : m_Node(node), m_Key(std::move(key)) {}

    // False when the attribute is present but not a number (target unchanged).
    bool Float(const char* attribute, float& target) const {
        // A missing attribute reads as an empty string, so absent and empty are treated alike.
        // Both overwrite the reset value: a LongPressCD element without Time sets 0, not 1. Only
        // leaving out the whole element keeps the 1.
        const std::string_view text = m_Node.attribute(attribute).as_string();
        if (text.empty()) {
            target = 0.0f;
            return true;
        }
        // Parsing into a local keeps a failed conversion from touching the target.
        float value = 0.0f;
        if (NumberParse::ParseSingle(text, value) != NumberParse::Status::Ok) {
            Bad(attribute, text);
            return false;
        }
        target = value;
        return true;
    }

    // Same contract as Float: an absent attribute stores 0 and answers true, so false means only
    // that a bad number was logged.
    bool Int(const char* attribute, std::int32_t& target) const {
        const std::string_view text = m_Node.attribute(attribute).as_string();
        if (text.empty()) {
            target = 0;
            return true;
        }
        std::int32_t value = 0;
        if (NumberParse::ParseInt32(text, value) != NumberParse::Status::Ok) {
            Bad(attribute, text);
            return false;
        }
        target = value;
        return true;
    }

    // A list entry: a bad number becomes 0 so that the parallel lists keep their positions.
    template <class T>
    void Append(const char* attribute, std::vector<T>& list) const {
        // Exactly one entry is pushed whatever the attribute holds. Any T other than float goes
        // through Int, so it has to be std::int32_t.
        T value{};
        if constexpr (std::is_same_v<T, float>) {
            if (!Float(attribute, value)) value = 0.0f;
        } else {
            if (!Int(attribute, value)) value = 0;
        }
        list.push_back(value);
    }

    std::string Text(const char* attribute) const { return m_Node.attribute(attribute).as_string(); }

private:
    void Bad(const char* attribute, std::string_view text) const {
        OVLogManager::Instance().LogError(
            "OVInternalConfig value {0}.{1} is not a number: \"{2}\"; the default is kept", m_Key, attribute, text);
    }

    pugi::xml_node m_Node;
    std::string m_Key;
};

// pugixml also lists text among a node's children, so the loops filter with this before they count
// positions.
bool IsElement(const pugi::xml_node& node) { return node.type() == pugi::node_element; }

// Tags are not looked at, so the result can be larger than the number of entries that are actually
// read.
std::int32_t CountElements(const pugi::xml_node& node) {
    std::int32_t count = 0;
    for (const pugi::xml_node& child : node.children()) {
        if (IsElement(child)) ++count;
    }
    return count;
}

// A linear search in a vector keeps the order of first appearance: A=1, B=2, A=5 ends as A=5, B=2.
void SetNamed(OVInternalConfig::NamedCounts& pairs, const std::string& name, std::int32_t value) {
    for (auto& pair : pairs) {
        if (pair.first == name) {
            pair.second = value;
            return;
        }
    }
    pairs.emplace_back(name, value);
}

// "Preload" and "Persistent": each child, whatever its tag, gives one name -> number pair.
void ReadNamedCounts(const pugi::xml_node& node, const char* valueAttribute, OVInternalConfig::NamedCounts& pairs) {
    for (const pugi::xml_node& child : node.children()) {
        if (!IsElement(child)) continue;
        const std::string name = child.attribute("name").as_string();
        if (name.empty()) continue;
        std::int32_t value = 0;
        const Reader reader(child, std::string(node.name()) + "/" + name);
        // Int answers true for an absent attribute, so a named child without a number is stored
        // with 0; only a malformed number drops the pair.
        if (reader.Int(valueAttribute, value)) SetNamed(pairs, name, value);
    }
}

// Children numbered from 0 ("GrassMove0", "GrassMove1", ...), read up to the first child whose tag
// is not the name for its position.
template <class F>
void ReadNumberedFromZero(const pugi::xml_node& node, const std::string& prefix, F&& apply) {
    int position = 0;
    for (const pugi::xml_node& child : node.children()) {
        if (!IsElement(child)) continue;
        const std::string expected = prefix + std::to_string(position);
        // The first mismatch ends the reading: with GrassMove0, GrassMove2, GrassMove3 only the
        // first is applied, because position 1 expects GrassMove1.
        if (expected != child.name()) return;
        apply(Reader(child, std::string(node.name()) + "/" + expected));
        ++position;
    }
}

}  // namespace

OVInternalConfig& OVInternalConfig::Instance() {
    static OVInternalConfig s_instance;
    return s_instance;
}

// Scalars not listed here, such as GrassPushForce or PlayerSoundVolume, keep what they held, so a
// repeated Init changes them only when the file has their element.
void OVInternalConfig::Reset() {
    LongPressCD = 1.0f;
    ChooseRoleSwipeFactor = 0.01f;
    DropItemMinStayTime = 2.0f;
    DropItemStepLength = 0.5f;
    DropItemStepCount = 3;
    JoystickDragBaseRadius = 0.0f;
    ShadowBias = 0.05f;
    HitFlyStandUpTime = 0.5f;
    SceneDarkChangeTime = 0.5f;
    SceneDarkAmbientColor = Color{0.5f, 0.5f, 0.5f, 1.0f};
    DofMinStartParam = 0.5f;
    HurtShakeCD = 0.5f;
    TestPlatformId = 0;
    WindowReleaseDefaultScreenResolutionCount = 0;

    // The readers append to the lists, so without this clearing a second Init would add the same
    // entries again.
    PreloadAssets.clear();
    PersistentObject.clear();
    GrassMoveDistance = {};
    RimColorColor = {};
    RimColorPower = {};
    RimColorIntensity = {};
    RimColorShadowCoef = {};
    ScreenResolutionWidth = {};
    ScreenResolutionHeight = {};
    ScreenResolutionPriority = {};
    ScreenResolutionName = {};
}

bool OVInternalConfig::Init() {
    Reset();

    const std::string path = OVArchiveManager::GetPath(InternalCfgFile);
    const std::string text = OVArchiveManager::LoadXMLString(path);
    if (text.empty()) {
        OVLogManager::Instance().LogError("OVInternalConfig.Init load config file failed, File: {0}", path);
        return false;
    }

    // Every node handle and attribute text used below points into this document, so it has to stay
    // alive until the loop is done.
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        OVLogManager::Instance().LogError(
            "OVInternalConfig.Init parse config file failed, File: {0}, Error: {1} at offset {2}", path,
            parsed.description(), static_cast<std::int64_t>(parsed.offset));
        return false;
    }
    const pugi::xml_node root = doc.document_element();
    // A null node has an empty name, so this test also covers a document without a root element.
    if (std::string_view(root.name()) != "internal") {
        OVLogManager::Instance().LogError("OVInternalConfig.Init root element is not internal, File: {0}, Root: {1}",
                                          path, root.name());
        return false;
    }

    for (const pugi::xml_node& node : root.children()) {
        if (!IsElement(node)) continue;
        const std::string_view tag = node.name();
        const Reader r(node, std::string(tag));
        if (tag == "Preload") {
            ReadNamedCounts(node, "loadtype", PreloadAssets);
        } else if (tag == "Persistent") {
            ReadNamedCounts(node, "count", PersistentObject);
        } else if (tag == "Grass") {
            // The results of these reads can be ignored: on a bad number the field simply keeps
            // its value and the error is already logged.
            r.Float("PushForce", GrassPushForce);
            r.Float("BackFactor", GrassBackFactor);
            // Runs after the read because an absent BackFactor arrives as 0; both a missing value
            // and -2 end as 1.
            if (GrassBackFactor <= 0.0f) GrassBackFactor = 1.0f;
            r.Float("TotalTime", GrassMoveTotalTime);
            r.Float("RoleRadius", GrassActorRoleRadius);
            r.Float("SpeedFactor", GrassSpeedFactor);
            ReadNumberedFromZero(node, "GrassMove",
                                 [&](const Reader& child) { child.Append("DistanceRate", GrassMoveDistance); });
        } else if (tag == "CameraNonlinear") {
            r.Float("CallbackTime", CameraNonlinearCallbackTime);
        } else if (tag == "FlySpeed") {
            r.Float("Up", FlyUpSpeed);
            r.Float("Down", FlyDownSpeed);
        } else if (tag == "LongPressCD") {
            r.Float("Time", LongPressCD);
        } else if (tag == "Volume") {
            // One local serves all three reads, since a true answer means it has just been
            // written. "80" gives 0.8, an absent attribute gives 0, and a bad number skips the
            // assignment so the old volume stays.
            float volume = 0.0f;
            if (r.Float("Player", volume)) PlayerSoundVolume = volume / 100.0f;
            if (r.Float("Boss", volume)) BossSoundVolume = volume / 100.0f;
            if (r.Float("Other", volume)) OtherSoundVolume = volume / 100.0f;
        } else if (tag == "PinScale") {
            r.Float("Factor", PinScaleFactor);
        } else if (tag == "ChooseRole") {
            r.Float("SwipeFactor", ChooseRoleSwipeFactor);
        } else if (tag == "DropItem") {
            r.Float("MinStayTime", DropItemMinStayTime);
            r.Float("StepLength", DropItemStepLength);
            r.Int("StepCount", DropItemStepCount);
        } else if (tag == "RimColor") {
            // The count may differ from the list lengths: children RimColorParam0 and
            // RimColorParam2 give a count of 2 but one entry per list. A repeated element replaces
            // the count while the lists grow.
            RimColorCount = CountElements(node);
            ReadNumberedFromZero(node, "RimColorParam", [&](const Reader& child) {
                // All four lists get one entry per child, so an index means the same key in each
                // of them.
                child.Append("Color", RimColorColor);
                child.Append("Power", RimColorPower);
                child.Append("Intensity", RimColorIntensity);
                child.Append("ShadowCoef", RimColorShadowCoef);
            });
        } else if (tag == "Joystick") {
            r.Float("DragBaseRadius", JoystickDragBaseRadius);
        } else if (tag == "Shadow") {
            r.Float("Bias", ShadowBias);
        } else if (tag == "HitFly") {
            r.Float("StandUpTime", HitFlyStandUpTime);
        } else if (tag == "SceneDark") {
            r.Float("ChangeTime", SceneDarkChangeTime);
            // Channels left out read as 0 and do not keep the reset 0.5: an element giving only
            // AmbientColorR as 1 ends as (1, 0, 0, 1).
            r.Float("AmbientColorR", SceneDarkAmbientColor.r);
            r.Float("AmbientColorG", SceneDarkAmbientColor.g);
            r.Float("AmbientColorB", SceneDarkAmbientColor.b);
            SceneDarkAmbientColor.a = 1.0f;
        } else if (tag == "Dof") {
            r.Float("MinStartParam", DofMinStartParam);
        } else if (tag == "HurtShake") {
            r.Float("CoolDown", HurtShakeCD);
        } else if (tag == "TestPlatform") {
            r.Int("TestPlatformId", TestPlatformId);
        } else if (tag == "CameraLimit") {
            r.Float("MaxPitch", CameraMaxPitch);
            r.Float("MinPitch", CameraMinPitch);
        } else if (tag == "WindowReleaseDefaultScreenResolution") {
            WindowReleaseDefaultScreenResolutionCount = CountElements(node);
            // Numbered from 1; a child whose tag does not match its position is skipped and
            // reading goes on.
            int position = 0;
            for (const pugi::xml_node& child : node.children()) {
                if (!IsElement(child)) continue;
                // Counted before the tag test, so a wrong tag still uses up its position. With
                // ScreenResolution1, Other, ScreenResolution3 the first and third are read, and
                // the count is 3 while each list gains two entries.
                ++position;
                const std::string expected = "ScreenResolution" + std::to_string(position);
                if (expected != child.name()) continue;
                const Reader c(child, std::string(tag) + "/" + expected);
                c.Append("Width", ScreenResolutionWidth);
                c.Append("Height", ScreenResolutionHeight);
                c.Append("Priority", ScreenResolutionPriority);
                // Pushed even when the name is absent, as an empty string, to stay aligned with
                // the three number lists.
                ScreenResolutionName.push_back(c.Text("Name"));
            }
        }
    }
    // Reached even when single values were bad or tags unknown; those do not make Init fail.
    return true;
}
