/*
 * Reads, writes, copies and converts sparse (type, value) lists. Getters and setters share one
 * linear search, so a setter changes the very entry a getter reads. It writes into the entry
 * object itself, so another record holding that entry sees the change; a DeepCopy does not. Null
 * entries are passed over by searches, copies and JSON output.
 */
#include "voxel/OVSerialData.h"

#include "engine/ui/FieldJson.h"

namespace {

// The pointer belongs to the list's shared entry and is good only while that entry lives. Of
// duplicates, the later ones are not reached.
template <class Entry>
Entry* FirstOf(const std::vector<std::shared_ptr<Entry>>& list, std::int32_t varType) {
    for (const auto& e : list)
        if (e && e->VarType == varType) return e.get();
    return nullptr;
}

}  // namespace

double OVSerialData::GetNumberValue(std::int32_t varType) const {
    const OVSerialNumberData* e = FirstOf(numberDatas, varType);
    return e ? e->VarValue : 0.0;
}

void OVSerialData::SetNumberValue(std::int32_t varType, double value) {
    if (OVSerialNumberData* e = FirstOf(numberDatas, varType)) {
        e->VarValue = value;
        return;
    }
    // Leaving 0 out loses nothing, since an absent type reads 0. SetNumberValue(7, 0) on an empty
    // list adds nothing, but after SetNumberValue(7, 2) it sets the entry to 0 and keeps it.
    if (value == 0.0) return;
    numberDatas.push_back(std::make_shared<OVSerialNumberData>(varType, value));
}

std::string OVSerialData::GetStringValue(std::int32_t varType) const {
    const OVSerialStringData* e = FirstOf(stringDatas, varType);
    return e ? e->VarValue : std::string();
}

void OVSerialData::SetStringValue(std::int32_t varType, const std::string& value) {
    if (OVSerialStringData* e = FirstOf(stringDatas, varType)) {
        e->VarValue = value;
        return;
    }
    // An absent entry already reads as the empty text, so none is stored.
    if (value.empty()) return;
    stringDatas.push_back(std::make_shared<OVSerialStringData>(varType, value));
}

std::shared_ptr<OVSerialData> OVSerialData::DeepCopy() const {
    auto copy = std::make_shared<OVSerialData>();
    copy->classType = classType;
    for (const auto& e : numberDatas)
        if (e) copy->numberDatas.push_back(std::make_shared<OVSerialNumberData>(*e));
    for (const auto& e : stringDatas)
        if (e) copy->stringDatas.push_back(std::make_shared<OVSerialStringData>(*e));
    return copy;
}

nlohmann::json OVSerialData::ToJson() const {
    nlohmann::json j = nlohmann::json::object();
    j["classType"] = classType;
    nlohmann::json numbers = nlohmann::json::array();
    // Each inner pair starts with a string, so the JSON library builds an object from the braces,
    // not an array of arrays.
    for (const auto& e : numberDatas)
        if (e) numbers.push_back({{"VarType", e->VarType}, {"VarValue", e->VarValue}});
    nlohmann::json texts = nlohmann::json::array();
    for (const auto& e : stringDatas)
        if (e) texts.push_back({{"VarType", e->VarType}, {"VarValue", e->VarValue}});
    j["numberDatas"] = std::move(numbers);
    j["stringDatas"] = std::move(texts);
    return j;
}

void OVSerialData::ReadJson(const nlohmann::json& j, OVSerialData& out) {
    using namespace engine::fieldjson;
    Read(j, "classType", out.classType);
    ReadRecordArray(
        j, "numberDatas", out.numberDatas, [](const nlohmann::json& e, std::shared_ptr<OVSerialNumberData>& v) {
            const nlohmann::json* type = Get(e, "VarType");
            const nlohmann::json* value = Get(e, "VarValue");
            // The checks come before the entry is built: the type must be an integer, while the
            // value may be written as 2 or 2.5 and is stored as a double.
            if (!type || !value || !value->is_number() || !engine::jsonchecks::Integer<int>(*type)) return false;
            v = std::make_shared<OVSerialNumberData>(*engine::jsonchecks::Integer<int>(*type), value->get<double>());
            return true;
        });
    ReadRecordArray(j, "stringDatas", out.stringDatas,
                    [](const nlohmann::json& e, std::shared_ptr<OVSerialStringData>& v) {
                        const nlohmann::json* type = Get(e, "VarType");
                        const nlohmann::json* value = Get(e, "VarValue");
                        // A number as the value is refused here, not turned into text.
                        if (!type || !value || !value->is_string() || !engine::jsonchecks::Integer<int>(*type))
                            return false;
                        v = std::make_shared<OVSerialStringData>(*engine::jsonchecks::Integer<int>(*type),
                                                                 value->get<std::string>());
                        return true;
                    });
}
