#pragma once
// KeychainStore keeps a few small items that must outlive the user's documents: the watermark
// list, the active watermark, the terms acceptance, the attribution record. Each item is a keyed
// archive stored under a string key, all of them in one binary property list
// "<data folder>/keychain.plist" readable by the owner only (0600), outside the documents folder
// so removing projects keeps them. The values are not secrets and are not encrypted.
//
// Every change is written at once, atomically; when the write fails the store keeps its previous
// contents and the Error is returned. Every method is safe from any thread. A damaged file is set
// aside with a log line and the store starts empty, and so is a file larger than kMaximumFileSize;
// a change that would make the file larger than that fails as a failed write does. A file that is
// there but cannot be read is never written over (changes fail until it can be read).

#include "platform/core/Archivable.h"
#include "platform/core/Error.h"
#include "platform/core/Value.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

class KeychainStore {
public:
    // The largest file read and written: thousands of times what its few items take.
    static constexpr std::size_t kMaximumFileSize = std::size_t(4) << 20;

    // The store of the current data folder; a test that moves the data folder gets a fresh one.
    static KeychainStore& shared();

    explicit KeychainStore(std::filesystem::path file);
    KeychainStore(const KeychainStore&) = delete;
    KeychainStore& operator=(const KeychainStore&) = delete;

    const std::filesystem::path& file() const { return m_file; }

    bool has(std::string_view key) const;
    Result<void> remove(std::string_view key);

    // The archived bytes of an item, as stored.
    std::optional<Data> dataForKey(std::string_view key) const;
    Result<void> setData(const Data& archive, std::string_view key);

    // Plain values (string, number, date, array, dictionary), archived.
    Value valueForKey(std::string_view key) const;
    Result<void> setValue(const Value& value, std::string_view key);

    // Archived objects; nullptr (or an empty list) when absent, damaged or of another class.
    Result<void> setObject(const ConstArchivablePtr& object, std::string_view key);
    template <class T> std::shared_ptr<T> objectForKey(std::string_view key) const {
        return std::dynamic_pointer_cast<T>(object(key));
    }
    Result<void> setObjects(const std::vector<ConstArchivablePtr>& objects, std::string_view key);
    template <class T>
    Result<void> setObjects(const std::vector<std::shared_ptr<T>>& objects, std::string_view key) {
        return setObjects(std::vector<ConstArchivablePtr>(objects.begin(), objects.end()), key);
    }
    template <class T> std::vector<std::shared_ptr<T>> objectsForKey(std::string_view key) const {
        std::vector<std::shared_ptr<T>> typed;
        for (auto& member : objects(key))
            if (auto object = std::dynamic_pointer_cast<T>(member)) typed.push_back(std::move(object));
        return typed;
    }

private:
    ArchivablePtr object(std::string_view key) const;
    std::vector<ArchivablePtr> objects(std::string_view key) const;
    void loadIfNeeded() const;
    Result<void> write(std::map<std::string, Data> items);

    const std::filesystem::path m_file;
    mutable std::mutex m_mutex;
    mutable bool m_loaded = false;
    mutable std::map<std::string, Data> m_items;
};

} // namespace core
