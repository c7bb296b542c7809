#pragma once
// A keyed archive opened as its property list, so that a test can look at what was written and
// change it as no writer of ours would: objects of a class turned into dictionaries of the same
// keys (as another writer keeps such records), members given values of other kinds, entries
// referenced many times.

#include "platform/core/Value.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

class ArchiveEditor {
public:
    explicit ArchiveEditor(const core::Data& archive) {
        plist_from_bin(reinterpret_cast<const char*>(archive.data()), std::uint32_t(archive.size()), &m_root);
        if (m_root && plist_get_node_type(m_root) == PLIST_DICT)
            m_objects = plist_dict_get_item(m_root, "$objects");
    }
    ~ArchiveEditor() { plist_free(m_root); }
    ArchiveEditor(const ArchiveEditor&) = delete;
    ArchiveEditor& operator=(const ArchiveEditor&) = delete;

    bool ok() const { return m_objects && plist_get_node_type(m_objects) == PLIST_ARRAY; }

    // The archive as a binary property list.
    core::Data data() const {
        char* bytes = nullptr;
        std::uint32_t length = 0;
        plist_to_bin(m_root, &bytes, &length);
        core::Data data(reinterpret_cast<std::uint8_t*>(bytes),
                        reinterpret_cast<std::uint8_t*>(bytes) + length);
        plist_to_bin_free(bytes);
        return data;
    }

    std::uint64_t count() const { return plist_array_get_size(m_objects); }
    plist_t entry(std::uint64_t uid) const { return plist_array_get_item(m_objects, std::uint32_t(uid)); }
    // A new entry (taken), and its UID.
    std::uint64_t add(plist_t node) {
        plist_array_append_item(m_objects, node);
        return count() - 1;
    }

    // What a reference holds: the UID of a UID node, else nullopt.
    static std::optional<std::uint64_t> uidOf(plist_t node) {
        if (!node || plist_get_node_type(node) != PLIST_UID) return std::nullopt;
        std::uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        return uid;
    }

    // "$classes" of an object entry, most derived first; empty for any other entry.
    std::vector<std::string> classChain(std::uint64_t uid) const {
        std::vector<std::string> chain;
        plist_t object = entry(uid);
        if (!object || plist_get_node_type(object) != PLIST_DICT) return chain;
        auto classUID = uidOf(plist_dict_get_item(object, "$class"));
        plist_t description = classUID ? entry(*classUID) : nullptr;
        plist_t classes = description ? plist_dict_get_item(description, "$classes") : nullptr;
        for (std::uint32_t i = 0; classes && i < plist_array_get_size(classes); ++i)
            chain.push_back(string(plist_array_get_item(classes, i)));
        return chain;
    }

    std::vector<std::uint64_t> entriesOfClass(std::string_view name) const {
        std::vector<std::uint64_t> found;
        for (std::uint64_t uid = 1; uid < count(); ++uid) {
            const auto chain = classChain(uid);
            if (!chain.empty() && chain.front() == name) found.push_back(uid);
        }
        return found;
    }

    // The UIDs an array, set or dictionary entry holds ("NS.objects"), or its keys ("NS.keys").
    std::vector<std::uint64_t> collectionMembers(std::uint64_t uid, const char* which = "NS.objects") const {
        std::vector<std::uint64_t> members;
        plist_t objects = plist_dict_get_item(entry(uid), which);
        for (std::uint32_t i = 0; objects && i < plist_array_get_size(objects); ++i)
            members.push_back(uidOf(plist_array_get_item(objects, i)).value_or(0));
        return members;
    }

    // The keys of a dictionary entry with the UIDs of their members, in order.
    std::vector<std::pair<std::string, std::uint64_t>> dictionaryMembers(std::uint64_t uid) const {
        std::vector<std::pair<std::string, std::uint64_t>> members;
        plist_t keys = plist_dict_get_item(entry(uid), "NS.keys");
        plist_t objects = plist_dict_get_item(entry(uid), "NS.objects");
        for (std::uint32_t i = 0; keys && objects && i < plist_array_get_size(keys); ++i)
            members.emplace_back(string(entry(uidOf(plist_array_get_item(keys, i)).value_or(0))),
                                 uidOf(plist_array_get_item(objects, i)).value_or(0));
        return members;
    }

    // Every object of the class becomes a mutable dictionary with its keys in their order; numbers
    // and booleans, which an object holds in place, become entries of their own, as every member
    // of a collection is a reference.
    void objectsToDictionaries(std::string_view name) {
        const std::uint64_t dictionaryClass =
            add(classDescription({"NSMutableDictionary", "NSDictionary", "NSObject"}));
        for (std::uint64_t uid : entriesOfClass(name)) {
            plist_t keys = plist_new_array();
            plist_t members = plist_new_array();
            for (auto& [key, node] : keyedMembers(entry(uid))) {
                if (key == "$class") continue;
                plist_array_append_item(keys, plist_new_uid(add(plist_new_string(key.c_str()))));
                plist_array_append_item(members, uidOf(node) ? plist_copy(node)
                                                             : plist_new_uid(add(plist_copy(node))));
            }
            plist_t dictionary = plist_new_dict();
            plist_dict_set_item(dictionary, "NS.keys", keys);
            plist_dict_set_item(dictionary, "NS.objects", members);
            plist_dict_set_item(dictionary, "$class", plist_new_uid(dictionaryClass));
            plist_array_set_item(m_objects, dictionary, std::uint32_t(uid));
        }
    }

    // Sets `key` of an object or dictionary entry to `value` (taken). A UID node is set as it is;
    // any other value is held in place by an object when it is a number or a boolean, and is a new
    // entry referenced otherwise.
    void setMember(std::uint64_t uid, const std::string& key, plist_t value) {
        plist_t target = entry(uid);
        const plist_type type = plist_get_node_type(value);
        const bool inPlace = type == PLIST_BOOLEAN || type == PLIST_UINT || type == PLIST_REAL;
        plist_t keys = plist_dict_get_item(target, "NS.keys");
        if (!keys) {
            plist_dict_set_item(target, key.c_str(),
                                uidOf(value) || inPlace ? value : plist_new_uid(add(value)));
            return;
        }
        plist_t reference = uidOf(value) ? value : plist_new_uid(add(value));
        plist_t objects = plist_dict_get_item(target, "NS.objects");
        for (std::uint32_t i = 0; i < plist_array_get_size(keys); ++i)
            if (string(entry(uidOf(plist_array_get_item(keys, i)).value_or(0))) == key) {
                plist_array_set_item(objects, reference, i);
                return;
            }
        plist_array_append_item(keys, plist_new_uid(add(plist_new_string(key.c_str()))));
        plist_array_append_item(objects, reference);
    }

    // The UIDs an array, set or dictionary entry holds ("NS.objects"), or its keys ("NS.keys"),
    // replaced.
    void setCollection(std::uint64_t uid, const char* which, const std::vector<std::uint64_t>& uids) {
        plist_t array = plist_new_array();
        for (std::uint64_t member : uids)
            plist_array_append_item(array, plist_new_uid(member));
        plist_dict_set_item(entry(uid), which, array);
    }

    static std::string string(plist_t node) {
        if (!node || plist_get_node_type(node) != PLIST_STRING) return {};
        char* text = nullptr;
        plist_get_string_val(node, &text);
        std::string copy = text ? text : "";
        std::free(text);
        return copy;
    }

private:
    static plist_t classDescription(const std::vector<std::string>& chain) {
        plist_t description = plist_new_dict();
        plist_dict_set_item(description, "$classname", plist_new_string(chain.front().c_str()));
        plist_t classes = plist_new_array();
        for (const auto& name : chain)
            plist_array_append_item(classes, plist_new_string(name.c_str()));
        plist_dict_set_item(description, "$classes", classes);
        return description;
    }

    // The keys of an object entry with their nodes, in the order they were written.
    static std::vector<std::pair<std::string, plist_t>> keyedMembers(plist_t object) {
        std::vector<std::pair<std::string, plist_t>> members;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(object, &iterator);
        for (;;) {
            char* key = nullptr;
            plist_t node = nullptr;
            plist_dict_next_item(object, iterator, &key, &node);
            if (!key) break;
            members.emplace_back(key, node);
            std::free(key);
        }
        std::free(iterator);
        return members;
    }

    plist_t m_root = nullptr;
    plist_t m_objects = nullptr;
};

} // namespace testing_support
