// Damaged and hostile archives: each gives an Error, never a crash, a hang or a runaway allocation.

#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/PropertyList.h"

#include "tests/platform/core/ArchiveSample.h"
#include "tests/platform/core/BinaryPlistBuilder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <filesystem>
#include <functional>
#include <random>

using namespace core;
using testing_support::BinaryPlistBuilder;

namespace {

// Sample is registered once for the whole suite. The archives below name it, and so does the full
// sample in the mutation test.
class ArchiveDamageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_support::registerSample(); }
};

// name goes into SCOPED_TRACE, so a failure says which damaged list caused it.
struct DamagedList {
    const char* name;
    std::function<Data()> make;
};

// This copies the string's characters without a terminating NUL.
Data text(const std::string& s) {
    return Data(s.begin(), s.end());
}

const DamagedList kDamagedLists[] = {
    {"empty", [] { return Data(); }},
    {"header only", [] { return text("bplist00"); }},
    {"not a property list", [] { return text(std::string(64, 'x')); }},
    {"offset table outside the file",
     [] {
         BinaryPlistBuilder b;
         // The all-ones 64-bit value is the largest the field can hold.
         return b.build({~std::uint64_t(0), b.string("a"), 1000});
     }},
    {"entry count beyond the table",
     [] {
         BinaryPlistBuilder b;
         // A count of 2^62 entries is far beyond what any file of this size could hold. A reader
         // that sized a table from it before checking the file length would attempt an enormous
         // allocation.
         return b.build({std::uint64_t(1) << 62, b.string("a"), 0});
     }},
    {"top entry out of range",
     [] {
         BinaryPlistBuilder b;
         b.string("a");
         return b.build({~std::uint64_t(0), 50, 0});
     }},
    {"reference out of range",
     [] {
         BinaryPlistBuilder b;
         // The array's only member names entry 7, which this builder never wrote.
         return b.build(b.array({7}));
     }},
    {"huge array count",
     [] {
         BinaryPlistBuilder b;
         BinaryPlistBuilder::Ref member = b.string("a");
         // The second argument declares 2^60 members while only one is stored.
         return b.build(b.array({member}, std::uint64_t(1) << 60));
     }},
    {"string longer than the file",
     [] {
         BinaryPlistBuilder b;
         // Marker type 0x5 is an ASCII string in the binary plist format. This one claims 2^40
         // bytes in a file of a few dozen.
         auto bytes = BinaryPlistBuilder::marker(0x5, std::uint64_t(1) << 40);
         return b.build(b.add(bytes));
     }},
    {"array containing itself",
     [] {
         BinaryPlistBuilder b;
         // Entry 0 is this array itself, so a reader that follows references without a guard
         // recurses forever.
         return b.build(b.array({0}));
     }},
    {"arrays nested 20000 deep",
     [] {
         BinaryPlistBuilder b;
         BinaryPlistBuilder::Ref inner = b.string("bottom");
         // Twenty thousand levels would exhaust the stack of a reader that recurses once per
         // level.
         for (int i = 0; i < 20000; ++i)
             inner = b.array({inner});
         return b.build(inner);
     }},
    {"shared references unfolding into 2^40 entries",
     [] {
         BinaryPlistBuilder b;
         BinaryPlistBuilder::Ref inner = b.string("leaf");
         // Each level names the one below twice. Forty-one entries therefore unfold into 2^40
         // leaves when every reference is expanded.
         for (int i = 0; i < 40; ++i)
             inner = b.array({inner, inner});
         return b.build(inner);
     }},
    {"dictionary key that is not a string",
     [] {
         BinaryPlistBuilder b;
         BinaryPlistBuilder::Ref key = b.integer(1);
         // The same integer entry serves as both key and value.
         return b.build(b.dictionary({key}, {key}));
     }},
    {"unpaired UTF-16 surrogate",
     [] {
         BinaryPlistBuilder b;
         // 0x61 is a UTF-16 string of one unit, and that unit is 0xD800, a high surrogate with no
         // low one after it.
         return b.build(b.add({0x61, 0xD8, 0x00}));
     }},
    // libplist asserts that its strings hold no NUL (found by the mutation test below).
    {"NUL inside a string",
     [] {
         BinaryPlistBuilder b;
         // The explicit length keeps the embedded NUL in the std::string.
         return b.build(b.string(std::string("a\0b", 3)));
     }},
    {"NUL inside a UTF-16 string",
     [] {
         BinaryPlistBuilder b;
         // 0x62 is a UTF-16 string of two big-endian units: 'a', then 0x0000.
         return b.build(b.add({0x62, 0x00, 0x61, 0x00, 0x00}));
     }},
    {"unknown entry type",
     [] {
         BinaryPlistBuilder b;
         // The high nibble 7 is no assigned object type in the binary plist format.
         return b.build(b.add({0x70}));
     }},
};

// Every damaged list must fail both in the unarchiver and in the plain property-list reader.
TEST_F(ArchiveDamageTest, DamagedBinaryListsGiveAnError) {
    for (const DamagedList& damaged : kDamagedLists) {
        SCOPED_TRACE(damaged.name);
        Data data = damaged.make();
        EXPECT_FALSE(KeyedUnarchiver::unarchiveObject(data).ok());
        EXPECT_FALSE(PropertyList::read(data).ok());
    }
}

// Sound binary lists whose keyed-archive structure is wrong. Each builds the archive's top
// dictionary with libplist; `objects` starts with "$null".
struct DamagedArchive {
    const char* name;
    // make returns a fresh tree each time, and binary() takes and frees it.
    std::function<plist_t()> make;
};

plist_t uid(std::uint64_t value) {
    return plist_new_uid(value);
}

// This builds a class description whose $classes chain holds only the class itself.
plist_t classEntry(const char* name) {
    plist_t description = plist_new_dict();
    plist_dict_set_item(description, "$classname", plist_new_string(name));
    plist_t classes = plist_new_array();
    plist_array_append_item(classes, plist_new_string(name));
    plist_dict_set_item(description, "$classes", classes);
    return description;
}

// A keyed archive whose $objects are "$null", the root's dictionary (given), then extra entries.
plist_t archive(plist_t rootObject, std::vector<plist_t> extra, plist_t rootUID = nullptr) {
    // $objects[0] is "$null" and [1] is the root, so the extras start at UID 2. That is why
    // sampleObject's $class of UID 2 finds the first extra, and why the next extras are UIDs 3, 4
    // and so on. Every node added here is owned by top.
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(top, "$version", plist_new_uint(100000));
    plist_t topKeys = plist_new_dict();
    // Passing rootUID lets a case put a non-UID value, or an out-of-range one, at $top.root.
    plist_dict_set_item(topKeys, "root", rootUID ? rootUID : uid(1));
    plist_dict_set_item(top, "$top", topKeys);
    plist_t objects = plist_new_array();
    plist_array_append_item(objects, plist_new_string("$null"));
    plist_array_append_item(objects, rootObject);
    for (plist_t entry : extra)
        plist_array_append_item(objects, entry);
    plist_dict_set_item(top, "$objects", objects);
    return top;
}

// The root's dictionary: a Sample (class entry at UID 2) with the given members.
plist_t sampleObject(std::vector<std::pair<const char*, plist_t>> members) {
    plist_t object = plist_new_dict();
    // UID 2 is the first extra in archive(), which callers fill with the Sample class entry.
    plist_dict_set_item(object, "$class", uid(2));
    for (auto& [key, value] : members)
        plist_dict_set_item(object, key, value);
    return object;
}

const DamagedArchive kDamagedArchives[] = {
    {"an array at the top", [] { return plist_new_array(); }},
    {"another archiver",
     [] {
         // The archive is built sound, then its $archiver is replaced with another name.
         plist_t top = archive(sampleObject({}), {classEntry("Sample")});
         plist_dict_set_item(top, "$archiver", plist_new_string("SomethingElse"));
         return top;
     }},
    {"objects that are not an array",
     [] {
         plist_t top = archive(sampleObject({}), {classEntry("Sample")});
         // Setting the key again replaces the $objects array with a dictionary.
         plist_dict_set_item(top, "$objects", plist_new_dict());
         return top;
     }},
    {"a root that is not a reference",
     [] { return archive(sampleObject({}), {classEntry("Sample")}, plist_new_uint(1)); }},
    {"a root reference beyond the objects",
     [] { return archive(sampleObject({}), {classEntry("Sample")}, uid(40)); }},
    {"a member reference beyond the objects",
     [] {
         // UID 99 lies far past the three objects this archive holds.
         return archive(sampleObject({{"child", uid(99)}}), {classEntry("Sample")});
     }},
    {"a class reference beyond the objects",
     [] {
         plist_t object = plist_new_dict();
         // Only $null and the root exist, so UID 1000 names nothing.
         plist_dict_set_item(object, "$class", uid(1000));
         return archive(object, {});
     }},
    {"an object containing itself",
     [] {
         // UID 1 is the root itself.
         return archive(sampleObject({{"child", uid(1)}}), {classEntry("Sample")});
     }},
    {"an object containing itself through an array",
     [] {
         // The layout is root 1, Sample 2, this array 3, NSArray 4. The array's one member is UID
         // 1, so the path root → list → root is a cycle.
         plist_t array = plist_new_dict();
         plist_t members = plist_new_array();
         plist_array_append_item(members, uid(1));
         plist_dict_set_item(array, "NS.objects", members);
         plist_dict_set_item(array, "$class", uid(4));
         return archive(sampleObject({{"list", uid(3)}}),
                        {classEntry("Sample"), array, classEntry("NSArray")});
     }},
    {"a value array containing itself",
     [] {
         // The array's member is UID 3, the array itself, reached from the root through "plain".
         plist_t array = plist_new_dict();
         plist_t members = plist_new_array();
         plist_array_append_item(members, uid(3));
         plist_dict_set_item(array, "NS.objects", members);
         plist_dict_set_item(array, "$class", uid(4));
         return archive(sampleObject({{"plain", uid(3)}}),
                        {classEntry("Sample"), array, classEntry("NSArray")});
     }},
    {"a root of a class nobody registered",
     [] {
         plist_t object = plist_new_dict();
         // UID 2 is a class entry naming a class that was never registered.
         plist_dict_set_item(object, "$class", uid(2));
         return archive(object, {classEntry("NobodyRegisteredThis")});
     }},
    {"a member of a class nobody registered",
     [] {
         plist_t member = plist_new_dict();
         // The member at UID 3 points to the unregistered class entry at UID 4.
         plist_dict_set_item(member, "$class", uid(4));
         return archive(sampleObject({{"child", uid(3)}}),
                        {classEntry("Sample"), member, classEntry("NobodyRegisteredThis")});
     }},
    {"a class reference to a string",
     [] {
         plist_t object = plist_new_dict();
         // UID 0 is the "$null" string, not a class description.
         plist_dict_set_item(object, "$class", uid(0));
         return archive(object, {});
     }},
};

// This serialises the node to bytes, then frees both libplist's buffer and the node, so every
// maker's tree ends here.
Data binary(plist_t node) {
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node, &bytes, &length);
    Data data(bytes, bytes + length);
    plist_to_bin_free(bytes);
    plist_free(node);
    return data;
}

TEST_F(ArchiveDamageTest, DamagedKeyedStructureGivesAnError) {
    for (const DamagedArchive& damaged : kDamagedArchives) {
        SCOPED_TRACE(damaged.name);
        auto read = KeyedUnarchiver::unarchiveObject(binary(damaged.make()));
        EXPECT_FALSE(read.ok());
    }
}

TEST_F(ArchiveDamageTest, ValuesUnfoldingBeyondTheBudgetGiveAnError) {
    // Thirty levels of NSArrays each holding the level below twice: a few hundred bytes that would
    // unfold into 2^30 values. libplist shares nothing here (every entry is distinct), so only the
    // unarchiver's own budget stops it.
    std::vector<plist_t> extra{classEntry("Sample"), classEntry("NSArray"), plist_new_string("leaf")};
    // At the start, $null is 0, the root 1, Sample 2, NSArray 3 and "leaf" 4, so the lowest level
    // names UID 4 twice.
    std::uint64_t below = 4;
    for (int level = 0; level < 30; ++level) {
        plist_t array = plist_new_dict();
        plist_t members = plist_new_array();
        plist_array_append_item(members, uid(below));
        plist_array_append_item(members, uid(below));
        plist_dict_set_item(array, "NS.objects", members);
        // UID 3 is the NSArray class entry.
        plist_dict_set_item(array, "$class", uid(3));
        extra.push_back(array);
        // The array just pushed sits at UID extra.size() + 1, because the extras start at UID 2.
        // For example, the first level lands at UID 5, and after thirty levels below is 34.
        below = extra.size() + 1;
    }
    auto read =
        KeyedUnarchiver::unarchiveObject(binary(archive(sampleObject({{"plain", uid(below)}}), extra)));
    EXPECT_FALSE(read.ok());
}

TEST_F(ArchiveDamageTest, TruncatedAndMutatedArchivesNeverCrash) {
    auto data = KeyedArchiver::archivedData(testing_support::fullSample());
    ASSERT_TRUE(data.ok());
    // Every proper prefix must fail, the empty one included.
    for (std::size_t length = 0; length < data->size(); ++length)
        EXPECT_FALSE(KeyedUnarchiver::unarchiveObject(Data(data->begin(), data->begin() + length)).ok())
            << length;

    // Random byte changes: whatever comes out must come out without a crash (the sanitizers watch).
    std::mt19937 random(20261214);
    std::uniform_int_distribution<std::size_t> position(0, data->size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    int opened = 0;
    for (int round = 0; round < 3000; ++round) {
        Data mutated = *data;
        // The number of changed bytes cycles through 1, 2, 3, 4 as round advances.
        for (int change = 1 + round % 4; change > 0; --change)
            mutated[position(random)] = std::uint8_t(byte(random));
        if (KeyedUnarchiver::unarchiveObject(mutated).ok()) ++opened;
    }
    EXPECT_GT(opened, 0); // most single changes land in values and leave a readable archive
}

// Inputs that once crashed or hung the reader, kept so they never do again.
TEST_F(ArchiveDamageTest, KeptRegressionInputsAreReadWithoutACrash) {
    const auto folder = testing_support::testData("archives");
    // The test is skipped, not failed, when no kept inputs exist.
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no kept inputs";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::string bytes = testing_support::readFile(entry.path());
        Data data(bytes.begin(), bytes.end());
        // The results are ignored. Each input only has to come back.
        auto read = KeyedUnarchiver::unarchiveObject(data);
        (void)read;
        (void)PropertyList::read(data);
    }
}

} // namespace
