#pragma once
// KeyedUnarchiver reads what KeyedArchiver wrote. Archives are files from disk, so nothing in them
// is trusted: the whole property list is checked first (size, nesting, counts, references) and a
// damaged one gives an Error. Inside a sound archive, decoding is type-checked: a key that is
// missing, or holds a value of another kind, reads as absent: 0, NO, an empty string or data,
// (0, 0), nullptr or std::nullopt.
//
// These make the whole archive fail:
// - an object of a class nobody registered (reading it as nothing would lose it at the next save);
// - a part (decodePart, decodeParts) that is not what it must be, for the same reason;
// - a picture (decodeImage) that is not one its key can hold, or data that a decoder refuses
//   (decodeSharedData), for the same reason;
// - an object that contains itself (a reference cycle);
// - more than the load's Limits: decoded objects and plain values (kMaximumDecodedEntries,
//   1,048,576, unless the caller says otherwise), bytes of what decoding makes (strings, data,
//   colours, each object and value, and what decoders charge for: decoded pictures), and where the
//   caller bounds them, the members of one collection or the bytes of one string, refused before
//   anything of them is decoded.
// An object that several references share is decoded once and shared, and so is a picture made
// from a data entry that several keys share. Each further reference to an object is still charged
// what decoding it cost (its objects, values and bytes, with everything it holds), since whoever
// reads the archive builds something for every place that holds it: 200,000 references to one
// text item in a few hundred kilobytes are as costly as 200,000 text items.
//
//   auto project = KeyedUnarchiver::unarchiveObjectOfClass<SCBProject>(data);   // Result<shared_ptr>
//
// Decoders are called from inside Archivable::decode().

#include "platform/core/Archivable.h"
#include "platform/core/ArchiveTypes.h"
#include "platform/core/Error.h"
#include "platform/core/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core {

class KeyedUnarchiver {
public:
    // Archives larger than this are refused before parsing.
    static constexpr std::size_t kMaximumArchiveSize = 256u << 20;
    // The part of a load's default byte budget that does not grow with the archive's size.
    static constexpr std::size_t kBudgetAllowance = 256u << 20;
    // Decoded objects and plain values one load may unfold into, shared references included: room
    // for the largest archives the application writes (a design of 100 texts of 350 lines each
    // holds some 600,000).
    static constexpr std::size_t kMaximumDecodedEntries = 1u << 20;
    // The codes of its errors: a damaged archive, and one that unfolds past its load's Limits.
    static constexpr int kErrorDamaged = 24;
    static constexpr int kErrorPastLimits = 25;
    // What each decoded object and plain value is charged besides its bytes: about what holding it
    // takes.
    static constexpr std::size_t kEntryBytes = 64;

    // What one load may unfold into. The defaults suit any archive of the application; a caller that
    // knows what its records hold narrows them (the project store reads a design within its budget).
    struct Limits {
        // Bytes of what decoding makes; 0 takes four times the archive's size plus kBudgetAllowance.
        std::uint64_t bytes = 0;
        std::uint64_t entries = kMaximumDecodedEntries;
        // Members of any one collection and bytes of any one string: a larger one fails the load
        // before anything of it is decoded.
        std::size_t collectionMembers = SIZE_MAX;
        std::size_t stringBytes = SIZE_MAX;
        // Pictures are left out: decodeImage answers nullptr without decoding, but charges the
        // budget what decoding would, from the size the PNG declares, so that a load that leaves
        // them out (a listing) is refused where one that decodes them would be.
        bool leavePicturesOut = false;
    };

    // The root object (nullptr when the archive's root is $null).
    static Result<ArchivablePtr> unarchiveObject(const Data& data);
    static Result<ArchivablePtr> unarchiveObject(const Data& data, const Limits& limits);
    // The root object, which must be of class T (else an Error).
    template <class T> static Result<std::shared_ptr<T>> unarchiveObjectOfClass(const Data& data) {
        auto object = unarchiveObject(data);
        if (!object) return object.error();
        auto typed = std::dynamic_pointer_cast<T>(*object);
        if (!typed) return wrongRootError();
        return typed;
    }
    // A root array of objects; members of another class than T are left out.
    static Result<std::vector<ArchivablePtr>> unarchiveArray(const Data& data);
    template <class T>
    static Result<std::vector<std::shared_ptr<T>>> unarchiveArrayOfClass(const Data& data) {
        auto objects = unarchiveArray(data);
        if (!objects) return objects.error();
        return onlyOfClass<T>(*objects);
    }

    // The root of an archive made by KeyedArchiver::archivedDataWithValue().
    static Result<Value> unarchiveValue(const Data& data);

    bool containsKey(std::string_view key) const;

    ArchivablePtr decodeObject(std::string_view key);
    template <class T> std::shared_ptr<T> decodeObjectOfClass(std::string_view key) {
        return std::dynamic_pointer_cast<T>(decodeObject(key));
    }
    std::string decodeString(std::string_view key) const;
    std::optional<std::string> decodeStringIfPresent(std::string_view key) const;
    Data decodeData(std::string_view key) const;
    std::optional<Data> decodeDataIfPresent(std::string_view key) const;
    bool decodeBool(std::string_view key) const;
    // Integers out of the type's range read as absent.
    std::int32_t decodeInt32(std::string_view key) const;
    std::int64_t decodeInt64(std::string_view key) const;
    float decodeFloat(std::string_view key) const;
    double decodeDouble(std::string_view key) const;
    ArchivePoint decodePoint(std::string_view key) const;
    ArchiveSize decodeSize(std::string_view key) const;
    ArchiveRect decodeRect(std::string_view key) const;
    ArchiveVector2 decodeVector2(std::string_view key) const;
    std::optional<ArchiveVector4> decodeVector4(std::string_view key) const;
    std::optional<ArchiveColor> decodeColor(std::string_view key) const;
    // A plain property-list value; Value() when absent. A set reads as an array.
    Value decodeValue(std::string_view key) const;

    // Collections of objects; members of another class are left out. Absent reads as empty.
    std::vector<ArchivablePtr> decodeArray(std::string_view key);
    std::vector<ArchivablePtr> decodeSet(std::string_view key);
    std::map<std::string, ArchivablePtr> decodeDictionary(std::string_view key);
    template <class T> std::vector<std::shared_ptr<T>> decodeArrayOfClass(std::string_view key) {
        return onlyOfClass<T>(decodeArray(key));
    }
    template <class T> std::vector<std::shared_ptr<T>> decodeSetOfClass(std::string_view key) {
        return onlyOfClass<T>(decodeSet(key));
    }
    // The members of the array at key that are objects of class T, or dictionaries read as T (what
    // KeyedArchiver::encodeArrayOfDictionaries writes), in order: a dictionary is read into a new
    // T through its decode(), each of its keys standing for a key of the object. So a record that
    // moves from one form to the other still reads what was written before.
    template <class T>
    std::vector<std::shared_ptr<T>> decodeArrayOfClassOrDictionaries(std::string_view key) {
        return onlyOfClass<T>(decodeArrayReadingDictionaries(key, [] { return std::make_shared<T>(); }));
    }
    std::vector<ArchivablePtr> decodeArrayReadingDictionaries(std::string_view key,
                                                              const ArchiveRegistry::Factory& make);
    template <class T>
    std::map<std::string, std::shared_ptr<T>> decodeDictionaryOfClass(std::string_view key) {
        std::map<std::string, std::shared_ptr<T>> typed;
        for (auto& [name, object] : decodeDictionary(key))
            if (auto member = std::dynamic_pointer_cast<T>(object)) typed.emplace(name, std::move(member));
        return typed;
    }
    // Parts: members an object holds that must be objects of one kind, which `isPart` tells. The
    // object at key when `isPart` takes it; nullptr when the key is absent or holds $null. Anything
    // else there (a plain value, a collection, an object that `isPart` refuses or whose class
    // reference names no class) makes the whole archive fail, naming the key: an object read
    // without it would lose it at the next save.
    using PartCheck = std::function<bool(const Archivable&)>;
    ArchivablePtr decodePart(std::string_view key, const PartCheck& isPart);
    template <class T> std::shared_ptr<T> decodePartOfClass(std::string_view key) {
        return std::static_pointer_cast<T>(decodePart(key, isOfClass<T>));
    }
    // The array of parts at key, in order; empty when the key is absent or holds $null. A key that
    // holds anything but an array, or a member that is not a part as above, makes the whole archive
    // fail; $null members hold nothing and are left out. With `readDictionaryAs`, members that are
    // dictionaries are read as objects it makes, as decodeArrayReadingDictionaries does.
    std::vector<ArchivablePtr> decodeParts(std::string_view key, const PartCheck& isPart,
                                           const ArchiveRegistry::Factory* readDictionaryAs = nullptr);
    template <class T> std::vector<std::shared_ptr<T>> decodePartsOfClass(std::string_view key) {
        return onlyOfClass<T>(decodeParts(key, isOfClass<T>));
    }
    template <class T>
    std::vector<std::shared_ptr<T>> decodePartsOfClassOrDictionaries(std::string_view key) {
        const ArchiveRegistry::Factory make = [] { return std::make_shared<T>(); };
        return onlyOfClass<T>(decodeParts(key, isOfClass<T>, &make));
    }
    std::vector<ArchivePoint> decodePoints(std::string_view key) const;
    std::vector<ArchiveColor> decodeColors(std::string_view key) const;

    // Charges memory that a decoder is about to allocate for what it makes from the archive to the
    // load's budget. False when that is over the budget: the whole archive then fails.
    bool charge(std::uint64_t bytes);

    // Makes the whole archive fail, naming the key: what it holds (`what`, as "data that is not a
    // PNG picture") cannot be read as what the key must hold, and a record read without it would
    // lose it at its next save.
    void refuse(std::string_view key, const std::string& what);

    // What `decoder` makes from the data entry at key, made once per entry and kind: every key that
    // references the same entry gets the same object. nullptr when the key is absent or holds $null;
    // a key that holds anything else than data makes the whole archive fail (refuse()). A decoder
    // gives nothing when it refused the data, failed a charge or had nothing to make (pictures left
    // out); nothing is kept for that entry then.
    using DataDecoder = std::function<std::shared_ptr<void>(std::span<const std::uint8_t> bytes)>;
    std::shared_ptr<void> decodeSharedData(std::string_view key, std::string_view kind,
                                           const DataDecoder& decoder);

    // A picture from PNG data through the ArchiveImageCodec of its type, charged to the budget at 4
    // bytes a pixel and decoded once however many keys share its data. nullptr when the key is
    // absent or holds $null. Anything else there makes the whole archive fail, naming the key:
    // another kind of value, data that is not a PNG, a picture over maximumSide pixels on either
    // side, or one that does not decode. Leaving pictures out, the PNG's header is checked and
    // charged, and nothing is decoded: data that declares a sound picture but does not decode
    // passes there.
    template <class Image> std::shared_ptr<Image> decodeImage(std::string_view key, int maximumSide) {
        using Codec = ArchiveImageCodec<Image>;
        auto image = std::static_pointer_cast<Image>(
            decodeSharedData(key, "picture", [&](std::span<const std::uint8_t> png) -> std::shared_ptr<void> {
                auto size = Codec::pixelSize(png);
                if (!size) {
                    refuse(key, "data that is not a PNG picture");
                    return nullptr;
                }
                if (!pictureFits(key, *size, maximumSide)) return nullptr;
                if (!charge(4 * std::uint64_t(size->first) * std::uint64_t(size->second))) return nullptr;
                if (leavesPicturesOut()) return nullptr;
                auto decoded = Codec::imageWithPNGData(png);
                if (!decoded) refuse(key, "a PNG picture that cannot be decoded");
                return decoded;
            }));
        // Shared with a key that allows larger pictures.
        if (image && !pictureFits(key, Codec::pixelSize(*image), maximumSide)) return nullptr;
        return image;
    }

    // The picture at key as its PNG's header declares it, without decoding or charging it; nothing
    // when the key holds no PNG data. Read also where pictures are left out.
    template <class Image> std::optional<ArchivedPicture> pictureAt(std::string_view key) const {
        auto found = dataAt(key);
        if (!found) return std::nullopt;
        auto size = ArchiveImageCodec<Image>::pixelSize(found->second);
        if (!size) return std::nullopt;
        return ArchivedPicture{found->first, size->first, size->second};
    }

    struct State;
    bool leavesPicturesOut() const;
    ~KeyedUnarchiver();
    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

private:
    explicit KeyedUnarchiver(State& state);
    static Error wrongRootError();
    // Whether a picture of `size` pixels is at most maximumSide a side; refuse()s it when not.
    bool pictureFits(std::string_view key, std::pair<int, int> size, int maximumSide);
    static Result<ArchivablePtr> unarchiveObject(State& state, const Data& data);
    // The bytes of the data at key, where they lie, and the entry that holds them (for data held in
    // place, a number of its own).
    std::optional<std::pair<unsigned long long, std::span<const std::uint8_t>>>
    dataAt(std::string_view key) const;
    template <class T> static bool isOfClass(const Archivable& object) {
        return dynamic_cast<const T*>(&object) != nullptr;
    }
    template <class T>
    static std::vector<std::shared_ptr<T>> onlyOfClass(const std::vector<ArchivablePtr>& objects) {
        std::vector<std::shared_ptr<T>> typed;
        for (auto& object : objects)
            if (auto member = std::dynamic_pointer_cast<T>(object)) typed.push_back(std::move(member));
        return typed;
    }
    State& m_state;
};

} // namespace core
