#pragma once
// One list of archived fields per record, run by both directions, so a key can never be written
// under one name and read under another. A record declares
//
//     template <class Self, class Fields> static void archiveFields(Self& self, Fields& fields);
//
// and lists each archived member once, in the order the archive holds it:
//
//     template <class Self, class Fields> void SCBOverlayItem::archiveFields(Self& self, Fields& fields) {
//         fields("overlayID", self.overlayID);
//         fields("image", self.image);
//         fields("imageOpacity", self.imageOpacity);
//         fields("blendMode", self.blendMode);
//     }
//     void SCBOverlayItem::encode(core::KeyedArchiver& a) const { scb_archive::writeFields(*this, a); }
//     void SCBOverlayItem::decode(core::KeyedUnarchiver& u) { scb_archive::readFields(*this, u); }
//
// `Self` is the const record when writing and the record when reading. How a member is written
// follows from its type; a missing key, or one holding another kind, reads as the empty value:
//
//   std::string                       string                      ""
//   std::optional<std::string>        string, only when set       none
//   bool, std::int32_t                boolean, integer            NO, 0
//   enumerations of 32 bits           integer                     0 (any number is kept)
//   std::uint32_t                     integer                     0 also when out of range
//   std::optional<std::uint32_t>      integer, only when set      none; 0 when out of range
//   float, double                     real at single precision    0 (doubles of the records are
//                                                                   stored at single precision)
//   std::optional<float>              real, only when set         none
//   gfx::Point, gfx::Size, gfx::Rect  "{x, y}" strings            zero
//   core::ArchiveVector2              "{dx, dy}"                  zero
//   std::optional<ArchiveVector4>     vector object, when set     none
//   std::optional<gfx::Color>         colour object, when set     none
//   std::vector<gfx::Color>           array of colour objects     empty
//   std::vector<gfx::Point>           array of point strings      empty
//   std::vector<std::string>          plain array of strings      empty (entries of another kind
//   std::optional<vector<string>>     the same, only when set     none   are left out)
//   std::optional<vector<double>>     plain array of reals, set   none
//   gfx::ImagePtr                     PNG data, when set          nullptr (see below)
//   std::shared_ptr<T>                object reference ($null)    nullptr
//   std::vector<std::shared_ptr<T>>   array of objects            empty ($null members left out)
//
// Objects are the parts of a record: a key that holds anything else than an object of its class
// (another record's class, a class reference that names no class, a plain value, a string where
// the array belongs) makes the whole archive fail with the key named, since a record read without
// the part would lose it at its next save (KeyedUnarchiver::decodePart). So does a picture key that
// holds anything else than a PNG picture of at most kMaximumArchivedPictureSide pixels a side that
// decodes (KeyedUnarchiver::decodeImage); absent or $null, it reads as no picture.
//
// Where a record departs from that, an adapter says so at the field: fullPrecision(), asInt32(),
// asInteger(), whenSet(), checked(), partNamed(); fields.derived() writes a value computed from the
// record that is never read back. An adapter of its own is any type with
//     void write(core::KeyedArchiver&, std::string_view key) const;
//     void read(core::KeyedUnarchiver&, std::string_view key);

#include "platform/core/ArchiveTypes.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace scb_archive {

using Key = std::string_view;

// The widest element, in points: 0.7 of a canvas that fits the largest window.
inline constexpr int kMaximumElementSide = 2048;
// The largest side, in pixels, of a picture inside a record: that of the largest picture there is.
// An erase mask has 4 pixels a point of its element, and a text of a few short lines, each set as
// wide as the box, is many times taller than wide; an overlay is the size of the output picture.
// What the pictures of a load take together is bounded by the design's budget.
inline constexpr int kMaximumArchivedPictureSide = gfx::kMaxImageDimension;
// What opening a design may cost at most, in bytes: the records of its archive, the pictures they
// hold decoded, and what the editor makes of its texts, their elements and erase masks
// (editor/SCBProjectLimits.h measures it). The project store reads a project within it, and the
// editor keeps every design within it. Room for 100 texts on a phone (3.4 MB of mask each), for
// some 30 on a tablet, and for every design of the builds before, while opening any archive stays
// well within half a gigabyte.
inline constexpr std::uint64_t kDesignBudget = std::uint64_t(400) << 20;

void write(core::KeyedArchiver& archiver, Key key, const std::string& value);
void write(core::KeyedArchiver& archiver, Key key, const std::optional<std::string>& value);
void write(core::KeyedArchiver& archiver, Key key, bool value);
void write(core::KeyedArchiver& archiver, Key key, std::int32_t value);
void write(core::KeyedArchiver& archiver, Key key, std::uint32_t value);
void write(core::KeyedArchiver& archiver, Key key, const std::optional<std::uint32_t>& value);
void write(core::KeyedArchiver& archiver, Key key, float value);
void write(core::KeyedArchiver& archiver, Key key, double value);
void write(core::KeyedArchiver& archiver, Key key, const std::optional<float>& value);
void write(core::KeyedArchiver& archiver, Key key, gfx::Point value);
void write(core::KeyedArchiver& archiver, Key key, gfx::Size value);
void write(core::KeyedArchiver& archiver, Key key, const gfx::Rect& value);
void write(core::KeyedArchiver& archiver, Key key, core::ArchiveVector2 value);
void write(core::KeyedArchiver& archiver, Key key, const std::optional<core::ArchiveVector4>& value);
void write(core::KeyedArchiver& archiver, Key key, const std::optional<gfx::Color>& value);
void write(core::KeyedArchiver& archiver, Key key, const std::vector<gfx::Color>& value);
void write(core::KeyedArchiver& archiver, Key key, const std::vector<gfx::Point>& value);
void write(core::KeyedArchiver& archiver, Key key, const std::vector<std::string>& value);
void write(core::KeyedArchiver& archiver, Key key, const std::optional<std::vector<std::string>>& value);
void write(core::KeyedArchiver& archiver, Key key, const std::optional<std::vector<double>>& value);
void write(core::KeyedArchiver& archiver, Key key, const gfx::ImagePtr& value);

void read(core::KeyedUnarchiver& unarchiver, Key key, std::string& value);
void read(core::KeyedUnarchiver& unarchiver, Key key, std::optional<std::string>& value);
void read(core::KeyedUnarchiver& unarchiver, Key key, bool& value);
void read(core::KeyedUnarchiver& unarchiver, Key key, std::int32_t& value);
void read(core::KeyedUnarchiver& unarchiver, Key key, std::uint32_t& value);
void read(core::KeyedUnarchiver& unarchiver, Key key, std::optional<std::uint32_t>& value);
void read(core::KeyedUnarchiver& unarchiver, Key key, float& value);
void read(core::KeyedUnarchiver& unarchiver, Key key, double& value);
void read(core::KeyedUnarchiver& unarchiver, Key key, std::optional<float>& value);
void read(core::KeyedUnarchiver& unarchiver, Key key, gfx::Point& value);
void read(core::KeyedUnarchiver& unarchiver, Key key, gfx::Size& value);
void read(core::KeyedUnarchiver& unarchiver, Key key, gfx::Rect& value);
void read(core::KeyedUnarchiver& unarchiver, Key key, core::ArchiveVector2& value);
void read(core::KeyedUnarchiver& unarchiver, Key key, std::optional<core::ArchiveVector4>& value);
void read(core::KeyedUnarchiver& unarchiver, Key key, std::optional<gfx::Color>& value);
void read(core::KeyedUnarchiver& unarchiver, Key key, std::vector<gfx::Color>& value);
void read(core::KeyedUnarchiver& unarchiver, Key key, std::vector<gfx::Point>& value);
void read(core::KeyedUnarchiver& unarchiver, Key key, std::vector<std::string>& value);
void read(core::KeyedUnarchiver& unarchiver, Key key, std::optional<std::vector<std::string>>& value);
void read(core::KeyedUnarchiver& unarchiver, Key key, std::optional<std::vector<double>>& value);
void read(core::KeyedUnarchiver& unarchiver, Key key, gfx::ImagePtr& value);

template <class E>
concept Int32Enumeration = std::is_enum_v<E> && std::same_as<std::underlying_type_t<E>, std::int32_t>;

template <Int32Enumeration E> void write(core::KeyedArchiver& archiver, Key key, E value) {
    archiver.encodeInt32(static_cast<std::int32_t>(value), key);
}
template <Int32Enumeration E> void read(core::KeyedUnarchiver& unarchiver, Key key, E& value) {
    value = static_cast<E>(unarchiver.decodeInt32(key));
}

template <class T>
concept ArchivableObject = std::derived_from<std::remove_const_t<T>, core::Archivable>;

template <ArchivableObject T>
void write(core::KeyedArchiver& archiver, Key key, const std::shared_ptr<T>& object) {
    archiver.encodeObject(object, key);
}
template <ArchivableObject T>
void read(core::KeyedUnarchiver& unarchiver, Key key, std::shared_ptr<T>& object) {
    object = unarchiver.decodePartOfClass<std::remove_const_t<T>>(key);
}
template <ArchivableObject T>
void write(core::KeyedArchiver& archiver, Key key, const std::vector<std::shared_ptr<T>>& objects) {
    archiver.encodeArray(objects, key);
}
template <ArchivableObject T>
void read(core::KeyedUnarchiver& unarchiver, Key key, std::vector<std::shared_ptr<T>>& objects) {
    const auto decoded = unarchiver.decodePartsOfClass<std::remove_const_t<T>>(key);
    objects.assign(decoded.begin(), decoded.end());
}

template <class A>
concept FieldAdapter = requires(const A& adapter, core::KeyedArchiver& archiver, Key key) {
    adapter.write(archiver, key);
};
template <FieldAdapter A> void write(core::KeyedArchiver& archiver, Key key, const A& adapter) {
    adapter.write(archiver, key);
}
template <FieldAdapter A> void read(core::KeyedUnarchiver& unarchiver, Key key, A& adapter) {
    adapter.read(unarchiver, key);
}

// A real at double precision.
template <class T> struct FullPrecision {
    T& value;
    void write(core::KeyedArchiver& archiver, Key key) const { archiver.encodeDouble(value, key); }
    void read(core::KeyedUnarchiver& unarchiver, Key key) { value = unarchiver.decodeDouble(key); }
};
template <class T> FullPrecision<T> fullPrecision(T& value) {
    return {value};
}

// A wider whole number kept as a 32-bit integer.
template <class T> struct AsInt32 {
    T& value;
    void write(core::KeyedArchiver& archiver, Key key) const {
        archiver.encodeInt32(static_cast<std::int32_t>(value), key);
    }
    void read(core::KeyedUnarchiver& unarchiver, Key key) { value = unarchiver.decodeInt32(key); }
};
template <class T> AsInt32<T> asInt32(T& value) {
    return {value};
}

// A flag kept as the integer 1 or 0; any other integer reads as YES.
template <class T> struct AsInteger {
    T& value;
    void write(core::KeyedArchiver& archiver, Key key) const { archiver.encodeInt64(value ? 1 : 0, key); }
    void read(core::KeyedUnarchiver& unarchiver, Key key) { value = unarchiver.decodeInt64(key) != 0; }
};
template <class T> AsInteger<T> asInteger(T& value) {
    return {value};
}

// Written only when set (a YES flag, an object that is there); read as its type is.
template <class T> struct WhenSet {
    T& value;
    void write(core::KeyedArchiver& archiver, Key key) const {
        if (value) scb_archive::write(archiver, key, value);
    }
    void read(core::KeyedUnarchiver& unarchiver, Key key) { scb_archive::read(unarchiver, key, value); }
};
template <class T> WhenSet<T> whenSet(T& value) {
    return {value};
}

// Read as its type is, then passed through `check`, which returns what the record keeps of it.
template <class T, class Check> struct Checked {
    T& value;
    Check check;
    void write(core::KeyedArchiver& archiver, Key key) const { scb_archive::write(archiver, key, value); }
    void read(core::KeyedUnarchiver& unarchiver, Key key) {
        std::remove_const_t<T> decoded{};
        scb_archive::read(unarchiver, key, decoded);
        value = check(std::move(decoded));
    }
};
template <class T, class Check> Checked<T, Check> checked(T& value, Check check) {
    return {value, std::move(check)};
}

// A part held as a plain archivable object, whose class lives in a library above the record's: it
// must be an object archived under `className`.
template <class T> struct PartNamed {
    T& value;
    std::string_view className;
    void write(core::KeyedArchiver& archiver, Key key) const { archiver.encodeObject(value, key); }
    void read(core::KeyedUnarchiver& unarchiver, Key key) {
        value = unarchiver.decodePart(
            key, [this](const core::Archivable& part) { return part.archiveClassName() == className; });
    }
};
template <class T> PartNamed<T> partNamed(T& value, std::string_view className) {
    return {value, className};
}

class FieldWriter {
public:
    explicit FieldWriter(core::KeyedArchiver& archiver)
        : m_archiver(archiver) {}
    template <class T> void operator()(Key key, const T& value) { write(m_archiver, key, value); }
    // A value computed from the record, kept in the archive for other readers but never read back.
    template <class Compute> void derived(Key key, Compute compute) { write(m_archiver, key, compute()); }

private:
    core::KeyedArchiver& m_archiver;
};

class FieldReader {
public:
    explicit FieldReader(core::KeyedUnarchiver& unarchiver)
        : m_unarchiver(unarchiver) {}
    template <class T> void operator()(Key key, T&& value) { read(m_unarchiver, key, value); }
    template <class Compute> void derived(Key, Compute) {}

private:
    core::KeyedUnarchiver& m_unarchiver;
};

template <class Record> void writeFields(const Record& record, core::KeyedArchiver& archiver) {
    FieldWriter writer(archiver);
    Record::archiveFields(record, writer);
}

template <class Record> void readFields(Record& record, core::KeyedUnarchiver& unarchiver) {
    FieldReader reader(unarchiver);
    Record::archiveFields(record, reader);
}

} // namespace scb_archive
