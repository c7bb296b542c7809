/*
 * Sample encodes each member under its own key and decodes it back from the same key, so a round
 * trip of a record should give back an equal one. registerSample ties the name "Sample", which
 * archiveClassName also returns, to the type, so that the typed decodes in decode can build nested
 * records. fullSample fills every member with a non-default value and points six references at one
 * shared record, so tests can check that values and sharing both survive.
 */
#pragma once
// A record with one member of every kind the keyed archiver knows, shared by the archive tests
// and the unarchiver's fuzz target.

#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

using namespace core;

struct Sample : Archivable {
    std::string name;
    Data bytes;
    bool flag = false;
    std::int32_t small = 0;
    std::int64_t large = 0;
    double narrowed = 0; // archived as a float
    double precise = 0;
    ArchivePoint point;
    ArchiveSize size;
    ArchiveRect rect;
    ArchiveVector2 vector2;
    // Left empty by default; encode writes the "vector4" key only when a value is set.
    std::optional<ArchiveVector4> vector4;
    std::optional<ArchiveColor> color;
    Value plain;
    // fullSample points child and other at the same record, so a decoder that keeps sharing must
    // give back one object for both.
    std::shared_ptr<Sample> child;
    std::shared_ptr<Sample> other;
    std::vector<std::shared_ptr<Sample>> list;
    // Held as a vector but written with encodeSet, so the archive stores it as a set.
    std::vector<std::shared_ptr<Sample>> set;
    std::map<std::string, std::shared_ptr<Sample>> named;
    std::vector<ArchivePoint> points;
    std::vector<ArchiveColor> colors;
    std::string dollar;                         // under a key that looks like the archive's own
    std::vector<std::shared_ptr<Sample>> keyed; // written as dictionaries of their keys

    // Must match the name registerSample registers, or the archive's class name would not lead
    // back to this type.
    std::string archiveClassName() const override { return "Sample"; }
    void encode(KeyedArchiver& a) const override {
        a.encodeString(name, "name");
        a.encodeData(bytes, "bytes");
        a.encodeBool(flag, "flag");
        a.encodeInt32(small, "small");
        a.encodeInt64(large, "large");
        // The archive stores only float precision, so 0.1 comes back as the float nearest to it,
        // while precise keeps the double 0.1.
        a.encodeFloat(float(narrowed), "narrowed");
        a.encodeDouble(precise, "precise");
        a.encodePoint(point, "point");
        a.encodeSize(size, "size");
        a.encodeRect(rect, "rect");
        a.encodeVector2(vector2, "vector2");
        if (vector4) a.encodeVector4(*vector4, "vector4");
        if (color) a.encodeColor(*color, "color");
        a.encodeValue(plain, "plain");
        a.encodeObject(child, "child");
        a.encodeObject(other, "other");
        a.encodeArray(list, "list");
        a.encodeSet(set, "set");
        // Copies the map so that each value converts to ConstArchivablePtr, the type
        // encodeDictionary takes.
        std::map<std::string, ConstArchivablePtr> objects(named.begin(), named.end());
        a.encodeDictionary(objects, "named");
        a.encodePoints(points, "points");
        a.encodeColors(colors, "colors");
        a.encodeString(dollar, "$class");
        a.encodeArrayOfDictionaries(keyed, "keyed");
    }
    void decode(KeyedUnarchiver& u) override {
        name = u.decodeString("name");
        bytes = u.decodeData("bytes");
        flag = u.decodeBool("flag");
        small = u.decodeInt32("small");
        large = u.decodeInt64("large");
        narrowed = u.decodeFloat("narrowed");
        precise = u.decodeDouble("precise");
        point = u.decodePoint("point");
        size = u.decodeSize("size");
        rect = u.decodeRect("rect");
        vector2 = u.decodeVector2("vector2");
        vector4 = u.decodeVector4("vector4");
        color = u.decodeColor("color");
        plain = u.decodeValue("plain");
        // The typed decodes build Sample objects for nested records through the name registered by
        // registerSample.
        child = u.decodeObjectOfClass<Sample>("child");
        other = u.decodeObjectOfClass<Sample>("other");
        list = u.decodeArrayOfClass<Sample>("list");
        set = u.decodeSetOfClass<Sample>("set");
        named = u.decodeDictionaryOfClass<Sample>("named");
        points = u.decodePoints("points");
        colors = u.decodeColors("colors");
        dollar = u.decodeString("$class");
        // Reads the entries back as Sample objects even though encode wrote them as dictionaries
        // of their keys.
        keyed = u.decodeArrayOfClassOrDictionaries<Sample>("keyed");
    }
};

inline void registerSample() {
    ArchiveRegistry::registerClass<Sample>("Sample");
}

// The shared record is reached through child, other, list[0], set, named["a"] and keyed[0]->child,
// and the same keyed record fills both places of keyed.
inline std::shared_ptr<Sample> fullSample() {
    auto sample = std::make_shared<Sample>();
    // The quote and the non-ASCII letter test that strings are escaped and carried byte for byte.
    sample->name = "Grand \"title\" é";
    sample->bytes = {0, 1, 2, 255};
    sample->flag = true;
    sample->small = -7;
    // -(1 << 40) is -1099511627776, far outside the int32 range, so only the 64-bit path keeps it.
    sample->large = -(std::int64_t(1) << 40);
    // Both members hold 0.1 so the loss in narrowed shows up next to the exact precise.
    sample->narrowed = 0.1;
    sample->precise = 0.1;
    sample->point = {1.5, -2};
    sample->size = {375, 812.25};
    sample->rect = {{-3, 4.125}, {100, 0.1}};
    sample->vector2 = {0.25, 7};
    sample->vector4 = ArchiveVector4{1, 0, -1, 0.5};
    sample->color = ArchiveColor{1, 0.5, 0.25, 0.75};
    // The "$odd" key looks like one of the archive's own keys, but it sits inside a plain value.
    sample->plain = Value(Value::Dictionary{{"list", Value::Array{1, "two", 3.5, true, Value(Data{9})}},
                                            {"when", Date{1765000000.5}},
                                            {"$odd", "key"}});
    auto shared = std::make_shared<Sample>();
    shared->name = "shared";
    sample->child = shared;
    sample->other = shared;
    // The second member is a default record, so the list mixes a shared record with a fresh one.
    sample->list = {shared, std::make_shared<Sample>()};
    sample->set = {shared};
    sample->named = {{"a", shared}};
    // 1e-7 tests that a tiny coordinate is not rounded to zero.
    sample->points = {{0, 0}, {1e-7, 12345.5}};
    sample->colors = {{0, 0, 0, 1}, {1, 1, 1, 0}};
    sample->dollar = "mine";
    auto keyed = std::make_shared<Sample>();
    keyed->name = "keyed";
    keyed->flag = true;
    keyed->small = 12;
    keyed->narrowed = 0.1;
    keyed->color = ArchiveColor{0, 0.5, 1, 1};
    keyed->child = shared;
    keyed->points = {{3, 4}};
    keyed->dollar = "its own";
    sample->keyed = {keyed, keyed};
    return sample;
}

} // namespace testing_support
