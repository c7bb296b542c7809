/*
 * Keeps the keychain items as a map from key to archived bytes, read lazily from one binary
 * property list and rewritten whole on every change. Each public method takes m_mutex, calls
 * loadIfNeeded, and then either reads the map or builds a changed copy. write saves that copy
 * atomically before it replaces m_items, so a failed save leaves the map as it was. The typed
 * getters and setters archive or unarchive around dataForKey and setData, so that work runs
 * outside the lock.
 */
#include "platform/core/KeychainStore.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "platform/core/PropertyListFile.h"

#include <memory>

namespace core {

namespace fs = std::filesystem;

KeychainStore& KeychainStore::shared() {
    static std::mutex mutex;
    // Stores are never erased, so each returned reference lives until the process ends. The data
    // folder is looked up on every call, and a different keychain path gets a store of its own.
    static std::map<fs::path, std::unique_ptr<KeychainStore>> stores;
    fs::path file = paths::dataFolder() / "keychain.plist";
    std::lock_guard lock(mutex);
    auto& slot = stores[file];
    if (!slot) slot = std::make_unique<KeychainStore>(file);
    return *slot;
}

KeychainStore::KeychainStore(fs::path file)
    : m_file(std::move(file)) {}

// Must run with m_mutex held. It is const because the readers load too, which is why m_loaded and
// m_items are mutable.
void KeychainStore::loadIfNeeded() const {
    if (m_loaded) return;
    auto file = detail::loadDictionaryFile(m_file, "keychain", kMaximumFileSize);
    if (!file) return; // tried again on the next call; writes are refused meanwhile
    m_loaded = true;
    // An entry whose value is not data is left out of m_items, so the next successful write drops
    // it from the file.
    for (auto& [key, value] : *file) {
        if (auto data = value.data())
            m_items.emplace(key, std::move(*data));
        else
            log("Keychain item \"", key, "\" is not archived data; ignored");
    }
}

bool KeychainStore::has(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    loadIfNeeded();
    return m_items.count(std::string(key)) != 0;
}

std::optional<Data> KeychainStore::dataForKey(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    loadIfNeeded();
    if (auto found = m_items.find(std::string(key)); found != m_items.end()) return found->second;
    return std::nullopt;
}

// Writes the given items and, only when that worked, makes them the store's contents.
Result<void> KeychainStore::write(std::map<std::string, Data> items) {
    // m_items counts as the full contents only after a load succeeded; writing before that would
    // replace the file with a partial set.
    if (!m_loaded)
        return platformError(31,
                             "The keychain file " + m_file.string() + " cannot be read; not writing over it");
    Value::Dictionary file;
    for (const auto& [key, data] : items)
        file.emplace(key, Value(data));
    auto bytes = PropertyList::data(Value(std::move(file)), PropertyList::Format::Binary);
    if (!bytes) return bytes.error();
    // A larger file would be set aside at the next read, and every item with it.
    if (bytes->size() > kMaximumFileSize)
        return platformError(32, "The keychain file " + m_file.string() + " would be larger than the " +
                                     std::to_string(kMaximumFileSize) +
                                     " bytes it is read up to; not written");
    // m_items changes only after the file is on disk, so memory and file still agree when the
    // write fails.
    if (auto written = writeFileAtomically(m_file, *bytes, kOwnerOnlyPermissions); !written) return written;
    m_items = std::move(items);
    return {};
}

Result<void> KeychainStore::setData(const Data& archive, std::string_view key) {
    std::lock_guard lock(m_mutex);
    loadIfNeeded();
    // Works on a copy so a failed write leaves m_items untouched. Setting a key to the bytes it
    // already has still rewrites the file.
    auto items = m_items;
    items.insert_or_assign(std::string(key), archive);
    return write(std::move(items));
}

Result<void> KeychainStore::remove(std::string_view key) {
    std::lock_guard lock(m_mutex);
    loadIfNeeded();
    // Removing an absent key writes nothing and succeeds, even while the file cannot be read.
    if (!m_items.count(std::string(key))) return {};
    auto items = m_items;
    items.erase(std::string(key));
    return write(std::move(items));
}

Value KeychainStore::valueForKey(std::string_view key) const {
    auto data = dataForKey(key);
    if (!data) return Value();
    auto value = KeyedUnarchiver::unarchiveValue(*data);
    // An item that cannot be unarchived reads as the null Value, the same as a missing one.
    return value ? std::move(*value) : Value();
}

Result<void> KeychainStore::setValue(const Value& value, std::string_view key) {
    // A null value is never stored: it removes the key, so valueForKey gives null in both cases.
    if (value.isNull()) return remove(key);
    auto data = KeyedArchiver::archivedDataWithValue(value);
    if (!data) return data.error();
    return setData(*data, key);
}

Result<void> KeychainStore::setObject(const ConstArchivablePtr& object, std::string_view key) {
    if (!object) return remove(key);
    auto data = KeyedArchiver::archivedData(object);
    if (!data) return data.error();
    return setData(*data, key);
}

// An empty list is archived and stored, unlike a null object, which removes the key.
Result<void> KeychainStore::setObjects(const std::vector<ConstArchivablePtr>& objects, std::string_view key) {
    auto data = KeyedArchiver::archivedData(objects);
    if (!data) return data.error();
    return setData(*data, key);
}

ArchivablePtr KeychainStore::object(std::string_view key) const {
    auto data = dataForKey(key);
    if (!data) return nullptr;
    auto object = KeyedUnarchiver::unarchiveObject(*data);
    if (!object) {
        log("Keychain item \"", key, "\" cannot be read: ", object.error().description);
        return nullptr;
    }
    return *object;
}

std::vector<ArchivablePtr> KeychainStore::objects(std::string_view key) const {
    auto data = dataForKey(key);
    if (!data) return {};
    auto objects = KeyedUnarchiver::unarchiveArray(*data);
    if (!objects) {
        log("Keychain item \"", key, "\" cannot be read: ", objects.error().description);
        return {};
    }
    return std::move(*objects);
}

} // namespace core
