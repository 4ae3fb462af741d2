// Nested records and lists of records in field tables: read whole or not at all, a field of the
// wrong form leaving the value as it was, and written back in the form they are read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/FieldJson.h"

namespace {

using nlohmann::json;
namespace fj = engine::fieldjson;

// Checks how a FieldTable reads and writes nested records, using a pair of small structs and a
// hand-written reader and writer. Table binds both to Holder's members; ReadInto then fills a
// Holder from JSON and WriteOf turns it back. The first test compares what survives good and bad
// input, the second sends written output through a read again.
struct Entry {
    int type = 0;
    std::string text;
};

// The defaults differ from the values in the test input, so a kept value (7, or a list of one 1)
// shows that nothing was read.
struct Holder {
    Entry single{7, "kept"};
    std::vector<Entry> list{{1, "old"}};
};

// Refuses the record unless type is present and an integer, and does so before touching e. The
// text is optional: without it, e keeps the text it had.
bool ReadEntry(const json& j, Entry& e) {
    const json* type = fj::Get(j, "type");
    if (!type || !type->is_number_integer()) return false;
    e.type = type->get<int>();
    fj::Read(j, "text", e.text);
    return true;
}
json WriteEntry(const Entry& e) { return {{"type", e.type}, {"text", e.text}}; }

fj::FieldTable<Holder> Table() {
    fj::FieldTable<Holder> t;
    t.RecordMember("single", &Holder::single, ReadEntry, WriteEntry);
    t.RecordArrayMember("list", &Holder::list, ReadEntry, WriteEntry);
    return t;
}

TEST(FieldRecords, ReadWholeOrNotAtAll) {
    struct Case {
        const char* what;
        const char* fields;
        int singleType;
        std::vector<int> listTypes;
    };
    const Case cases[] = {
        {"both read", R"({"single": {"type": 3}, "list": [{"type": 4}, {"type": 5, "text": "x"}]})", 3, {4, 5}},
        {"absent fields keep their values", R"({})", 7, {1}},
        {"a record refused by its reader", R"({"single": {"type": "3"}})", 7, {1}},
        {"a record that is no object", R"({"single": [3], "list": {"type": 4}})", 7, {1}},
        {"one bad element keeps the old list", R"({"list": [{"type": 4}, 5]})", 7, {1}},
        {"one refused element too", R"({"list": [{"type": 4}, {"text": "no type"}]})", 7, {1}},
        {"an empty list is a list", R"({"list": []})", 7, {}},
    };
    for (const Case& c : cases) {
        // A new Holder for each case, or values read by one would pass for kept ones in the next.
        Holder h;
        Table().ReadInto(h, json::parse(c.fields), engine::ComponentContext{});
        EXPECT_EQ(h.single.type, c.singleType) << c.what;
        std::vector<int> types;
        for (const Entry& e : h.list) types.push_back(e.type);
        EXPECT_EQ(types, c.listTypes) << c.what;
    }
}

TEST(FieldRecords, WrittenInTheFormTheyAreRead) {
    Holder h;
    h.single = {9, "nine"};
    h.list = {{1, "a"}, {2, "b"}};
    const json written = Table().WriteOf(h);
    EXPECT_EQ(written, json::parse(R"({"single": {"type": 9, "text": "nine"},
                                       "list": [{"type": 1, "text": "a"}, {"type": 2, "text": "b"}]})"));
    // Starts from the defaults, so equal output means that both the record and the whole list were
    // replaced.
    Holder back;
    Table().ReadInto(back, written, engine::ComponentContext{});
    EXPECT_EQ(Table().WriteOf(back), written);
}

}  // namespace
