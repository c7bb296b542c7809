#include "platform/core/KeyedUnarchiver.h"

#include "platform/core/ArchiveFormat.h"
#include "platform/core/PlistHandle.h"
#include "platform/core/PropertyList.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>
#include <unordered_map>
#include <unordered_set>

namespace core {

using namespace detail;

namespace {

Error damagedArchive(std::string what, int code = KeyedUnarchiver::kErrorDamaged) {
    return platformError(code, "Damaged archive: " + std::move(what));
}

bool isClass(std::string_view name, std::initializer_list<const char*> names) {
    for (const char* candidate : names)
        if (name == candidate) return true;
    return false;
}

// Classes the unarchiver reads itself; met where an object was expected, they read as absent.
bool isBuiltInClass(std::string_view name) {
    return isClass(name, {kArrayClass, kMutableArrayClass, kSetClass, kMutableSetClass, kDictionaryClass,
                          kMutableDictionaryClass, kDateClass, kColorClass, kVectorClass});
}

// The part of a load's default budget that does not grow with the archive's size.
constexpr std::uint64_t kBudgetAllowance = std::uint64_t(KeyedUnarchiver::kBudgetAllowance);
constexpr std::uint64_t kEntryBytes = KeyedUnarchiver::kEntryBytes;

} // namespace

struct KeyedUnarchiver::State {
    // What decoding an object took from the budget, itself and everything it holds included.
    struct Cost {
        std::uint64_t entries = 0;
        std::uint64_t bytes = 0;
    };
    struct Decoded {
        ArchivablePtr object;
        Cost cost;
    };

    PlistPtr root;
    std::vector<plist_t> entries; // $objects, by UID
    std::unordered_map<std::uint64_t, Decoded> decoded;
    std::unordered_set<std::uint64_t> decoding;
    // What decoders made from shared data entries (pictures), by entry and kind.
    std::map<std::pair<std::uint64_t, std::string>, std::shared_ptr<void>> madeFromData;
    plist_t current = nullptr; // the dictionary of the object being decoded
    int depth = 0;
    // Plain values are copied out on every read; these bound what a hostile archive can make
    // them unfold into: entries made, and bytes of strings, data, colours, entries and decoded
    // pictures.
    KeyedUnarchiver::Limits limits;
    std::uint64_t entryBudget = 0;
    std::uint64_t byteBudget = 0;
    std::optional<Error> failure;

    void fail(std::string what, int code = KeyedUnarchiver::kErrorDamaged) {
        if (!failure) failure = damagedArchive(std::move(what), code);
    }

    bool spend(std::uint64_t bytes, std::uint64_t entries) {
        if (entries > entryBudget || bytes > byteBudget) {
            fail("unfolds beyond the size limit", KeyedUnarchiver::kErrorPastLimits);
            return false;
        }
        entryBudget -= entries;
        byteBudget -= bytes;
        return true;
    }

    // One object or plain value made, with `bytes` of its own.
    bool spendEntry(std::uint64_t bytes = 0) { return spend(kEntryBytes + bytes, 1); }

    // The entry a UID names; nullptr for $null and, with a failure recorded, for a bad UID.
    plist_t entry(plist_t uidNode) {
        std::uint64_t uid = 0;
        plist_get_uid_val(uidNode, &uid);
        if (uid >= entries.size()) {
            fail("reference out of range");
            return nullptr;
        }
        return uid == 0 ? nullptr : entries[uid];
    }

    plist_t member(std::string_view key) const {
        if (!current || failure) return nullptr;
        return plist_dict_get_item(current, escapedKey(key).c_str());
    }

    // The member itself, or the entry it references.
    plist_t resolved(std::string_view key) {
        plist_t node = member(key);
        if (node && plist_get_node_type(node) == PLIST_UID) return entry(node);
        return node;
    }

    // "$classname" of an object entry; empty when the entry is not an object.
    std::string className(plist_t node) {
        if (!node || plist_get_node_type(node) != PLIST_DICT) return {};
        plist_t classNode = plist_dict_get_item(node, "$class");
        if (!classNode || plist_get_node_type(classNode) != PLIST_UID) return {};
        plist_t description = entry(classNode);
        if (!description || plist_get_node_type(description) != PLIST_DICT) return {};
        return string(plist_dict_get_item(description, "$classname")).value_or(std::string());
    }

    // What was made before from the entry a reference names: the object, or nullptr for $null, a
    // bad reference or an object met inside itself; nullopt when it is still to be made from
    // `node`, the entry of `uid`.
    std::optional<ArchivablePtr> madeBefore(plist_t uidNode, plist_t& node, std::uint64_t& uid) {
        node = entry(uidNode);
        if (!node) return nullptr;
        plist_get_uid_val(uidNode, &uid);
        // Every further reference costs what the first one cost: whoever reads the archive builds
        // something of the object for each place that holds it (an element per text item, a view per
        // line), so a small file of many references to one object must not pass for small.
        if (auto found = decoded.find(uid); found != decoded.end()) {
            const Cost& cost = found->second.cost;
            return spend(cost.bytes, cost.entries) ? found->second.object : nullptr;
        }
        if (decoding.count(uid)) {
            fail("an object contains itself");
            return nullptr;
        }
        return std::nullopt;
    }

    ArchivablePtr object(plist_t uidNode) {
        plist_t node = nullptr;
        std::uint64_t uid = 0;
        if (auto made = madeBefore(uidNode, node, uid)) return *made;
        const std::string name = className(node);
        ArchivablePtr made = ArchiveRegistry::make(name);
        if (!made) {
            // Reading such an object as nothing would lose it for good at the next save.
            if (!name.empty() && !isBuiltInClass(name))
                fail("it holds an object of the class \"" + name + "\", which this program does not know");
            return nullptr;
        }
        const Cost before{entryBudget, byteBudget};
        if (!spendEntry()) return nullptr;
        return decodeMembers(uid, std::move(made), node, before);
    }

    // Runs the decode() of `made`, the object of entry `uid`, on the keyed members `members`; what
    // it cost since the budget stood at `before` is kept with it.
    ArchivablePtr decodeMembers(std::uint64_t uid, ArchivablePtr made, plist_t members, const Cost& before) {
        if (depth >= PropertyList::kMaximumDepth) {
            fail("objects nested too deeply");
            return nullptr;
        }
        decoding.insert(uid);
        plist_t outer = current;
        current = members;
        ++depth;
        KeyedUnarchiver unarchiver(*this);
        made->decode(unarchiver);
        --depth;
        current = outer;
        decoding.erase(uid);
        if (failure) return nullptr;
        decoded.emplace(uid, Decoded{made, {before.entries - entryBudget, before.bytes - byteBudget}});
        return made;
    }

    bool isDictionary(plist_t node) {
        return isClass(className(node), {kDictionaryClass, kMutableDictionaryClass});
    }

    // A dictionary entry read as an object made by `make`: each of its string keys stands for a
    // keyed member of the object. Members are references; those to numbers and booleans are
    // followed, since an object holds those in place. nullptr when the entry is not a dictionary
    // whose keys and members pair up. Each member is charged to the budget, and a dictionary
    // several references share is read once.
    ArchivablePtr dictionaryObject(plist_t uidNode, const ArchiveRegistry::Factory& make) {
        plist_t node = nullptr;
        std::uint64_t uid = 0;
        if (auto made = madeBefore(uidNode, node, uid)) return *made;
        auto values = collectionMembers(node, {kDictionaryClass, kMutableDictionaryClass}, "NS.objects");
        if (!values) return nullptr;
        const std::vector<plist_t> keys = arrayItems(plist_dict_get_item(node, "NS.keys"));
        const Cost before{entryBudget, byteBudget};
        if (keys.size() != values->size() || !spendEntry()) return nullptr;
        PlistPtr members(plist_new_dict());
        for (std::size_t i = 0; i < keys.size() && !failure; ++i) {
            if (plist_get_node_type(keys[i]) != PLIST_UID) continue;
            auto name = copiedString(entry(keys[i]));
            if (!name) continue;
            plist_t value = (*values)[i];
            plist_t target = plist_get_node_type(value) == PLIST_UID ? entry(value) : nullptr;
            const plist_type type = target ? plist_get_node_type(target) : PLIST_NONE;
            const bool inPlace = type == PLIST_BOOLEAN || type == PLIST_UINT || type == PLIST_REAL;
            plist_dict_set_item(members.get(), escapedKey(*name).c_str(),
                                plist_copy(inPlace ? target : value));
        }
        if (failure) return nullptr;
        return decodeMembers(uid, make(), members.get(), before);
    }

    // NS.objects (and NS.keys) of a collection entry of one of the given classes.
    std::optional<std::vector<plist_t>>
    collectionMembers(plist_t node, std::initializer_list<const char*> classes, const char* key) {
        if (!isClass(className(node), classes)) return std::nullopt;
        plist_t members = plist_dict_get_item(node, key);
        if (!members || plist_get_node_type(members) != PLIST_ARRAY) return std::nullopt;
        if (const std::size_t count = plist_array_get_size(members); count > limits.collectionMembers) {
            fail("it holds a list of " + std::to_string(count) + " members, and one there holds at most " +
                     std::to_string(limits.collectionMembers),
                 KeyedUnarchiver::kErrorPastLimits);
            return std::nullopt;
        }
        return arrayItems(members);
    }

    // The object a reference names, a dictionary read as an object `readDictionaryAs` makes when it
    // is given; nullptr for $null. With `isPart`, anything else than an object it takes fails the
    // load, naming the part's key; without, it reads as nullptr.
    ArchivablePtr referenced(plist_t reference, std::string_view key,
                             const KeyedUnarchiver::PartCheck* isPart,
                             const ArchiveRegistry::Factory* readDictionaryAs) {
        if (plist_get_node_type(reference) != PLIST_UID) {
            if (isPart) refusePart(key, described(reference), ", which does not belong there");
            return nullptr;
        }
        plist_t node = entry(reference);
        if (!node) return nullptr; // $null, or a reference out of range, which failed
        ArchivablePtr made = readDictionaryAs && isDictionary(node)
                                 ? dictionaryObject(reference, *readDictionaryAs)
                                 : object(reference);
        if (!isPart || failure || (made && (*isPart)(*made))) return made;
        refusePart(key,
                   made ? "an object of the class \"" + made->archiveClassName() + "\"" : described(node),
                   ", which does not belong there");
        return nullptr;
    }

    // The objects of the collection at key; with `readDictionaryAs`, dictionaries among them are
    // read as objects it makes. With `isPart`, the key must hold such a collection of parts, or
    // nothing (absent or $null): anything else fails the load (referenced()).
    std::vector<ArchivablePtr> objectsAt(std::string_view key, std::initializer_list<const char*> classes,
                                         const ArchiveRegistry::Factory* readDictionaryAs = nullptr,
                                         const KeyedUnarchiver::PartCheck* isPart = nullptr) {
        std::vector<ArchivablePtr> result;
        plist_t node = resolved(key);
        auto members = collectionMembers(node, classes, "NS.objects");
        if (!members) {
            if (isPart && node && !failure) refusePart(key, described(node), " where a list belongs");
            return result;
        }
        for (plist_t reference : *members) {
            if (failure) break;
            if (auto member = referenced(reference, key, isPart, readDictionaryAs))
                result.push_back(std::move(member));
        }
        if (failure) result.clear();
        return result;
    }

    // What an entry, or a member held in place, is: for the reason a part is refused.
    std::string described(plist_t node) {
        switch (node ? plist_get_node_type(node) : PLIST_NONE) {
        case PLIST_DICT: {
            const std::string name = className(node);
            return name.empty() ? "an object whose class cannot be read"
                                : "an object of the class \"" + name + "\"";
        }
        case PLIST_STRING:
            return "a string";
        case PLIST_DATA:
            return "data";
        case PLIST_BOOLEAN:
            return "a boolean";
        case PLIST_UINT:
        case PLIST_REAL:
            return "a number";
        default:
            return "a value of another kind";
        }
    }

    void refusePart(std::string_view key, const std::string& what, const char* where) {
        fail("\"" + std::string(key) + "\" holds " + what + where);
    }

    std::optional<double> real(plist_t node) const {
        if (!node) return std::nullopt;
        double value = 0;
        if (plist_get_node_type(node) == PLIST_REAL) {
            plist_get_real_val(node, &value);
        } else if (plist_get_node_type(node) == PLIST_UINT) {
            std::uint64_t bits = 0;
            plist_get_uint_val(node, &bits);
            value = double(static_cast<std::int64_t>(bits));
        } else {
            return std::nullopt;
        }
        if (!std::isfinite(value)) return std::nullopt;
        return value;
    }

    std::optional<std::int64_t> integer(plist_t node) const {
        if (!node || plist_get_node_type(node) != PLIST_UINT) return std::nullopt;
        std::uint64_t bits = 0;
        plist_get_uint_val(node, &bits);
        return static_cast<std::int64_t>(bits);
    }

    std::optional<std::string> string(plist_t node) const {
        if (!node || plist_get_node_type(node) != PLIST_STRING) return std::nullopt;
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return text ? std::string(text, length) : std::string();
    }

    // A string handed to a decoder, within the budget.
    std::optional<std::string> copiedString(plist_t node) {
        auto text = string(node);
        if (!text) return std::nullopt;
        if (text->size() > limits.stringBytes) {
            fail("it holds a string of " + std::to_string(text->size()) +
                     " bytes, and one there holds at most " + std::to_string(limits.stringBytes),
                 KeyedUnarchiver::kErrorPastLimits);
            return std::nullopt;
        }
        if (!spendEntry(text->size())) return std::nullopt;
        return text;
    }

    // The bytes of a data entry where they lie, without a copy.
    static std::optional<std::span<const std::uint8_t>> bytes(plist_t node) {
        if (!node || plist_get_node_type(node) != PLIST_DATA) return std::nullopt;
        std::uint64_t length = 0;
        const char* start = plist_get_data_ptr(node, &length);
        if (!start) return std::span<const std::uint8_t>();
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(start), length);
    }

    // The bytes of a data entry, copied once, within the budget.
    std::optional<Data> data(plist_t node) {
        auto found = bytes(node);
        if (!found || !spendEntry(found->size())) return std::nullopt;
        return Data(found->begin(), found->end());
    }

    std::optional<double> realMember(plist_t dictionary, const char* key) const {
        return real(plist_dict_get_item(dictionary, key));
    }

    std::optional<ArchiveColor> color(plist_t node) {
        if (className(node) != kColorClass) return std::nullopt;
        ArchiveColor color;
        color.red = realMember(node, "UIRed").value_or(0);
        color.green = realMember(node, "UIGreen").value_or(0);
        color.blue = realMember(node, "UIBlue").value_or(0);
        color.alpha = realMember(node, "UIAlpha").value_or(0);
        return color;
    }

    // Plain values; `node` is a member or an entry (members that are UIDs are followed).
    Value value(plist_t node, int level) {
        if (!node || failure) return Value();
        if (level > PropertyList::kMaximumDepth) {
            fail("values nested too deeply");
            return Value();
        }
        switch (plist_get_node_type(node)) {
        case PLIST_UID: {
            std::uint64_t uid = 0;
            plist_get_uid_val(node, &uid);
            if (decoding.count(uid)) {
                fail("a value contains itself");
                return Value();
            }
            plist_t target = entry(node);
            decoding.insert(uid);
            Value result = value(target, level + 1);
            decoding.erase(uid);
            return result;
        }
        case PLIST_BOOLEAN: {
            std::uint8_t flag = 0;
            plist_get_bool_val(node, &flag);
            return spendEntry() ? Value(flag != 0) : Value();
        }
        case PLIST_UINT:
            return spendEntry() ? Value(*integer(node)) : Value();
        case PLIST_REAL: {
            auto number = real(node);
            return number && spendEntry() ? Value(*number) : Value();
        }
        case PLIST_STRING: {
            auto text = copiedString(node);
            return text ? Value(std::move(*text)) : Value();
        }
        case PLIST_DATA: {
            auto bytes = data(node);
            return bytes ? Value(std::move(*bytes)) : Value();
        }
        case PLIST_DICT:
            return objectValue(node, level);
        default:
            return Value();
        }
    }

    Value objectValue(plist_t node, int level) {
        std::string name = className(node);
        if (name == kDateClass) {
            auto time = realMember(node, "NS.time");
            return time ? Value(Date::fromReferenceDate(*time)) : Value();
        }
        auto members = collectionMembers(node,
                                         {kArrayClass, kMutableArrayClass, kSetClass, kMutableSetClass,
                                          kDictionaryClass, kMutableDictionaryClass},
                                         "NS.objects");
        if (!members || !spendEntry()) return Value();
        const std::size_t size = members->size();
        if (name == kDictionaryClass || name == kMutableDictionaryClass) {
            std::vector<plist_t> keys = arrayItems(plist_dict_get_item(node, "NS.keys"));
            if (keys.size() != size) return Value();
            Value::Dictionary dictionary;
            for (std::size_t i = 0; i < size && !failure; ++i) {
                Value key = value(keys[i], level + 1);
                if (!key.string()) continue;
                Value member = value((*members)[i], level + 1);
                if (!member.isNull()) dictionary.insert_or_assign(*key.string(), std::move(member));
            }
            return failure ? Value() : Value(std::move(dictionary));
        }
        Value::Array array;
        for (std::size_t i = 0; i < size && !failure; ++i)
            array.push_back(value((*members)[i], level + 1));
        return failure ? Value() : Value(std::move(array));
    }

    Result<plist_t> open(const Data& data) {
        if (data.size() > KeyedUnarchiver::kMaximumArchiveSize) return damagedArchive("too large");
        if (auto check = PropertyList::checkBinary(data, limits.collectionMembers, limits.stringBytes);
            !check) {
            if (check.error().code != PropertyList::kErrorPastLimits) return check.error();
            // Refused before it is parsed, as the load would refuse it.
            const std::string what = check.error().description;
            return damagedArchive(what.substr(what.find(": ") + 2), KeyedUnarchiver::kErrorPastLimits);
        }
        plist_t parsed = nullptr;
        plist_from_bin(reinterpret_cast<const char*>(data.data()), std::uint32_t(data.size()), &parsed);
        if (!parsed) return damagedArchive("cannot be parsed");
        root.reset(parsed);
        byteBudget = limits.bytes ? limits.bytes : 4 * std::uint64_t(data.size()) + kBudgetAllowance;
        entryBudget = limits.entries;
        if (plist_get_node_type(parsed) != PLIST_DICT) return damagedArchive("not a keyed archive");
        if (string(plist_dict_get_item(parsed, "$archiver")) != std::string(kArchiverName))
            return damagedArchive("not a keyed archive");
        if (!integer(plist_dict_get_item(parsed, "$version"))) return damagedArchive("no version");
        entries = arrayItems(plist_dict_get_item(parsed, "$objects"));
        if (entries.empty()) return damagedArchive("no objects");
        plist_t top = plist_dict_get_item(parsed, "$top");
        plist_t rootUID =
            top && plist_get_node_type(top) == PLIST_DICT ? plist_dict_get_item(top, "root") : nullptr;
        if (!rootUID || plist_get_node_type(rootUID) != PLIST_UID) return damagedArchive("no root object");
        return rootUID;
    }
};

KeyedUnarchiver::KeyedUnarchiver(State& state)
    : m_state(state) {}
KeyedUnarchiver::~KeyedUnarchiver() = default;

Error KeyedUnarchiver::wrongRootError() {
    return damagedArchive("the root object is of another class");
}

bool KeyedUnarchiver::leavesPicturesOut() const {
    return m_state.limits.leavePicturesOut;
}

Result<ArchivablePtr> KeyedUnarchiver::unarchiveObject(const Data& data) {
    return unarchiveObject(data, Limits{});
}

Result<ArchivablePtr> KeyedUnarchiver::unarchiveObject(const Data& data, const Limits& limits) {
    State state;
    state.limits = limits;
    return unarchiveObject(state, data);
}

Result<ArchivablePtr> KeyedUnarchiver::unarchiveObject(State& state, const Data& data) {
    auto rootUID = state.open(data);
    if (!rootUID) return rootUID.error();
    plist_t node = state.entry(*rootUID);
    ArchivablePtr root = state.object(*rootUID);
    if (state.failure) return *state.failure;
    if (node && !root) return damagedArchive("the root is not an object");
    return root;
}

Result<std::vector<ArchivablePtr>> KeyedUnarchiver::unarchiveArray(const Data& data) {
    State state;
    auto rootUID = state.open(data);
    if (!rootUID) return rootUID.error();
    plist_t node = state.entry(*rootUID);
    auto members = state.collectionMembers(node, {kArrayClass, kMutableArrayClass}, "NS.objects");
    if (state.failure) return *state.failure;
    if (!members) return wrongRootError();
    std::vector<ArchivablePtr> result;
    for (plist_t uidNode : *members) {
        if (state.failure) break;
        if (plist_get_node_type(uidNode) != PLIST_UID) continue;
        if (auto member = state.object(uidNode)) result.push_back(std::move(member));
    }
    if (state.failure) return *state.failure;
    return result;
}

Result<Value> KeyedUnarchiver::unarchiveValue(const Data& data) {
    State state;
    auto rootUID = state.open(data);
    if (!rootUID) return rootUID.error();
    Value root = state.value(*rootUID, 0);
    if (state.failure) return *state.failure;
    return root;
}

bool KeyedUnarchiver::containsKey(std::string_view key) const {
    return m_state.member(key) != nullptr;
}

ArchivablePtr KeyedUnarchiver::decodeObject(std::string_view key) {
    plist_t node = m_state.member(key);
    if (!node || plist_get_node_type(node) != PLIST_UID) return nullptr;
    return m_state.object(node);
}

ArchivablePtr KeyedUnarchiver::decodePart(std::string_view key, const PartCheck& isPart) {
    plist_t node = m_state.member(key);
    return node ? m_state.referenced(node, key, &isPart, nullptr) : nullptr;
}

std::vector<ArchivablePtr> KeyedUnarchiver::decodeParts(std::string_view key, const PartCheck& isPart,
                                                        const ArchiveRegistry::Factory* readDictionaryAs) {
    return m_state.objectsAt(key, {kArrayClass, kMutableArrayClass}, readDictionaryAs, &isPart);
}

std::optional<std::string> KeyedUnarchiver::decodeStringIfPresent(std::string_view key) const {
    return m_state.copiedString(m_state.resolved(key));
}

std::string KeyedUnarchiver::decodeString(std::string_view key) const {
    return decodeStringIfPresent(key).value_or(std::string());
}

std::optional<Data> KeyedUnarchiver::decodeDataIfPresent(std::string_view key) const {
    return m_state.data(m_state.resolved(key));
}

Data KeyedUnarchiver::decodeData(std::string_view key) const {
    auto data = decodeDataIfPresent(key);
    return data ? std::move(*data) : Data();
}

bool KeyedUnarchiver::decodeBool(std::string_view key) const {
    plist_t node = m_state.member(key);
    if (!node || plist_get_node_type(node) != PLIST_BOOLEAN) return false;
    std::uint8_t flag = 0;
    plist_get_bool_val(node, &flag);
    return flag != 0;
}

std::int32_t KeyedUnarchiver::decodeInt32(std::string_view key) const {
    auto value = m_state.integer(m_state.member(key));
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max())
        return 0;
    return std::int32_t(*value);
}

std::int64_t KeyedUnarchiver::decodeInt64(std::string_view key) const {
    return m_state.integer(m_state.member(key)).value_or(0);
}

float KeyedUnarchiver::decodeFloat(std::string_view key) const {
    double value = decodeDouble(key);
    if (std::fabs(value) > std::numeric_limits<float>::max()) return 0;
    return static_cast<float>(value);
}

double KeyedUnarchiver::decodeDouble(std::string_view key) const {
    return m_state.real(m_state.member(key)).value_or(0);
}

ArchivePoint KeyedUnarchiver::decodePoint(std::string_view key) const {
    auto text = decodeStringIfPresent(key);
    return text ? parsePair(*text).value_or(ArchivePoint()) : ArchivePoint();
}

ArchiveSize KeyedUnarchiver::decodeSize(std::string_view key) const {
    ArchivePoint pair = decodePoint(key);
    return {pair.x, pair.y};
}

ArchiveRect KeyedUnarchiver::decodeRect(std::string_view key) const {
    auto text = decodeStringIfPresent(key);
    return text ? parseRect(*text).value_or(ArchiveRect()) : ArchiveRect();
}

ArchiveVector2 KeyedUnarchiver::decodeVector2(std::string_view key) const {
    ArchivePoint pair = decodePoint(key);
    return {pair.x, pair.y};
}

std::optional<ArchiveVector4> KeyedUnarchiver::decodeVector4(std::string_view key) const {
    plist_t node = m_state.resolved(key);
    if (m_state.className(node) != kVectorClass) return std::nullopt;
    ArchiveVector4 vector;
    vector.x = m_state.realMember(node, "X").value_or(0);
    vector.y = m_state.realMember(node, "Y").value_or(0);
    vector.z = m_state.realMember(node, "Z").value_or(0);
    vector.w = m_state.realMember(node, "W").value_or(0);
    return vector;
}

std::optional<ArchiveColor> KeyedUnarchiver::decodeColor(std::string_view key) const {
    return m_state.color(m_state.resolved(key));
}

Value KeyedUnarchiver::decodeValue(std::string_view key) const {
    return m_state.value(m_state.member(key), 0);
}

std::vector<ArchivablePtr> KeyedUnarchiver::decodeArray(std::string_view key) {
    return m_state.objectsAt(key, {kArrayClass, kMutableArrayClass});
}

std::vector<ArchivablePtr>
KeyedUnarchiver::decodeArrayReadingDictionaries(std::string_view key, const ArchiveRegistry::Factory& make) {
    return m_state.objectsAt(key, {kArrayClass, kMutableArrayClass}, &make);
}

std::vector<ArchivablePtr> KeyedUnarchiver::decodeSet(std::string_view key) {
    return m_state.objectsAt(key, {kSetClass, kMutableSetClass});
}

std::map<std::string, ArchivablePtr> KeyedUnarchiver::decodeDictionary(std::string_view key) {
    std::map<std::string, ArchivablePtr> result;
    plist_t node = m_state.resolved(key);
    auto members = m_state.collectionMembers(node, {kDictionaryClass, kMutableDictionaryClass}, "NS.objects");
    if (!members) return result;
    std::vector<plist_t> keys = arrayItems(plist_dict_get_item(node, "NS.keys"));
    const std::size_t size = std::min(members->size(), keys.size());
    for (std::size_t i = 0; i < size && !m_state.failure; ++i) {
        plist_t keyNode = keys[i];
        plist_t uidNode = (*members)[i];
        if (plist_get_node_type(keyNode) != PLIST_UID || plist_get_node_type(uidNode) != PLIST_UID) continue;
        auto name = m_state.string(m_state.entry(keyNode));
        if (!name) continue;
        if (auto member = m_state.object(uidNode))
            result.insert_or_assign(std::move(*name), std::move(member));
    }
    if (m_state.failure) result.clear();
    return result;
}

bool KeyedUnarchiver::charge(std::uint64_t bytes) {
    return m_state.spend(bytes, 0);
}

void KeyedUnarchiver::refuse(std::string_view key, const std::string& what) {
    m_state.refusePart(key, what, "");
}

bool KeyedUnarchiver::pictureFits(std::string_view key, std::pair<int, int> size, int maximumSide) {
    const auto [width, height] = size;
    if (width <= maximumSide && height <= maximumSide) return true;
    refuse(key, "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels, and one there is at most " + std::to_string(maximumSide) + " pixels a side");
    return false;
}

std::shared_ptr<void> KeyedUnarchiver::decodeSharedData(std::string_view key, std::string_view kind,
                                                        const DataDecoder& decoder) {
    plist_t member = m_state.member(key);
    if (!member) return nullptr;
    std::uint64_t uid = 0;
    const bool shared = plist_get_node_type(member) == PLIST_UID;
    if (shared) {
        plist_get_uid_val(member, &uid);
        auto found = m_state.madeFromData.find(std::make_pair(uid, std::string(kind)));
        if (found != m_state.madeFromData.end()) return found->second;
    }
    plist_t node = shared ? m_state.entry(member) : member;
    if (!node || m_state.failure) return nullptr; // $null, or a reference out of range, which failed
    auto bytes = State::bytes(node);
    if (!bytes) {
        m_state.refusePart(key, m_state.described(node), " where data belongs");
        return nullptr;
    }
    if (!m_state.spendEntry()) return nullptr;
    std::shared_ptr<void> made = decoder(*bytes);
    if (m_state.failure) return nullptr;
    // Kept also when nothing was made without a failure (pictures left out): the entry was charged
    // once, as a load that decodes it would charge it.
    if (shared) m_state.madeFromData.emplace(std::make_pair(uid, std::string(kind)), made);
    return made;
}

std::optional<std::pair<unsigned long long, std::span<const std::uint8_t>>>
KeyedUnarchiver::dataAt(std::string_view key) const {
    plist_t member = m_state.member(key);
    if (!member) return std::nullopt;
    if (plist_get_node_type(member) != PLIST_UID) {
        auto bytes = State::bytes(member);
        if (!bytes) return std::nullopt;
        // Data held in place is no entry of the table: named by where it lies, it is shared with no key.
        return std::make_pair(~0ull - reinterpret_cast<std::uintptr_t>(member), *bytes);
    }
    std::uint64_t uid = 0;
    plist_get_uid_val(member, &uid);
    if (uid == 0 || uid >= m_state.entries.size()) return std::nullopt;
    auto bytes = State::bytes(m_state.entries[uid]);
    if (!bytes) return std::nullopt;
    return std::make_pair(static_cast<unsigned long long>(uid), *bytes);
}

std::vector<ArchivePoint> KeyedUnarchiver::decodePoints(std::string_view key) const {
    std::vector<ArchivePoint> points;
    Value value = decodeValue(key);
    if (!value.array()) return points;
    for (const Value& member : *value.array())
        if (auto point = member.string() ? parsePair(*member.string()) : std::nullopt)
            points.push_back(*point);
    return points;
}

std::vector<ArchiveColor> KeyedUnarchiver::decodeColors(std::string_view key) const {
    std::vector<ArchiveColor> colors;
    auto members =
        m_state.collectionMembers(m_state.resolved(key), {kArrayClass, kMutableArrayClass}, "NS.objects");
    if (!members) return colors;
    for (plist_t uidNode : *members) {
        if (m_state.failure) break;
        if (plist_get_node_type(uidNode) != PLIST_UID) continue;
        auto color = m_state.color(m_state.entry(uidNode));
        if (color && m_state.spendEntry(sizeof(ArchiveColor))) colors.push_back(*color);
    }
    if (m_state.failure) colors.clear();
    return colors;
}

} // namespace core
