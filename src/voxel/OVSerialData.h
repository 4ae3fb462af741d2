#pragma once
// The sparse typed attributes of a voxel node: a class type and two lists of (type, value)
// entries, numbers and texts. Lookups take the first entry of a type; an absent entry reads 0 or
// the empty text, so authored data leaves zero and empty values out. The member names are the
// ones the scene serialisation and the binary floor records store, so they stay as they are.
//
// Entries are shared objects: a compacted record holds the very entries of the record it was
// made from. Records are shared too (a node uses its component's record), through
// std::shared_ptr<OVSerialData>.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

struct OVSerialNumberData {
    OVSerialNumberData() = default;
    OVSerialNumberData(std::int32_t varType, double varValue) : VarType(varType), VarValue(varValue) {}
    std::int32_t VarType = 0;
    double VarValue = 0;
};

struct OVSerialStringData {
    OVSerialStringData() = default;
    OVSerialStringData(std::int32_t varType, std::string varValue) : VarType(varType), VarValue(std::move(varValue)) {}
    std::int32_t VarType = 0;
    std::string VarValue;
};

class OVSerialData {
public:
    std::int32_t classType = 0;
    std::vector<std::shared_ptr<OVSerialNumberData>> numberDatas;
    std::vector<std::shared_ptr<OVSerialStringData>> stringDatas;

    double GetNumberValue(std::int32_t varType) const;
    // An existing entry takes the value (0 included); an absent one is added at the end unless
    // the value is exactly 0.
    void SetNumberValue(std::int32_t varType, double value);
    std::string GetStringValue(std::int32_t varType) const;
    // The same rule, with the empty text in place of 0.
    void SetStringValue(std::int32_t varType, const std::string& value);

    // A copy with entries of its own (the registry's copies and the tests use it).
    std::shared_ptr<OVSerialData> DeepCopy() const;

    // The registry form: {"classType", "numberDatas": [{"VarType", "VarValue"}], "stringDatas": [...]}.
    nlohmann::json ToJson() const;
    // Fields of the wrong form leave what the record holds; an entry array with one entry of the
    // wrong form is not taken.
    static void ReadJson(const nlohmann::json& j, OVSerialData& out);
};
