/*
 * Builds a keyed archive as a binary property list. It holds a flat $objects table whose first
 * entry is the null entry, with every object, string, colour, collection and data block stored
 * there and referred to by its index (its UID), and a $top dictionary naming the root. State owns
 * the table and the maps that let equal items reuse one entry. Each KeyedArchiver is a thin view
 * through which an object's encode() writes keys into the dictionary State has made current, and
 * State saves and restores that target around nested objects. Slots are reserved with add(nullptr)
 * and filled later, so an object has its UID before its members are encoded. finish fills the
 * deferred data, wraps the table and serialises it; prepare runs the encoding now and leaves
 * finish for later.
 */
#include "platform/core/KeyedArchiver.h"

#include "platform/core/ArchiveFormat.h"
#include "platform/core/PlistHandle.h"

#include <array>
#include <bit>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace core {

using namespace detail;

struct KeyedArchiver::State {
    // The $objects table: a UID is an index here, and a null slot is one reserved but not yet
    // filled.
    std::vector<PlistPtr> entries;
    // objectUIDs maps every object already given a UID, and encoding holds those whose encode() is
    // still running; together they tell a cycle from a shared reference.
    std::unordered_map<const Archivable*, std::uint64_t> objectUIDs;
    std::unordered_set<const Archivable*> encoding;
    std::vector<ConstArchivablePtr> keptAlive; // so no address is reused while archiving
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    // The transparent hash and equal_to<> let find take a string_view without building a
    // std::string. Equal texts share one entry.
    std::unordered_map<std::string, std::uint64_t, TextHash, std::equal_to<>> stringUIDs;
    // Two colours share an entry only when every component has identical bits, so a red of 0.0 and
    // one of -0.0 are stored twice.
    std::map<std::array<std::uint64_t, 4>, std::uint64_t> colorUIDs; // by the components' bits
    std::map<std::vector<std::string>, std::uint64_t> classUIDs;
    // Data entries filled when the archive is finished, and their sources.
    struct LaterData {
        std::uint64_t uid;
        // make produces the real bytes and stamp the bytes archivedDataWithPictureStamps uses;
        // finish calls one of them per entry, chosen by stampsForLaterData.
        std::function<Result<Data>()> make;
        std::function<Data()> stamp;
    };
    std::vector<LaterData> laterData;
    bool stampsForLaterData = false; // archivedDataWithPictureStamps
    // Maps an identity to its reserved UID, so a source passed to encodeDataLater more than once
    // gets one entry; the first make and stamp given are the ones kept.
    std::unordered_map<const void*, std::uint64_t> laterDataUIDs;
    plist_t current = nullptr; // the dictionary of the object being encoded
    // The members of the dictionary an object is being written as, in the order their keys were
    // first set; nullptr while an object is written with keyed members into `current`.
    using Members = std::vector<std::pair<std::string, PlistPtr>>;
    Members* dictionaryMembers = nullptr;
    std::optional<Error> failure;

    // Entry 0 is the null entry, so UID 0 means nil: objectUID and valueUID return it for null
    // input.
    State() { entries.emplace_back(plist_new_string(kNullEntry)); }

    // Takes ownership of node (nullptr reserves a slot) and returns its index as the UID.
    std::uint64_t add(plist_t node) {
        entries.emplace_back(node);
        return entries.size() - 1;
    }

    std::uint64_t stringUID(std::string_view text) {
        if (auto found = stringUIDs.find(text); found != stringUIDs.end()) return found->second;
        std::string key(text);
        std::uint64_t uid = add(plist_new_string(key.c_str()));
        stringUIDs.emplace(std::move(key), uid);
        return uid;
    }

    // chain's first name becomes $classname and the whole chain becomes $classes, so chain must
    // not be empty. Equal chains share one description entry.
    std::uint64_t classUID(const std::vector<std::string>& chain) {
        if (auto found = classUIDs.find(chain); found != classUIDs.end()) return found->second;
        plist_t classes = plist_new_array();
        for (const std::string& name : chain)
            plist_array_append_item(classes, plist_new_string(name.c_str()));
        plist_t description = plist_new_dict();
        plist_dict_set_item(description, "$classname", plist_new_string(chain.front().c_str()));
        plist_dict_set_item(description, "$classes", classes);
        std::uint64_t uid = add(description);
        classUIDs.emplace(chain, uid);
        return uid;
    }

    // A dictionary entry of a built-in class, filled by `fill`.
    template <class Fill>
    std::uint64_t builtInObject(const char* className, const char* superclass, Fill fill) {
        // Reserved before filling, so the object's UID comes before any class description classUID
        // adds for it.
        std::uint64_t uid = add(nullptr);
        fillBuiltInObject(uid, className, superclass, fill);
        return uid;
    }

    // Fills a slot reserved earlier, which lets collections fill the UID knownObjectUID reserved.
    // The chain is className, then superclass when given, then NSObject: (kDateClass, nullptr)
    // gives kDateClass, NSObject.
    template <class Fill>
    void fillBuiltInObject(std::uint64_t uid, const char* className, const char* superclass, Fill fill) {
        plist_t dictionary = plist_new_dict();
        fill(dictionary);
        std::vector<std::string> chain{className};
        if (superclass) chain.emplace_back(superclass);
        chain.emplace_back("NSObject");
        plist_dict_set_item(dictionary, "$class", plist_new_uid(classUID(chain)));
        entries[uid].reset(dictionary);
    }

    // members and keys hold UIDs of existing entries. When keys are given, they pair with members
    // by position as NS.keys and NS.objects.
    std::uint64_t collection(const char* className, const std::vector<std::uint64_t>& members,
                             const std::vector<std::uint64_t>* keys = nullptr,
                             const char* superclass = nullptr) {
        std::uint64_t uid = add(nullptr);
        fillCollection(uid, className, superclass, members, keys);
        return uid;
    }

    void fillCollection(std::uint64_t uid, const char* className, const char* superclass,
                        const std::vector<std::uint64_t>& members, const std::vector<std::uint64_t>* keys) {
        fillBuiltInObject(uid, className, superclass, [&](plist_t dictionary) {
            if (keys) plist_dict_set_item(dictionary, "NS.keys", uidArray(*keys));
            plist_dict_set_item(dictionary, "NS.objects", uidArray(members));
        });
    }

    static plist_t uidArray(const std::vector<std::uint64_t>& uids) {
        plist_t array = plist_new_array();
        for (std::uint64_t uid : uids)
            plist_array_append_item(array, plist_new_uid(uid));
        return array;
    }

    // The UID of an object met before (refused when it is met inside itself), or nullopt after
    // reserving a new UID for it, taken by `reserved`.
    std::optional<std::uint64_t> knownObjectUID(const ConstArchivablePtr& object, std::uint64_t& reserved) {
        // An object seen before reuses its UID. If it is still being encoded, it contains itself,
        // and only the first such failure is kept. Example: A encodes B and B encodes A; the
        // second visit finds A in encoding, records the error and still returns A's UID, so
        // encoding goes on.
        if (auto found = objectUIDs.find(object.get()); found != objectUIDs.end()) {
            if (encoding.count(object.get()) && !failure)
                failure = platformError(22, "An object of class " + object->archiveClassName() +
                                                " contains itself");
            return found->second;
        }
        // For a new object, the UID is reserved and recorded before encode() runs, so references
        // to it from inside its own members resolve to this slot.
        reserved = add(nullptr);
        objectUIDs.emplace(object.get(), reserved);
        keptAlive.push_back(object);
        encoding.insert(object.get());
        return std::nullopt;
    }

    // Runs the object's encode() with its keys going into the dictionary `target`, or into
    // `members` when it is written as a dictionary of the keyed-archive layout.
    void encodeMembers(const Archivable& object, plist_t target, Members* members) {
        // Saves the outer target and restores it afterwards. An object encoded from inside
        // another's encode() writes into its own dictionary, and the outer object's later keys go
        // back into the outer one.
        plist_t outer = current;
        Members* outerMembers = dictionaryMembers;
        current = target;
        dictionaryMembers = members;
        KeyedArchiver archiver(*this);
        object.encode(archiver);
        current = outer;
        dictionaryMembers = outerMembers;
    }

    std::uint64_t objectUID(const ConstArchivablePtr& object) {
        // A null object is the null entry and gets no slot.
        if (!object) return 0;
        std::uint64_t uid = 0;
        if (auto known = knownObjectUID(object, uid)) return *known;

        PlistPtr dictionary(plist_new_dict());
        encodeMembers(*object, dictionary.get(), nullptr);

        // The chain always starts with archiveClassName(). For example, a chain {"Base",
        // "NSObject"} from an object named "Derived" becomes {"Derived", "Base", "NSObject"}, and
        // an empty chain becomes just the name.
        std::vector<std::string> chain = object->archiveClassChain();
        if (chain.empty() || chain.front() != object->archiveClassName())
            chain.insert(chain.begin(), object->archiveClassName());
        plist_dict_set_item(dictionary.get(), "$class", plist_new_uid(classUID(chain)));
        entries[uid] = std::move(dictionary);
        // Leaving encoding only now makes a later reference to this object a shared one, not a
        // cycle.
        encoding.erase(object.get());
        return uid;
    }

    // The object as a mutable dictionary: its keys are the keys its encode() writes, its members
    // references to what it writes under them. Numbers and booleans, written in place among an
    // object's keyed members, become entries of their own, as every member of a collection is a
    // reference; a $null member is left out, as a dictionary holds no nil.
    std::uint64_t dictionaryUID(const ConstArchivablePtr& object) {
        if (!object) return 0;
        std::uint64_t uid = 0;
        if (auto known = knownObjectUID(object, uid)) return *known;

        Members members;
        encodeMembers(*object, nullptr, &members);
        std::vector<std::uint64_t> keys, values;
        for (auto& [name, node] : members) {
            std::uint64_t value = 0;
            // A UID node is a reference to an existing entry and is used as it is. Any other node,
            // a number or boolean, is moved into an entry of its own.
            if (plist_get_node_type(node.get()) == PLIST_UID)
                plist_get_uid_val(node.get(), &value);
            else
                value = add(node.release());
            if (value == 0) continue;
            keys.push_back(stringUID(name));
            values.push_back(value);
        }
        // Fills the slot knownObjectUID reserved, which is lower than the UIDs of the entries
        // added while encoding the object.
        fillCollection(uid, kMutableDictionaryClass, kDictionaryClass, values, &keys);
        encoding.erase(object.get());
        return uid;
    }

    std::uint64_t objectsUID(const char* className, const std::vector<ConstArchivablePtr>& objects) {
        std::vector<std::uint64_t> members;
        members.reserve(objects.size());
        for (const auto& object : objects)
            members.push_back(objectUID(object));
        return collection(className, members);
    }

    std::uint64_t dateUID(Date date) {
        return builtInObject(kDateClass, nullptr, [&](plist_t dictionary) {
            plist_dict_set_item(dictionary, "NS.time", plist_new_real(date.timeIntervalSinceReferenceDate()));
        });
    }

    // Plain values: an entry of their own, referenced by UID (numbers included, as inside
    // collections every member is a reference).
    std::uint64_t valueUID(const Value& value) {
        switch (value.kind()) {
        // Null gives 0, so a null inside an array or dictionary becomes a $null member rather than
        // being dropped.
        case Value::Kind::Null:
            return 0;
        case Value::Kind::String:
            return stringUID(*value.string());
        case Value::Kind::Date:
            return dateUID(*value.date());
        case Value::Kind::Array: {
            std::vector<std::uint64_t> members;
            for (const Value& member : *value.array())
                members.push_back(valueUID(member));
            return collection(kArrayClass, members);
        }
        case Value::Kind::Dictionary: {
            std::vector<std::uint64_t> keys, members;
            for (const auto& [key, member] : *value.dictionary()) {
                keys.push_back(stringUID(key));
                members.push_back(valueUID(member));
            }
            return collection(kDictionaryClass, members, &keys);
        }
        // Boolean, Integer, Real and Data become entries of their own through scalar.
        default:
            return add(scalar(value));
        }
    }

    static plist_t scalar(const Value& value) {
        switch (value.kind()) {
        case Value::Kind::Boolean:
            return plist_new_bool(*value.boolean());
        case Value::Kind::Integer:
            return plist_new_uint(static_cast<std::uint64_t>(*value.integer()));
        case Value::Kind::Real:
            return plist_new_real(*value.real());
        case Value::Kind::Data: {
            const Data& data = *value.data();
            return plist_new_data(reinterpret_cast<const char*>(data.data()), data.size());
        }
        default:
            return nullptr;
        }
    }

    void set(std::string_view key, plist_t node) {
        // While an object is written as a dictionary, a repeated key replaces the earlier node,
        // which is freed, and the key keeps its first position.
        if (dictionaryMembers) {
            PlistPtr kept(node);
            for (auto& [name, member] : *dictionaryMembers)
                if (name == key) {
                    member = std::move(kept);
                    return;
                }
            dictionaryMembers->emplace_back(std::string(key), std::move(kept));
            return;
        }
        // With no dictionary open, the key is dropped and the node is freed so it does not leak.
        if (!current) {
            plist_free(node);
            return;
        }
        plist_dict_set_item(current, escapedKey(key).c_str(), node);
    }

    // Drops every reference to the archived objects; what is left is plain values and pictures.
    void release() {
        // Called by prepare after encoding. finish needs none of these, and clearing keptAlive
        // lets the archived objects be freed while the Prepared waits.
        objectUIDs.clear();
        encoding.clear();
        keptAlive.clear();
    }

    Result<Data> finish(std::uint64_t rootUID) {
        // A recorded failure wins over everything built, and no deferred data is made in that
        // case.
        if (failure) return *failure;
        for (LaterData& later : laterData) {
            // Deferred data is produced only now, in the order it was first encoded; one failed
            // make fails the whole archive.
            auto made = stampsForLaterData ? Result<Data>(later.stamp()) : later.make();
            if (!made) return made.error();
            entries[later.uid].reset(
                plist_new_data(reinterpret_cast<const char*>(made->data()), made->size()));
            // Clearing the functions frees whatever they captured as soon as each entry is made.
            later.make = nullptr;
            later.stamp = nullptr;
        }
        plist_t objects = plist_new_array();
        // Each entry's ownership passes to the array, leaving the table without nodes.
        // Prepared::finish moves the State out, so this runs once.
        for (PlistPtr& entry : entries)
            plist_array_append_item(objects, entry.release());
        PlistPtr top(plist_new_dict());
        plist_t topKeys = plist_new_dict();
        plist_dict_set_item(topKeys, "root", plist_new_uid(rootUID));
        plist_dict_set_item(top.get(), "$version", plist_new_uint(kArchiveVersion));
        plist_dict_set_item(top.get(), "$archiver", plist_new_string(kArchiverName));
        plist_dict_set_item(top.get(), "$top", topKeys);
        plist_dict_set_item(top.get(), "$objects", objects);
        char* bytes = nullptr;
        std::uint32_t length = 0;
        plist_to_bin(top.get(), &bytes, &length);
        top.reset(); // before the copy below, so the archive is never held three times
        // A null bytes pointer after plist_to_bin is treated as failure.
        if (!bytes) return platformError(23, "The archive could not be written");
        Data data(reinterpret_cast<std::uint8_t*>(bytes), reinterpret_cast<std::uint8_t*>(bytes) + length);
        plist_to_bin_free(bytes);
        return data;
    }
};

KeyedArchiver::KeyedArchiver(State& state)
    : m_state(state) {}
KeyedArchiver::~KeyedArchiver() = default;

Result<Data> KeyedArchiver::archivedData(const ConstArchivablePtr& root) {
    // Each call builds a fresh State, so UIDs and reuse maps never carry over between archives.
    State state;
    std::uint64_t uid = state.objectUID(root);
    return state.finish(uid);
}

Result<Data> KeyedArchiver::archivedDataWithPictureStamps(const ConstArchivablePtr& root) {
    State state;
    // Same as archivedData, except that each deferred data entry is filled by its stamp instead of
    // make, and a stamp cannot fail.
    state.stampsForLaterData = true;
    std::uint64_t uid = state.objectUID(root);
    return state.finish(uid);
}

Result<KeyedArchiver::Prepared> KeyedArchiver::prepare(const ConstArchivablePtr& root) {
    auto state = std::make_unique<State>();
    std::uint64_t uid = state->objectUID(root);
    // A cycle fails here rather than at finish, before the objects are released.
    if (state->failure) return *state->failure;
    state->release();
    return Prepared(std::move(state), uid);
}

KeyedArchiver::Prepared::Prepared(std::unique_ptr<State> state, std::uint64_t rootUID)
    : m_state(std::move(state))
    , m_rootUID(rootUID) {}
KeyedArchiver::Prepared::Prepared(Prepared&&) noexcept = default;
KeyedArchiver::Prepared& KeyedArchiver::Prepared::operator=(Prepared&&) noexcept = default;
KeyedArchiver::Prepared::~Prepared() = default;

Result<Data> KeyedArchiver::Prepared::finish() && {
    if (!m_state) return platformError(23, "The archive was finished already");
    // Moving the State out makes a second finish return the "finished already" Error instead of
    // reading a consumed table.
    auto state = std::move(m_state);
    return state->finish(m_rootUID);
}

Result<Data> KeyedArchiver::archivedData(const std::vector<ConstArchivablePtr>& rootArray) {
    State state;
    // The root is an array entry of object UIDs, with null objects as 0.
    std::uint64_t uid = state.objectsUID(kArrayClass, rootArray);
    return state.finish(uid);
}

Result<Data> KeyedArchiver::archivedDataWithValue(const Value& root) {
    State state;
    std::uint64_t uid = state.valueUID(root);
    return state.finish(uid);
}

void KeyedArchiver::encodeObject(const ConstArchivablePtr& object, std::string_view key) {
    m_state.set(key, plist_new_uid(m_state.objectUID(object)));
}

void KeyedArchiver::encodeString(std::string_view string, std::string_view key) {
    m_state.set(key, plist_new_uid(m_state.stringUID(string)));
}

void KeyedArchiver::encodeData(const Data& data, std::string_view key) {
    m_state.set(key, plist_new_uid(m_state.add(
                         plist_new_data(reinterpret_cast<const char*>(data.data()), data.size()))));
}

void KeyedArchiver::encodeDataLater(const void* identity, std::function<Result<Data>()> make,
                                    std::function<Data()> stamp, std::string_view key) {
    // The first call for an identity reserves a null slot that finish fills. Later calls only
    // reference it, and their make and stamp are dropped.
    auto found = m_state.laterDataUIDs.find(identity);
    if (found == m_state.laterDataUIDs.end()) {
        std::uint64_t uid = m_state.add(nullptr);
        m_state.laterData.push_back({uid, std::move(make), std::move(stamp)});
        found = m_state.laterDataUIDs.emplace(identity, uid).first;
    }
    m_state.set(key, plist_new_uid(found->second));
}

void KeyedArchiver::encodeBool(bool value, std::string_view key) {
    // Booleans and numbers are written in place as the key's value, not as entries; dictionaryUID
    // turns them into entries when an object is written as a dictionary.
    m_state.set(key, plist_new_bool(value));
}

void KeyedArchiver::encodeInt32(std::int32_t value, std::string_view key) {
    // Widened, so a 32-bit value is stored exactly like a 64-bit one.
    encodeInt64(value, key);
}

void KeyedArchiver::encodeInt64(std::int64_t value, std::string_view key) {
    m_state.set(key, plist_new_uint(static_cast<std::uint64_t>(value)));
}

void KeyedArchiver::encodeFloat(float value, std::string_view key) {
    m_state.set(key, plist_new_real(static_cast<double>(value)));
}

void KeyedArchiver::encodeDouble(double value, std::string_view key) {
    m_state.set(key, plist_new_real(value));
}

void KeyedArchiver::encodePoint(ArchivePoint point, std::string_view key) {
    // Geometry is stored as a string entry, so equal points, sizes, vectors and rects share one
    // entry through stringUID.
    encodeString(pairString(point.x, point.y), key);
}

void KeyedArchiver::encodeSize(ArchiveSize size, std::string_view key) {
    encodeString(pairString(size.width, size.height), key);
}

void KeyedArchiver::encodeRect(ArchiveRect rect, std::string_view key) {
    encodeString(rectString(rect), key);
}

void KeyedArchiver::encodeVector2(ArchiveVector2 vector, std::string_view key) {
    encodeString(pairString(vector.dx, vector.dy), key);
}

void KeyedArchiver::encodeVector4(ArchiveVector4 vector, std::string_view key) {
    // Unlike colours, each vector gets a new entry even when an equal one was written before.
    std::uint64_t uid = m_state.builtInObject(kVectorClass, nullptr, [&](plist_t dictionary) {
        plist_dict_set_item(dictionary, "CIVectorCount", plist_new_uint(4));
        plist_dict_set_item(dictionary, "X", plist_new_real(vector.x));
        plist_dict_set_item(dictionary, "Y", plist_new_real(vector.y));
        plist_dict_set_item(dictionary, "Z", plist_new_real(vector.z));
        plist_dict_set_item(dictionary, "W", plist_new_real(vector.w));
    });
    m_state.set(key, plist_new_uid(uid));
}

namespace {

// Declared ahead because encodeColor uses it before its definition below.
std::uint64_t colorUID(KeyedArchiver::State& state, const ArchiveColor& color);

} // namespace

void KeyedArchiver::encodeColor(ArchiveColor color, std::string_view key) {
    m_state.set(key, plist_new_uid(colorUID(m_state, color)));
}

void KeyedArchiver::encodeValue(const Value& value, std::string_view key) {
    switch (value.kind()) {
    case Value::Kind::Null:
        // A null value sets no key at all, unlike encodeObject with nullptr, which writes a
        // reference to the null entry.
        return;
    case Value::Kind::Boolean:
    case Value::Kind::Integer:
    case Value::Kind::Real:
        // Scalars go in place, as encodeBool, encodeInt64 and encodeDouble do; everything else
        // becomes an entry referenced by UID.
        m_state.set(key, State::scalar(value));
        return;
    default:
        m_state.set(key, plist_new_uid(m_state.valueUID(value)));
        return;
    }
}

void KeyedArchiver::encodeArray(const std::vector<ConstArchivablePtr>& objects, std::string_view key) {
    m_state.set(key, plist_new_uid(m_state.objectsUID(kArrayClass, objects)));
}

void KeyedArchiver::encodeSet(const std::vector<ConstArchivablePtr>& objects, std::string_view key) {
    // Written like encodeArray but with the set class. Members keep the given order, and
    // duplicates are not removed here.
    m_state.set(key, plist_new_uid(m_state.objectsUID(kSetClass, objects)));
}

void KeyedArchiver::encodeDictionary(const std::map<std::string, ConstArchivablePtr>& objects,
                                     std::string_view key) {
    std::vector<std::uint64_t> keys, members;
    // std::map iterates in sorted key order, so NS.keys comes out sorted; a null object becomes a
    // $null member.
    for (const auto& [name, object] : objects) {
        keys.push_back(m_state.stringUID(name));
        members.push_back(m_state.objectUID(object));
    }
    m_state.set(key, plist_new_uid(m_state.collection(kDictionaryClass, members, &keys)));
}

void KeyedArchiver::encodeArrayOfDictionaries(const std::vector<ConstArchivablePtr>& objects,
                                              std::string_view key) {
    std::vector<std::uint64_t> members;
    members.reserve(objects.size());
    // Each object goes through dictionaryUID, so it becomes a mutable dictionary of its keys, not
    // an object of its own class; an object met again reuses its UID.
    for (const auto& object : objects)
        members.push_back(m_state.dictionaryUID(object));
    m_state.set(key, plist_new_uid(m_state.collection(kMutableArrayClass, members, nullptr, kArrayClass)));
}

void KeyedArchiver::encodePoints(const std::vector<ArchivePoint>& points, std::string_view key) {
    // Stored as an array of strings through valueUID, so repeated points share string entries.
    Value::Array strings;
    for (const ArchivePoint& point : points)
        strings.emplace_back(pairString(point.x, point.y));
    encodeValue(Value(std::move(strings)), key);
}

void KeyedArchiver::encodeColors(const std::vector<ArchiveColor>& colors, std::string_view key) {
    std::vector<std::uint64_t> members;
    for (const ArchiveColor& color : colors)
        members.push_back(colorUID(m_state, color));
    m_state.set(key, plist_new_uid(m_state.collection(kArrayClass, members)));
}

namespace {

// One entry per distinct colour, so a list that repeats a colour stays as small as it was read.
std::uint64_t colorUID(KeyedArchiver::State& state, const ArchiveColor& color) {
    // Looks up the bits of the four components. A hit reuses the entry; a miss builds the colour
    // dictionary with a component count of 4 and records it.
    const std::array<std::uint64_t, 4> components{
        std::bit_cast<std::uint64_t>(color.red), std::bit_cast<std::uint64_t>(color.green),
        std::bit_cast<std::uint64_t>(color.blue), std::bit_cast<std::uint64_t>(color.alpha)};
    if (auto found = state.colorUIDs.find(components); found != state.colorUIDs.end()) return found->second;
    std::uint64_t uid = state.builtInObject(kColorClass, nullptr, [&](plist_t dictionary) {
        plist_dict_set_item(dictionary, "UIColorComponentCount", plist_new_uint(4));
        plist_dict_set_item(dictionary, "UIRed", plist_new_real(color.red));
        plist_dict_set_item(dictionary, "UIGreen", plist_new_real(color.green));
        plist_dict_set_item(dictionary, "UIBlue", plist_new_real(color.blue));
        plist_dict_set_item(dictionary, "UIAlpha", plist_new_real(color.alpha));
    });
    state.colorUIDs.emplace(components, uid);
    return uid;
}

} // namespace

} // namespace core
