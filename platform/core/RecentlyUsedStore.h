#pragma once
// Values kept by key in the order they were last used, each with a size in bytes, so that an owner
// can hold them within a memory budget by dropping the least recently used first. Not thread-safe:
// each owner guards it with its own lock and decides its own policy (what it drops first, how much
// it keeps).

#include <cstddef>
#include <functional>
#include <iterator>
#include <list>
#include <map>
#include <utility>

namespace core {

template <typename Key, typename Value, typename Less = std::less<Key>> class RecentlyUsedStore {
public:
    // The value of `key`, made the most recently used; null when there is none. The pointer stays
    // valid until the entry is removed.
    Value* find(const Key& key) {
        const auto found = m_index.find(key);
        if (found == m_index.end()) return nullptr;
        m_entries.splice(m_entries.begin(), m_entries, found->second);
        return &found->second->value;
    }

    // The value of `key` without changing the order; null when there is none.
    Value* peek(const Key& key) {
        const auto found = m_index.find(key);
        return found == m_index.end() ? nullptr : &found->second->value;
    }

    bool contains(const Key& key) const { return m_index.count(key) != 0; }

    // Stores `value` as the most recently used, replacing what `key` held. Nothing is evicted.
    void insert(const Key& key, Value value, size_t bytes) {
        erase(key);
        m_entries.push_front({key, std::move(value), bytes});
        m_index.emplace(key, m_entries.begin());
        m_bytes += bytes;
    }

    // True when `key` held a value.
    bool erase(const Key& key) {
        const auto found = m_index.find(key);
        if (found == m_index.end()) return false;
        m_bytes -= found->second->bytes;
        m_entries.erase(found->second);
        m_index.erase(found);
        return true;
    }

    // Removes every entry for which `drop(key, value)` is true.
    template <typename Predicate> void eraseIf(Predicate drop) {
        for (auto it = m_entries.begin(); it != m_entries.end();)
            it = drop(std::as_const(it->key), std::as_const(it->value)) ? remove(it) : std::next(it);
    }

    // Calls `visit(key, value)` for every entry, most recently used first, changing nothing.
    template <typename Visitor> void forEach(Visitor visit) const {
        for (const Entry& entry : m_entries)
            visit(entry.key, entry.value);
    }

    // Drops the least recently used until the bytes fit `budget` or only `keep` entries are left.
    void evictTo(size_t budget, size_t keep = 0) {
        while (m_bytes > budget && m_entries.size() > keep)
            remove(std::prev(m_entries.end()));
    }

    size_t bytesUsed() const { return m_bytes; }
    size_t count() const { return m_entries.size(); }

    void clear() {
        m_entries.clear();
        m_index.clear();
        m_bytes = 0;
    }

private:
    struct Entry {
        Key key;
        Value value;
        size_t bytes = 0;
    };
    using Entries = std::list<Entry>;

    typename Entries::iterator remove(typename Entries::iterator it) {
        m_bytes -= it->bytes;
        m_index.erase(it->key);
        return m_entries.erase(it);
    }

    Entries m_entries; // most recently used first
    std::map<Key, typename Entries::iterator, Less> m_index;
    size_t m_bytes = 0;
};

} // namespace core
