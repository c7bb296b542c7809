// The most-recently-used store: which entries a lookup moves to the front, which an eviction to a
// budget drops, and the bytes it counts meanwhile.

#include "platform/core/RecentlyUsedStore.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using Store = core::RecentlyUsedStore<std::string, int>;

// The keys from most to least recently used, with their values: "b=2 a=1".
std::string contents(Store& store) {
    std::string out;
    store.eraseIf([&](const std::string& key, int value) {
        out += (out.empty() ? "" : " ") + key + "=" + std::to_string(value);
        return false;
    });
    return out;
}

// Runs a script of steps: "i KEY VALUE BYTES" insert, "f KEY" find, "p KEY" peek, "e KEY" erase,
// "v BUDGET KEEP" evict, "x VALUE" erase the entries holding that value.
void run(Store& store, const std::string& script) {
    std::istringstream in(script);
    std::string op, key;
    while (in >> op) {
        if (op == "i") {
            int value = 0;
            size_t bytes = 0;
            in >> key >> value >> bytes;
            store.insert(key, value, bytes);
        } else if (op == "f") {
            in >> key;
            store.find(key);
        } else if (op == "p") {
            in >> key;
            store.peek(key);
        } else if (op == "e") {
            in >> key;
            store.erase(key);
        } else if (op == "v") {
            size_t budget = 0, keep = 0;
            in >> budget >> keep;
            store.evictTo(budget, keep);
        } else if (op == "x") {
            int value = 0;
            in >> value;
            store.eraseIf([value](const std::string&, int held) { return held == value; });
        } else {
            FAIL() << "unknown step " << op;
        }
    }
}

TEST(RecentlyUsedStore, KeepsTheOrderOfUseAndEvictsFromTheLeastRecent) {
    struct Case {
        const char* script;
        const char* expected;
        size_t bytes;
    };
    const Case cases[] = {
        {"i a 1 10 i b 2 10 i c 3 10", "c=3 b=2 a=1", 30},
        {"i a 1 10 i b 2 10 i c 3 10 f a", "a=1 c=3 b=2", 30},
        {"i a 1 10 i b 2 10 i c 3 10 p a", "c=3 b=2 a=1", 30},
        {"i a 1 10 i b 2 10 f zz", "b=2 a=1", 20},
        // Replacing moves the key to the front and counts only its new size.
        {"i a 1 10 i b 2 10 i a 9 5", "a=9 b=2", 15},
        {"i a 1 10 i b 2 10 e a e a", "b=2", 10},
        {"i a 1 10 i b 2 10 i c 3 10 f a v 20 0", "a=1 c=3", 20},
        {"i a 1 10 i b 2 10 i c 3 10 v 0 0", "", 0},
        {"i a 1 10 i b 2 10 i c 3 10 v 0 1", "c=3", 10},
        {"i a 1 50 i b 2 10 v 20 0", "b=2", 10},
        {"i a 1 10 v 10 0", "a=1", 10},
        {"i a 1 10 i b 2 20 i c 1 30 x 1", "b=2", 20},
        {"i a 1 10 i b 2 20 i c 3 30 x 3 v 10 0", "", 0},
    };
    for (const Case& c : cases) {
        Store store;
        run(store, c.script);
        EXPECT_EQ(contents(store), c.expected) << c.script;
        EXPECT_EQ(store.bytesUsed(), c.bytes) << c.script;
    }
}

TEST(RecentlyUsedStore, FoundValuesCanBeChangedInPlaceAndClearForgetsAll) {
    Store store;
    run(store, "i a 1 10 i b 2 10");
    *store.find("a") += 40;
    EXPECT_EQ(contents(store), "a=41 b=2");
    EXPECT_EQ(store.peek("zz"), nullptr);
    EXPECT_TRUE(store.contains("b"));
    EXPECT_EQ(store.count(), 2u);
    store.clear();
    EXPECT_EQ(store.count(), 0u);
    EXPECT_EQ(store.bytesUsed(), 0u);
    EXPECT_FALSE(store.contains("a"));
    run(store, "i a 1 10");
    EXPECT_EQ(contents(store), "a=1");
}

} // namespace
