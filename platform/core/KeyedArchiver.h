#pragma once
// KeyedArchiver writes a graph of Archivable objects as a keyed archive: a binary property list
// with "$archiver" = "NSKeyedArchiver", "$version" = 100000, "$top" = {root: UID} and "$objects",
// whose first entry is "$null". Every object is a dictionary of its keys plus "$class", a UID of a
// class dictionary ("$classname", "$classes"); an object referenced twice is written once and both
// references point at it. Strings and colours are written once per distinct value, and a picture
// once however many keys hold it.
//
// Encoders are called from inside Archivable::encode(); the keys are the object's own.
//   Data data = KeyedArchiver::archivedData(project).value();
//
// Archiving can be split in two for a caller that must not wait for pictures to be encoded:
// prepare() walks the object graph on the calling thread and copies every value, keeping pictures
// by reference (they never change once made); finish() encodes the pictures and writes the bytes,
// on any thread, while the caller goes on changing its objects.
//   auto prepared = KeyedArchiver::prepare(project);            // cheap, on the main thread
//   queue.async([p = std::move(*prepared)]() mutable { write(std::move(p).finish()); });
//
// Kinds and how they are written:
//   object            UID of the object ($null for nullptr)
//   string, data      UID of a string / data entry
//   bool, integers    property-list boolean / integer
//   float             a real rounded to single precision (0.1 comes back as 0.100000001490116...)
//   double            a real at double precision
//   point/size/rect   the strings "{x, y}", "{w, h}", "{{x, y}, {w, h}}"; a two-component vector
//                     as "{dx, dy}"
//   vector4, colour   objects of the classes "CIVector" and "UIColor"
//   Value             plain property-list values; arrays and dictionaries as "NSArray" and
//                     "NSDictionary" objects
//   collections       arrays, sets and dictionaries of objects as "NSArray", "NSSet" and
//                     "NSDictionary" objects
//   dictionaries      objects written as dictionaries rather than as objects of their own class:
//                     an "NSMutableArray" of "NSMutableDictionary" objects, each holding the keys
//                     one object's encode() writes ("NS.keys") and references to what it writes
//                     under them ("NS.objects"; numbers and booleans get entries of their own)

#include "platform/core/Archivable.h"
#include "platform/core/ArchiveTypes.h"
#include "platform/core/Error.h"
#include "platform/core/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

class KeyedArchiver {
public:
    struct State;

    // The archive of a graph with one root object (which may be nullptr).
    static Result<Data> archivedData(const ConstArchivablePtr& root);
    // The archive of a graph whose root is an array of objects.
    static Result<Data> archivedData(const std::vector<ConstArchivablePtr>& rootArray);
    template <class T> static Result<Data> archivedData(const std::vector<std::shared_ptr<T>>& rootArray) {
        return archivedData(std::vector<ConstArchivablePtr>(rootArray.begin(), rootArray.end()));
    }
    // The archive of a plain property-list value (string, number, date, array, dictionary...).
    static Result<Data> archivedDataWithValue(const Value& root);
    // The archive archivedData(root) makes, with each picture written as its stamp (which pixels,
    // at which version: ArchiveImageCodec::stamp) in place of its PNG data. No picture is encoded,
    // and any other value, other pixels or pixels changed since (their version moved on) give other
    // bytes, so it tells cheaply whether a graph changed; it is never stored or read back.
    static Result<Data> archivedDataWithPictureStamps(const ConstArchivablePtr& root);

    // An archive whose graph has been walked but whose pictures are not encoded yet. Move-only; it
    // holds no reference to the archived objects, only to the pictures.
    class Prepared {
    public:
        Prepared(Prepared&&) noexcept;
        Prepared& operator=(Prepared&&) noexcept;
        ~Prepared();
        // Encodes the pictures and writes the archive; an Error when a picture cannot be encoded.
        Result<Data> finish() &&;

    private:
        friend class KeyedArchiver;
        Prepared(std::unique_ptr<State> state, std::uint64_t rootUID);
        std::unique_ptr<State> m_state;
        std::uint64_t m_rootUID = 0;
    };
    static Result<Prepared> prepare(const ConstArchivablePtr& root);

    void encodeObject(const ConstArchivablePtr& object, std::string_view key);
    void encodeString(std::string_view string, std::string_view key);
    void encodeData(const Data& data, std::string_view key);
    void encodeBool(bool value, std::string_view key);
    void encodeInt32(std::int32_t value, std::string_view key);
    void encodeInt64(std::int64_t value, std::string_view key);
    void encodeFloat(float value, std::string_view key);
    void encodeDouble(double value, std::string_view key);
    void encodePoint(ArchivePoint point, std::string_view key);
    void encodeSize(ArchiveSize size, std::string_view key);
    void encodeRect(ArchiveRect rect, std::string_view key);
    void encodeVector2(ArchiveVector2 vector, std::string_view key);
    void encodeVector4(ArchiveVector4 vector, std::string_view key);
    void encodeColor(ArchiveColor color, std::string_view key);
    // A plain property-list value (string, number, boolean, data, date, array, dictionary).
    // A null Value writes nothing.
    void encodeValue(const Value& value, std::string_view key);

    void encodeArray(const std::vector<ConstArchivablePtr>& objects, std::string_view key);
    void encodeSet(const std::vector<ConstArchivablePtr>& objects, std::string_view key);
    void encodeDictionary(const std::map<std::string, ConstArchivablePtr>& objects, std::string_view key);
    template <class T>
    void encodeArray(const std::vector<std::shared_ptr<T>>& objects, std::string_view key) {
        encodeArray(std::vector<ConstArchivablePtr>(objects.begin(), objects.end()), key);
    }
    template <class T> void encodeSet(const std::vector<std::shared_ptr<T>>& objects, std::string_view key) {
        encodeSet(std::vector<ConstArchivablePtr>(objects.begin(), objects.end()), key);
    }
    // Each object as a dictionary of its keys (see "dictionaries" above), in an array; read back
    // by KeyedUnarchiver::decodeArrayOfClassOrDictionaries.
    void encodeArrayOfDictionaries(const std::vector<ConstArchivablePtr>& objects, std::string_view key);
    template <class T>
    void encodeArrayOfDictionaries(const std::vector<std::shared_ptr<T>>& objects, std::string_view key) {
        encodeArrayOfDictionaries(std::vector<ConstArchivablePtr>(objects.begin(), objects.end()), key);
    }
    // Arrays of values that are not objects of their own here.
    void encodePoints(const std::vector<ArchivePoint>& points, std::string_view key);
    void encodeColors(const std::vector<ArchiveColor>& colors, std::string_view key);

    // A picture as PNG data, through the ArchiveImageCodec of its type; nothing when it has none.
    // Encoded when the archive is finished, once per picture however many keys hold it.
    template <class Image> void encodeImage(const std::shared_ptr<Image>& image, std::string_view key) {
        if (!image) return;
        using Codec = ArchiveImageCodec<std::remove_const_t<Image>>;
        std::shared_ptr<const Image> kept = image;
        encodeDataLater(
            kept.get(), [kept] { return Codec::pngData(*kept); }, [kept] { return Codec::stamp(*kept); },
            key);
    }
    // Data made when the archive is finished, on the thread that finishes it; `identity` (kept
    // alive by `make`) names the source, so two keys with the same source share one entry.
    // `stamp` stands for it in archivedDataWithPictureStamps.
    void encodeDataLater(const void* identity, std::function<Result<Data>()> make,
                         std::function<Data()> stamp, std::string_view key);

    ~KeyedArchiver();
    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;

private:
    explicit KeyedArchiver(State& state);
    State& m_state;
};

} // namespace core
