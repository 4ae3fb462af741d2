/*
 * Checks a dictionary that keeps insertion order and is saved through two parallel public lists,
 * keys and values. OnAfterDeserialize fills the dictionary from the lists, and OnBeforeSerialize
 * writes it back, but only while the dirty flag is set, and then clears the flag. The tests
 * therefore often store once to get a clean starting point before they look at the flag.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/SerializableDictionary.h"

namespace {

using Dict = SerializableDictionary<std::string, int>;

std::vector<std::pair<std::string, int>> Pairs(const Dict& d) { return {d.begin(), d.end()}; }

TEST(SerializableDictionaryTest, ListsOfDifferentLengthsLoadNothing) {
    Dict d;
    d.Set("stale", 9);
    // Clears the flag that Set raised, so the later check can tell whether loading raised it
    // again.
    d.OnBeforeSerialize();
    ASSERT_FALSE(d.IsDirty());
    d.keys = {"a", "b", "c"};
    d.values = {1, 2};
    // Three keys against two values: the old entry is dropped, nothing is loaded and the flag
    // stays down. Because of that the next store does not overwrite the mismatched lists with
    // empty ones.
    d.OnAfterDeserialize();
    EXPECT_EQ(d.Count(), 0u);
    EXPECT_FALSE(d.ContainsKey("stale"));
    EXPECT_FALSE(d.IsDirty()) << "left as it was";
    d.OnBeforeSerialize();
    EXPECT_EQ(d.keys.size(), 3u) << "the stored lists stay as they were loaded";
    EXPECT_EQ(d.values.size(), 2u);
}

TEST(SerializableDictionaryTest, LoadedPairsAreStoredBackOnceInEnumerationOrder) {
    Dict d;
    d.keys = {"hand", "head", "foot"};
    d.values = {3, 1, 2};
    d.OnAfterDeserialize();
    // A successful load raises the flag, so the next store rewrites the lists once even without a
    // change.
    EXPECT_TRUE(d.IsDirty());
    EXPECT_EQ(Pairs(d), (std::vector<std::pair<std::string, int>>{{"hand", 3}, {"head", 1}, {"foot", 2}}));

    d.keys = {"junk"};  // whatever the lists hold now is replaced from the dictionary
    d.values = {};
    d.OnBeforeSerialize();
    EXPECT_FALSE(d.IsDirty());
    EXPECT_EQ(d.keys, (std::vector<std::string>{"hand", "head", "foot"}));
    EXPECT_EQ(d.values, (std::vector<int>{3, 1, 2}));

    d.keys.push_back("extra");
    d.OnBeforeSerialize();
    EXPECT_EQ(d.keys.size(), 4u) << "not dirty: the lists are left alone";
}

TEST(SerializableDictionaryTest, EveryChangeMarksTheDictionaryForStoring) {
    struct Case {
        const char* what;
        // Returns true when the call behaved as the row expects, which is why rows for refused
        // calls negate the result. A plain function pointer is enough because the lambdas capture
        // nothing.
        bool (*change)(Dict&);
        bool dirty;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"add", [](Dict& d) { return d.Add("c", 3); }, true, {"a", "b", "c"}},
        {"add existing", [](Dict& d) { return !d.Add("a", 7); }, false, {"a", "b"}},
        {"set existing",
         [](Dict& d) {
             d.Set("a", 5);
             return true;
         },
         true,
         {"a", "b"}},
        {"set new",
         [](Dict& d) {
             d.Set("z", 5);
             return true;
         },
         true,
         {"a", "b", "z"}},
        {"remove", [](Dict& d) { return d.Remove("a"); }, true, {"b"}},
        {"remove missing", [](Dict& d) { return !d.Remove("q"); }, false, {"a", "b"}},
        {"clear",
         [](Dict& d) {
             d.Clear();
             return true;
         },
         true,
         {}},
    };
    for (const Case& c : cases) {
        Dict d;
        d.Add("a", 1);
        d.Add("b", 2);
        // The two adds raised the flag; storing here lowers it, so what is seen afterwards comes
        // from the change alone.
        d.OnBeforeSerialize();
        ASSERT_FALSE(d.IsDirty());
        EXPECT_TRUE(c.change(d)) << c.what;
        EXPECT_EQ(d.IsDirty(), c.dirty) << c.what;
        d.OnBeforeSerialize();
        // For a row that changes nothing, the lists still hold "a" and "b" from the store before
        // it.
        EXPECT_EQ(d.keys, c.keys) << c.what;
        EXPECT_EQ(d.keys.size(), d.values.size()) << c.what;
    }
}

TEST(SerializableDictionaryTest, LookupsAndOrderAfterRemoval) {
    Dict d;
    d.Add("a", 1);
    d.Add("b", 2);
    d.Add("c", 3);
    d.Remove("a");
    // A removed key loses its place, so adding it again puts it at the end.
    d.Add("a", 4);
    EXPECT_EQ(Pairs(d), (std::vector<std::pair<std::string, int>>{{"b", 2}, {"c", 3}, {"a", 4}}));
    int value = 0;
    EXPECT_TRUE(d.TryGetValue("c", value));
    EXPECT_EQ(value, 3);
    EXPECT_FALSE(d.TryGetValue("x", value));
    // A failed lookup leaves the caller's variable as it was.
    EXPECT_EQ(value, 3);
    ASSERT_NE(d.Find("a"), nullptr);
    EXPECT_EQ(*d.Find("a"), 4);
    EXPECT_EQ(d.Find("x"), nullptr);
}

TEST(SerializableDictionaryTest, ARepeatedStoredKeyKeepsItsFirstPlaceAndLastValue) {
    Dict d;
    d.keys = {"a", "b", "a"};
    d.values = {1, 2, 3};
    d.OnAfterDeserialize();
    // The third pair overwrites the value of "a" from 1 to 3 without moving it behind "b".
    EXPECT_EQ(Pairs(d), (std::vector<std::pair<std::string, int>>{{"a", 3}, {"b", 2}}));
    d.OnBeforeSerialize();
    EXPECT_EQ(d.keys, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(d.values, (std::vector<int>{3, 2}));
}

}  // namespace
