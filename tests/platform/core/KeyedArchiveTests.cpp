/*
 * Tests how objects, arrays, plain values and nothing at all are written and read back through the
 * keyed archiver and unarchiver. The main round trip checks that every kind of member survives and
 * that one object referenced from several places comes back as a single object. Impostor and
 * WithDefaults are archived under class names the unarchiver turns into Sample and WithDefaults,
 * so they test missing keys, values of the wrong kind and the starting state of decoding. Other
 * tests look at the raw archive through ArchiveEditor, edit it, and read it back to see how the
 * dictionary form of objects is handled. The last test runs plistutil on a written archive and
 * looks for the expected layout in its XML.
 */
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include "tests/platform/core/ArchiveSample.h"
#include "tests/support/ArchiveEditor.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

using namespace core;
using testing_support::fullSample;
using testing_support::Sample;

namespace {

class KeyedArchiveTest : public ::testing::Test {
protected:
    // Registers Sample once per suite, before the first test, so archives of it can be read back
    // as Sample.
    static void SetUpTestSuite() { testing_support::registerSample(); }
};

TEST_F(KeyedArchiveTest, EveryKindRoundTrips) {
    auto source = fullSample();
    auto data = KeyedArchiver::archivedData(source);
    ASSERT_TRUE(data.ok());
    // `unarchiveObjectOfClass` returns a Result holding a shared pointer, so `**read` below
    // reaches the object itself.
    auto read = KeyedUnarchiver::unarchiveObjectOfClass<Sample>(*data);
    ASSERT_TRUE(read.ok()) << read.error().description;
    const Sample& copy = **read;
    EXPECT_EQ(copy.name, source->name);
    EXPECT_EQ(copy.bytes, source->bytes);
    EXPECT_TRUE(copy.flag);
    EXPECT_EQ(copy.small, -7);
    EXPECT_EQ(copy.large, source->large);
    // `narrowed` goes through a float, so it comes back as float 0.1 widened to double, which
    // differs from double 0.1; `precise` keeps the full double.
    EXPECT_EQ(copy.narrowed, double(0.1f));
    EXPECT_NE(copy.narrowed, 0.1);
    EXPECT_EQ(copy.precise, 0.1);
    EXPECT_EQ(copy.point, source->point);
    EXPECT_EQ(copy.size, source->size);
    EXPECT_EQ(copy.rect, source->rect);
    EXPECT_EQ(copy.vector2, source->vector2);
    EXPECT_EQ(copy.vector4, source->vector4);
    EXPECT_EQ(copy.color, source->color);
    EXPECT_EQ(copy.plain, source->plain);
    ASSERT_TRUE(copy.child);
    EXPECT_EQ(copy.child->name, "shared");
    // One object referenced from five places comes back as one object.
    EXPECT_EQ(copy.child, copy.other);
    ASSERT_EQ(copy.list.size(), 2u);
    EXPECT_EQ(copy.list[0], copy.child);
    ASSERT_EQ(copy.set.size(), 1u);
    EXPECT_EQ(copy.set[0], copy.child);
    ASSERT_EQ(copy.named.count("a"), 1u);
    EXPECT_EQ(copy.named.at("a"), copy.child);
    EXPECT_EQ(copy.points, source->points);
    EXPECT_EQ(copy.colors, source->colors);
    EXPECT_EQ(copy.dollar, "mine");
    // One dictionary referenced twice comes back as one object, and what it references is shared.
    ASSERT_EQ(copy.keyed.size(), 2u);
    // Both entries of `keyed` must be the same pointer, because one dictionary was referenced
    // twice.
    EXPECT_EQ(copy.keyed[0], copy.keyed[1]);
    const Sample& keyed = *copy.keyed[0];
    EXPECT_EQ(keyed.name, "keyed");
    EXPECT_TRUE(keyed.flag);
    EXPECT_EQ(keyed.small, 12);
    EXPECT_EQ(keyed.narrowed, double(0.1f));
    EXPECT_EQ(keyed.color, source->keyed[0]->color);
    // The object held by the dictionary is also shared with the root's `child`.
    EXPECT_EQ(keyed.child, copy.child);
    EXPECT_EQ(keyed.points, source->keyed[0]->points);
    EXPECT_EQ(keyed.dollar, "its own");
}

// Writes chosen keys with values of another kind than Sample reads them as, or nothing at all.
struct Impostor : Archivable {
    // When false, `encode` writes no keys, so the archive holds a Sample with every key missing.
    bool writeAnything = true;
    // Reporting the name "Sample" makes the unarchiver build a real Sample and decode these keys
    // with Sample's own rules.
    std::string archiveClassName() const override { return "Sample"; }
    void encode(KeyedArchiver& a) const override {
        if (!writeAnything) return;
        a.encodeInt32(5, "name");
        a.encodeString("data", "bytes");
        a.encodeInt32(1, "flag");
        // 2^40 does not fit in 32 bits, so `small` must read as 0 and not as a truncated number.
        a.encodeInt64(std::int64_t(1) << 40, "small"); // beyond 32 bits
        a.encodeString("1", "large");
        a.encodeBool(true, "narrowed");
        a.encodeString("0.5", "precise");
        // "{1, x}" has a field that is not a number, and "{1, 2} trailing" has text after the
        // braces; neither may be read as a point or a size.
        a.encodeString("{1, x}", "point");
        a.encodeString("{1, 2} trailing", "size");
        // Two numbers are too few for a rect, which needs four.
        a.encodeString("{1, 2}", "rect");
        // `vector2` is written twice, first as a float and then as a string holding nan and inf;
        // neither may come back as a vector.
        a.encodeFloat(1, "vector2");
        // The color and the vector4 are written under each other's keys, as are the points and
        // colors below.
        a.encodeColor({1, 1, 1, 1}, "vector4");
        a.encodeVector4({1, 1, 1, 1}, "color");
        a.encodeString("{nan, inf}", "vector2");
        a.encodeString("child", "child");
        a.encodeValue(Value(Value::Array{1, 2}), "other");
        a.encodeString("list", "list");
        a.encodeArray(std::vector<ConstArchivablePtr>{}, "set");
        a.encodeValue(Value(Value::Dictionary{{"a", 1}}), "named");
        a.encodeColors({{1, 0, 0, 1}}, "points");
        a.encodePoints({{1, 2}}, "colors");
    }
    // Never used: the archive is always read back as Sample.
    void decode(KeyedUnarchiver&) override {}
};

TEST_F(KeyedArchiveTest, MissingKeysAndValuesOfAnotherKindReadAsAbsent) {
    // The first pass writes nothing and the second writes wrong kinds; SCOPED_TRACE names the pass
    // in any failure.
    for (bool writeAnything : {false, true}) {
        SCOPED_TRACE(writeAnything ? "wrong kinds" : "missing keys");
        auto impostor = std::make_shared<Impostor>();
        impostor->writeAnything = writeAnything;
        auto data = KeyedArchiver::archivedData(impostor);
        ASSERT_TRUE(data.ok());
        auto read = KeyedUnarchiver::unarchiveObjectOfClass<Sample>(*data);
        ASSERT_TRUE(read.ok()) << read.error().description;
        const Sample& copy = **read;
        EXPECT_EQ(copy.name, "");
        EXPECT_TRUE(copy.bytes.empty());
        EXPECT_FALSE(copy.flag);
        EXPECT_EQ(copy.small, 0);
        EXPECT_EQ(copy.large, 0);
        EXPECT_EQ(copy.narrowed, 0);
        EXPECT_EQ(copy.precise, 0);
        EXPECT_EQ(copy.point, ArchivePoint());
        EXPECT_EQ(copy.size, ArchiveSize());
        EXPECT_EQ(copy.rect, ArchiveRect());
        EXPECT_EQ(copy.vector2, ArchiveVector2());
        EXPECT_FALSE(copy.vector4);
        EXPECT_FALSE(copy.color);
        EXPECT_TRUE(copy.plain.isNull());
        EXPECT_FALSE(copy.child);
        EXPECT_FALSE(copy.other);
        EXPECT_TRUE(copy.list.empty());
        EXPECT_TRUE(copy.set.empty());
        EXPECT_TRUE(copy.named.empty());
        EXPECT_TRUE(copy.points.empty());
        EXPECT_TRUE(copy.colors.empty());
    }
}

// A class whose ordinary constructor sets a non-zero default, registered with a blank factory.
struct WithDefaults : Archivable {
    // An empty tag type whose only use is to select the constructor that clears both fields.
    struct Blank {};
    bool hasAppLogo = true;
    std::string overlayName = "No Overlay";
    WithDefaults() = default;
    explicit WithDefaults(Blank)
        : hasAppLogo(false)
        , overlayName() {}
    std::string archiveClassName() const override { return "WithDefaults"; }
    // Writes no keys, so the archive never contains the two keys `decode` looks for.
    void encode(KeyedArchiver&) const override {}
    void decode(KeyedUnarchiver& u) override {
        // Each field is assigned only when its key is present, so a missing key keeps whatever the
        // factory's object had.
        if (u.containsKey("hasAppLogo")) hasAppLogo = u.decodeBool("hasAppLogo");
        if (u.containsKey("overlayName")) overlayName = u.decodeString("overlayName");
    }
};

TEST_F(KeyedArchiveTest, DecodingStartsFromTheBlankObjectNotTheConstructorDefaults) {
    // The archived object comes from the default constructor (true, "No Overlay"), yet it must
    // read back as false and "". This proves decoding starts from the registered blank factory and
    // not from the ordinary constructor.
    ArchiveRegistry::registerClass("WithDefaults",
                                   [] { return std::make_shared<WithDefaults>(WithDefaults::Blank{}); });
    auto data = KeyedArchiver::archivedData(std::make_shared<WithDefaults>());
    ASSERT_TRUE(data.ok());
    auto read = KeyedUnarchiver::unarchiveObjectOfClass<WithDefaults>(*data);
    ASSERT_TRUE(read.ok());
    EXPECT_FALSE((*read)->hasAppLogo);
    EXPECT_EQ((*read)->overlayName, "");
}

TEST_F(KeyedArchiveTest, RootsOtherThanOneObject) {
    auto first = std::make_shared<Sample>();
    first->name = "first";
    // The list holds the same object twice and a nullptr.
    std::vector<std::shared_ptr<Sample>> list{first, first, nullptr};
    auto data = KeyedArchiver::archivedData(list);
    ASSERT_TRUE(data.ok());
    auto read = KeyedUnarchiver::unarchiveArrayOfClass<Sample>(*data);
    ASSERT_TRUE(read.ok());
    // The nullptr member is dropped, so three entries become two, and the two that stay are the
    // same object.
    ASSERT_EQ(read->size(), 2u); // $null members are left out
    EXPECT_EQ((*read)[0]->name, "first");
    EXPECT_EQ((*read)[0], (*read)[1]);
    // An array root is not an object root, and the other way round.
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObject(*data).ok());
    EXPECT_FALSE(KeyedUnarchiver::unarchiveArray(*KeyedArchiver::archivedData(first)).ok());

    // An archive of nothing reads back successfully as nullptr, not as an error.
    auto none = KeyedArchiver::archivedData(ConstArchivablePtr());
    ASSERT_TRUE(none.ok());
    auto nothing = KeyedUnarchiver::unarchiveObject(*none);
    ASSERT_TRUE(nothing.ok());
    EXPECT_EQ(*nothing, nullptr);

    Value value(Value::Dictionary{{"version", "1.2"}, {"accepted", Date{1700000000}}, {"n", -3}});
    // A plain Value, with a date and a negative number, round-trips through its own archive and
    // reader.
    auto valueData = KeyedArchiver::archivedDataWithValue(value);
    ASSERT_TRUE(valueData.ok());
    auto readValue = KeyedUnarchiver::unarchiveValue(*valueData);
    ASSERT_TRUE(readValue.ok());
    EXPECT_EQ(*readValue, value);
}

TEST_F(KeyedArchiveTest, AnObjectContainingItselfIsRefusedWhenWritten) {
    auto loop = std::make_shared<Sample>();
    loop->child = loop;
    EXPECT_FALSE(KeyedArchiver::archivedData(loop).ok());
    // Without this, `loop` owning itself through `child` would keep its reference count above zero
    // for ever.
    loop->child = nullptr; // break the cycle so the test does not leak
}

// The array of the key "keyed" of the archive's root.
std::uint64_t keyedArray(const testing_support::ArchiveEditor& archive) {
    // `entry(1)` is taken as the root object's entry. The result is the UID of its "keyed" value,
    // or 0 (the "$null" entry) when there is none.
    return testing_support::ArchiveEditor::uidOf(plist_dict_get_item(archive.entry(1), "keyed")).value_or(0);
}

TEST_F(KeyedArchiveTest, ObjectsWrittenAsDictionariesOfTheirKeys) {
    auto root = std::make_shared<Sample>();
    auto member = std::make_shared<Sample>();
    member->name = "member";
    member->small = 5;
    member->flag = true;
    member->dollar = "$";
    // The trailing nullptr tests how a missing member is written.
    root->keyed = {member, nullptr};
    auto data = KeyedArchiver::archivedData(root);
    ASSERT_TRUE(data.ok());
    const testing_support::ArchiveEditor archive(*data);
    const std::uint64_t array = keyedArray(archive);
    // The array's class chain is `NSMutableArray`, `NSArray`, `NSObject`.
    EXPECT_EQ(archive.classChain(array), (std::vector<std::string>{"NSMutableArray", "NSArray", "NSObject"}));
    const auto members = archive.collectionMembers(array);
    ASSERT_EQ(members.size(), 2u);
    // UID 0 is the "$null" entry, so the nullptr member is kept in the written array.
    EXPECT_EQ(members[1], 0u); // $null
    EXPECT_EQ(archive.classChain(members[0]),
              (std::vector<std::string>{"NSMutableDictionary", "NSDictionary", "NSObject"}));
    std::map<std::string, plist_t> keyed;
    std::vector<std::string> order;
    // `dictionaryMembers` pairs each key with the UID of its value's entry, in written order.
    for (const auto& [key, uid] : archive.dictionaryMembers(members[0])) {
        keyed[key] = archive.entry(uid);
        order.push_back(key);
    }
    // Keys in the order they were written, each value an entry of its own, numbers included;
    // objects that are nullptr are left out, and keys are the object's own, never escaped.
    EXPECT_EQ(order.front(), "name");
    EXPECT_EQ(testing_support::ArchiveEditor::string(keyed["name"]), "member");
    ASSERT_TRUE(keyed["small"] && keyed["flag"]);
    // `small` is 5, and it must be stored as an unsigned integer entry; `flag` must be a boolean
    // entry and `narrowed` a real entry.
    EXPECT_EQ(plist_get_node_type(keyed["small"]), PLIST_UINT);
    EXPECT_EQ(plist_get_node_type(keyed["flag"]), PLIST_BOOLEAN);
    EXPECT_EQ(plist_get_node_type(keyed["narrowed"]), PLIST_REAL);
    EXPECT_FALSE(keyed.contains("child"));
    // The member whose value is "$" appears under "$class" exactly as written. No escaped
    // "$$class" key may exist here, although the full sample's XML below does contain "$$class".
    EXPECT_EQ(testing_support::ArchiveEditor::string(keyed["$class"]), "$");
    EXPECT_FALSE(keyed.contains("$$class"));

    auto read = KeyedUnarchiver::unarchiveObjectOfClass<Sample>(*data);
    ASSERT_TRUE(read.ok());
    // On reading back, the nullptr member is dropped, leaving one.
    ASSERT_EQ((*read)->keyed.size(), 1u);
    EXPECT_EQ((*read)->keyed[0]->small, 5);
    EXPECT_EQ((*read)->keyed[0]->dollar, "$");
}

TEST_F(KeyedArchiveTest, ArraysOfDictionariesAsOtherWritersLeaveThem) {
    auto root = std::make_shared<Sample>();
    auto first = std::make_shared<Sample>();
    first->name = "first";
    auto second = std::make_shared<Sample>();
    second->name = "second";
    root->keyed = {first, second};
    root->list = {std::make_shared<Sample>()};
    auto data = KeyedArchiver::archivedData(root);
    ASSERT_TRUE(data.ok());
    using testing_support::ArchiveEditor;
    // Collects the names of the decoded `keyed` members in order, with an empty name for the
    // default Sample.
    const auto names = [](const Result<std::shared_ptr<Sample>>& read) {
        std::vector<std::string> made;
        for (const auto& member : (*read)->keyed)
            made.push_back(member->name);
        return made;
    };
    struct Case {
        const char* what;
        std::function<void(ArchiveEditor&, std::uint64_t array, std::vector<std::uint64_t> members)> edit;
        // An empty list means the edited archive must fail to load.
        std::vector<std::string> names; // empty: the load fails
    };
    const Case cases[] = {
        {"an object of the class among the dictionaries is read in its place",
         [](ArchiveEditor& archive, std::uint64_t array, std::vector<std::uint64_t> members) {
             // Takes the UID of the default Sample in the root's `list` and inserts it between the
             // two dictionaries. The read must keep it in place, giving "first", "", "second".
             const auto object = ArchiveEditor::uidOf(plist_dict_get_item(archive.entry(1), "list"));
             members.insert(members.begin() + 1, archive.collectionMembers(*object).at(0));
             archive.setCollection(array, "NS.objects", members);
         },
         {"first", "", "second"}},
        {"keys that do not pair with the members leave that dictionary out",
         [](ArchiveEditor& archive, std::uint64_t, std::vector<std::uint64_t> members) {
             // Dropping the first dictionary's last key leaves fewer keys than values, so only
             // "second" is read.
             auto keys = archive.collectionMembers(members[0], "NS.keys");
             keys.pop_back();
             archive.setCollection(members[0], "NS.keys", keys);
         },
         {"second"}},
        {"a dictionary that holds itself fails the load",
         [](ArchiveEditor& archive, std::uint64_t, std::vector<std::uint64_t> members) {
             // The first dictionary's `child` points to its own UID, a cycle, which must make the
             // whole load fail.
             archive.setMember(members[0], "child", plist_new_uid(members[0]));
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case edits a new editor built from the same original bytes, so no edit carries over
        // into the next case.
        ArchiveEditor archive(*data);
        const std::uint64_t array = keyedArray(archive);
        // `members` is passed by value: a case changes the archive only through the editor's
        // setters.
        c.edit(archive, array, archive.collectionMembers(array));
        auto read = KeyedUnarchiver::unarchiveObjectOfClass<Sample>(archive.data());
        ASSERT_EQ(read.ok(), !c.names.empty()) << (read.ok() ? "" : read.error().description);
        if (read.ok()) EXPECT_EQ(names(read), c.names);
    }
}

TEST_F(KeyedArchiveTest, WrittenArchiveShowsTheKeyedArchiveLayoutInPlistutil) {
    testing_support::TempDir folder;
    auto data = KeyedArchiver::archivedData(fullSample());
    ASSERT_TRUE(data.ok());
    auto file = folder.path() / "sample.archive";
    testing_support::writeFile(file, std::string(data->begin(), data->end()));
    // The path is single-quoted for the shell, and stderr is merged so the shell's own errors are
    // read through the pipe as well.
    std::string command = "plistutil -i '" + file.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string xml;
    char buffer[4096];
    while (std::size_t got = fread(buffer, 1, sizeof buffer, pipe))
        xml.append(buffer, got);
    int status = pclose(pipe);
    // An exit status of 127 from the shell means the command was not found, so the test is skipped
    // instead of failed.
    if (WEXITSTATUS(status) == 127) GTEST_SKIP() << "plistutil is not installed";
    // The fragments match plistutil's XML exactly, tab indentation included. 0.10000000149011612
    // is float 0.1 widened to double, and the point and rect appear as brace strings.
    for (const char* expected :
         {"<key>$archiver</key>\n\t<string>NSKeyedArchiver</string>",
          "<key>$version</key>\n\t<integer>100000</integer>",
          "<key>$top</key>\n\t<dict>\n\t\t<key>root</key>\n\t\t<dict>\n\t\t\t<key>CF$UID</key>",
          "<key>$objects</key>\n\t<array>\n\t\t<string>$null</string>",
          "<key>$classname</key>\n\t\t\t<string>Sample</string>", "<key>$classes</key>",
          "<string>{1.5, -2}</string>", "<string>{{-3, 4.125}, {100, 0.1}}</string>",
          "<real>0.10000000149011612</real>", "<key>$$class</key>"})
        EXPECT_NE(xml.find(expected), std::string::npos) << expected;
}

} // namespace
