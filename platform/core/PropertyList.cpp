/*
 * Converts between property list bytes, binary or XML, and Value trees through libplist, and
 * refuses input that would push libplist past its bounds before handing it over. read caps the
 * size, then runs one of two checks. Binary lists go through BinaryCheck: trailer, offset table,
 * entry bounds, key types, member and string limits, and the size and depth of the tree that
 * references unfold into. XML goes through checkXmlNesting. read then parses with libplist and
 * converts the nodes through toValue while PlistPtr owns them. data goes the other way: toPlist
 * builds nodes, and libplist serialises them in the chosen format.
 */
#include "platform/core/PropertyList.h"

#include "platform/core/PlistHandle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace core {

using detail::PlistPtr;

namespace {

constexpr double kReferenceDateOffset = 978307200.0; // 2001-01-01 in seconds since 1970

// Every structural refusal shares this code and prefix. pastLimits uses kErrorPastLimits instead,
// so callers can tell a list past the reader's limits from a malformed one.
Error damaged(std::string what) {
    return platformError(20, "Damaged property list: " + std::move(what));
}

// Reads an unsigned big-endian value of up to 8 bytes, so bytes 01 02 give 0x0102. The caller must
// make sure length bytes are readable.
std::uint64_t readBigEndian(const std::uint8_t* bytes, unsigned length) {
    std::uint64_t value = 0;
    for (unsigned i = 0; i < length; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// One entry of a binary list as the check sees it.
struct Entry {
    std::uint8_t type = 0;      // the marker's high nibble
    std::uint64_t payload = 0;  // bytes of string or data it holds
    std::size_t firstChild = 0; // into BinaryCheck::children
    std::size_t childCount = 0; // for a dictionary: keys first, then values
    std::size_t keyCount = 0;
};

// Checks a binary list without building nodes. run parses every entry into m_entries and appends
// the indices each one references to m_children, then checks keys, limits and the reference graph.
// It holds a pointer into data, so data must outlive the check.
class BinaryCheck {
public:
    BinaryCheck(const Data& data, std::size_t collectionMembers, std::size_t stringBytes)
        : m_bytes(data.data())
        , m_size(data.size())
        , m_collectionMembers(collectionMembers)
        , m_stringBytes(stringBytes) {}

    Result<void> run() {
        if (m_size > PropertyList::kMaximumSize) return damaged("too large");
        // Requiring 8 header bytes plus 32 trailer bytes keeps m_size - 32 from wrapping. The
        // trailer holds offset size, reference size, entry count, top entry and table position at
        // bytes 6, 7, 8, 16 and 24.
        if (m_size < 8 + 32 || std::memcmp(m_bytes, "bplist00", 8) != 0) return damaged("not a binary list");
        const std::uint8_t* trailer = m_bytes + m_size - 32;
        m_offsetSize = trailer[6];
        m_referenceSize = trailer[7];
        const std::uint64_t count = readBigEndian(trailer + 8, 8);
        const std::uint64_t top = readBigEndian(trailer + 16, 8);
        const std::uint64_t tableOffset = readBigEndian(trailer + 24, 8);
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_referenceSize < 1 || m_referenceSize > 8)
            return damaged("bad integer sizes in the trailer");
        // Entries must lie between the header and the offset table, so m_end = tableOffset bounds
        // every entry's bytes.
        if (tableOffset < 8 || tableOffset > m_size - 32) return damaged("offset table outside the file");
        // The count must fit in the table: 40 bytes between table and trailer with 2-byte offsets
        // allow at most 20 entries. Dividing rather than multiplying keeps count * size from
        // overflowing.
        if (count == 0 || count > (m_size - 32 - tableOffset) / m_offsetSize)
            return damaged("bad entry count");
        if (top >= count) return damaged("top entry out of range");
        // One-byte references can name only 256 entries; a count above that is refused.
        if (m_referenceSize < 8 && count > (std::uint64_t(1) << (8 * m_referenceSize)))
            return damaged("more entries than references can name");
        m_end = tableOffset;

        m_entries.resize(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            std::uint64_t offset = readBigEndian(m_bytes + tableOffset + i * m_offsetSize, m_offsetSize);
            if (offset < 8 || offset >= m_end) return damaged("entry offset out of range");
            if (auto entry = parseEntry(offset, m_entries[i]); !entry) return entry;
        }
        // Keys are checked only after all entries are parsed, since a key may reference an entry
        // later in the table. Types 0x5 and 0x6 are the ASCII and UTF-16 string markers.
        for (const Entry& entry : m_entries) {
            for (std::size_t k = 0; k < entry.keyCount; ++k) {
                std::uint8_t keyType = m_entries[m_children[entry.firstChild + k]].type;
                if (keyType != 0x5 && keyType != 0x6) return damaged("dictionary key is not a string");
            }
        }
        if (auto within = checkLimits(std::size_t(top)); !within) return within;
        return checkGraph(top);
    }

private:
    // The marker's high nibble is the type and its low nibble is a size or count. need(length)
    // tests that length bytes from position end before the offset table; it subtracts so that a
    // huge length cannot wrap.
    Result<void> parseEntry(std::uint64_t offset, Entry& entry) {
        std::uint8_t marker = m_bytes[offset];
        entry.type = marker >> 4;
        unsigned info = marker & 0xF;
        std::uint64_t position = offset + 1;
        auto need = [&](std::uint64_t length) { return length <= m_end - position; };

        switch (entry.type) {
        case 0x0:
            // Only low nibbles 8 and 9, false and true, are accepted.
            if (info != 0x8 && info != 0x9) return damaged("unknown simple entry");
            return {};
        case 0x1:
            // An integer takes 1 << info bytes, 1 to 16; info 3 means 8 bytes.
            if (info > 4 || !need(std::uint64_t(1) << info)) return damaged("bad integer");
            return {};
        case 0x2:
            if ((info != 2 && info != 3) || !need(std::uint64_t(1) << info)) return damaged("bad real");
            return {};
        case 0x3:
            if (info != 3 || !need(8)) return damaged("bad date");
            return {};
        case 0x8:
            // These entries hold info + 1 bytes, 1 to 8.
            if (info > 7 || !need(info + 1)) return damaged("bad reference");
            return {};
        case 0x4:
        case 0x5:
        case 0x6:
        case 0xA:
        case 0xD:
            break;
        default:
            return damaged("unknown entry type");
        }

        std::uint64_t count = info;
        // A low nibble of 0xF means the count follows as its own integer of 1, 2, 4 or 8 bytes.
        // For example, 0x11 0x01 0x2C gives count 300.
        if (info == 0xF) {
            if (!need(1)) return damaged("truncated count");
            std::uint8_t countMarker = m_bytes[position++];
            unsigned countLength = 1u << (countMarker & 0xF);
            if ((countMarker >> 4) != 0x1 || (countMarker & 0xF) > 3 || !need(countLength))
                return damaged("bad count");
            count = readBigEndian(m_bytes + position, countLength);
            position += countLength;
        }
        const std::uint64_t available = m_end - position;
        switch (entry.type) {
        case 0x4:
            if (count > available) return damaged("truncated data");
            entry.payload = count;
            return {};
        case 0x5:
            // libplist hands strings out as C strings and asserts they hold no NUL.
            if (count > available) return damaged("truncated string");
            if (std::memchr(m_bytes + position, 0, count)) return damaged("NUL inside a string");
            entry.payload = count;
            return {};
        case 0x6:
            // The count is in 2-byte UTF-16 units; halving available avoids computing count * 2
            // before it is known to fit, and payload records bytes.
            if (count > available / 2) return damaged("truncated string");
            entry.payload = count * 2;
            return checkUtf16(position, count);
        default:
            break;
        }
        // A dictionary of count pairs holds count key references followed by count value
        // references. Both tests divide, so count * 2 and count * m_referenceSize cannot overflow.
        const std::uint64_t references = entry.type == 0xD ? count * 2 : count;
        if (count > available / m_referenceSize || references > available / m_referenceSize)
            return damaged("truncated collection");
        // The entry's children form one contiguous run in m_children. References may point forward
        // to entries not yet parsed, so only the index range is checked here.
        entry.firstChild = m_children.size();
        entry.childCount = references;
        entry.keyCount = entry.type == 0xD ? count : 0;
        for (std::uint64_t i = 0; i < references; ++i) {
            std::uint64_t child = readBigEndian(m_bytes + position + i * m_referenceSize, m_referenceSize);
            if (child >= m_entries.size()) return damaged("reference out of range");
            m_children.push_back(child);
        }
        return {};
    }

    // The longest collection and string a reader takes; the collections the top object holds
    // itself are the list's own tables, not bounded.
    Result<void> checkLimits(std::size_t top) const {
        const Entry& root = m_entries[top];
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            const Entry& entry = m_entries[i];
            const bool string = entry.type == 0x5 || entry.type == 0x6;
            if (string && entry.payload > m_stringBytes)
                return pastLimits("it holds a string of " + std::to_string(entry.payload) +
                                  " bytes, and one there holds at most " + std::to_string(m_stringBytes));
            // A dictionary counts its pairs and an array its members: a dictionary of 3 keys
            // counts 3, not 6.
            const std::size_t members = entry.keyCount ? entry.keyCount : entry.childCount;
            if (string || members <= m_collectionMembers) continue;
            // An oversized collection passes only when the top entry references it as a value.
            // Starting at keyCount skips the top's key references.
            bool table = false;
            for (std::size_t c = root.keyCount; c < root.childCount && !table; ++c)
                table = m_children[root.firstChild + c] == i;
            if (!table)
                return pastLimits("it holds a list of " + std::to_string(members) +
                                  " members, and one there holds at most " +
                                  std::to_string(m_collectionMembers));
        }
        return {};
    }

    static Error pastLimits(std::string what) {
        return platformError(PropertyList::kErrorPastLimits, "Damaged property list: " + std::move(what));
    }

    // libplist converts UTF-16 itself; unpaired surrogates are refused before it sees them.
    Result<void> checkUtf16(std::uint64_t position, std::uint64_t count) {
        // A high surrogate (D800–DBFF) must be directly followed by a low one (DC00–DFFF), and the
        // pair is stepped over as one. A lone low surrogate or a zero unit is refused. D83D DE00
        // passes; D83D 0041 fails.
        for (std::uint64_t i = 0; i < count; ++i) {
            unsigned unit = unsigned(readBigEndian(m_bytes + position + 2 * i, 2));
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (i + 1 >= count) return damaged("unpaired surrogate");
                unsigned next = unsigned(readBigEndian(m_bytes + position + 2 * (i + 1), 2));
                if (next < 0xDC00 || next > 0xDFFF) return damaged("unpaired surrogate");
                ++i;
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                return damaged("unpaired surrogate");
            } else if (unit == 0) {
                return damaged("NUL inside a string");
            }
        }
        return {};
    }

    // libplist builds a separate node for every reference to an entry, so what matters is the
    // size of the tree the references unfold into: its nodes, bytes and depth are bounded, and a
    // reference back to an entry being unfolded (a cycle) is refused.
    Result<void> checkGraph(std::uint64_t top) {
        // Room for the largest archives the application writes: a design of 100 texts of 350
        // lines each unfolds into some 1.5 million nodes.
        constexpr std::uint64_t kMaximumNodes = 1u << 21;
        // The byte budget grows with the file: four times its size plus 64 MiB.
        const std::uint64_t maximumBytes = 4 * m_size + (64u << 20);
        enum class Mark : std::uint8_t { Unseen, Open, Done };
        // Drives an iterative depth-first walk, so a deep list cannot exhaust the native stack.
        // Open entries are on the stack, so meeting one again is a cycle. Done entries already
        // hold their totals and are reused without another visit.
        std::vector<Mark> marks(m_entries.size(), Mark::Unseen);
        std::vector<std::uint64_t> nodes(m_entries.size(), 0), bytes(m_entries.size(), 0);
        std::vector<int> heights(m_entries.size(), 0);
        struct Frame {
            std::size_t entry;
            std::size_t next;
        };
        std::vector<Frame> stack{{std::size_t(top), 0}};
        marks[top] = Mark::Open;
        while (!stack.empty()) {
            Frame& frame = stack.back();
            const Entry& entry = m_entries[frame.entry];
            // A frame takes one child per iteration, and totals its children only when every child
            // is Done.
            if (frame.next < entry.childCount) {
                std::size_t child = m_children[entry.firstChild + frame.next++];
                if (marks[child] == Mark::Open) return damaged("reference cycle");
                if (marks[child] == Mark::Unseen) {
                    // The stack length is the current depth, so refusing before the push keeps at
                    // most kMaximumDepth frames.
                    if (stack.size() >= std::size_t(PropertyList::kMaximumDepth))
                        return damaged("nested too deeply");
                    marks[child] = Mark::Open;
                    stack.push_back({child, 0});
                }
                continue;
            }
            // Each entry counts itself plus everything each reference unfolds into, so a shared
            // entry counts once per reference. An array naming one 1000-leaf array 1000 times
            // comes to 1 + 1000 × 1001 = 1,001,001 nodes.
            std::uint64_t n = 1, b = entry.payload;
            int height = 0;
            for (std::size_t i = 0; i < entry.childCount; ++i) {
                std::size_t child = m_children[entry.firstChild + i];
                n += nodes[child];
                b += bytes[child];
                height = std::max(height, heights[child]);
                // Testing inside the loop stops the running sums soon after they pass the limits,
                // well before they could overflow.
                if (n > kMaximumNodes || b > maximumBytes) return damaged("expands beyond the size limit");
            }
            nodes[frame.entry] = n;
            bytes[frame.entry] = b;
            heights[frame.entry] = height + 1;
            if (heights[frame.entry] > PropertyList::kMaximumDepth) return damaged("nested too deeply");
            marks[frame.entry] = Mark::Done;
            stack.pop_back();
        }
        return {};
    }

    const std::uint8_t* m_bytes;
    std::size_t m_size;
    std::size_t m_collectionMembers, m_stringBytes;
    unsigned m_offsetSize = 0, m_referenceSize = 0;
    std::uint64_t m_end = 0;
    std::vector<Entry> m_entries;
    std::vector<std::size_t> m_children;
};

// libplist parses XML into a tree and frees it recursively, so deep nesting exhausts the stack.
// Elements are followed here as a stack of names (a close tag must match the open one, as in any
// well-formed document), and a document nested deeper than the limit is refused before parsing.
Result<void> checkXmlNesting(const Data& data) {
    // Scans each '<'. Comments and CDATA sections are skipped whole; one left unterminated runs to
    // the end of the text.
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    std::vector<std::string_view> open;
    std::size_t at = 0;
    while ((at = text.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = text.substr(at);
        auto skipPast = [&](std::string_view end) {
            std::size_t found = text.find(end, at);
            at = found == std::string_view::npos ? text.size() : found + end.size();
        };
        if (rest.starts_with("<!--")) {
            skipPast("-->");
            continue;
        }
        if (rest.starts_with("<![CDATA[")) {
            skipPast("]]>");
            continue;
        }
        // The end of the tag, outside quoted attribute values.
        std::size_t end = at + 1;
        char quote = 0;
        for (; end < text.size(); ++end) {
            char c = text[end];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (end >= text.size()) return damaged("unterminated tag");
        std::string_view tag = text.substr(at + 1, end - at - 1);
        at = end + 1;
        // Processing instructions, declarations such as a DOCTYPE, and self-closing tags leave the
        // depth unchanged.
        if (tag.empty() || tag.front() == '?' || tag.front() == '!' || tag.back() == '/') continue;
        const bool closing = tag.front() == '/';
        if (closing) tag.remove_prefix(1);
        // The name ends at the first whitespace, so "<dict  >" and "</dict>" both name "dict".
        std::string_view name = tag.substr(0, tag.find_first_of(" \t\r\n"));
        if (closing) {
            if (open.empty() || open.back() != name) return damaged("mismatched tags");
            open.pop_back();
        } else {
            open.push_back(name);
            if (open.size() > std::size_t(PropertyList::kMaximumDepth) + 2)
                return damaged("nested too deeply");
        }
    }
    return {};
}

// Copies a string that libplist allocated and frees it; null gives an empty string.
std::string takeString(char* text) {
    std::string result = text ? text : "";
    free(text);
    return result;
}

// Recurses once per nesting level and refuses anything past kMaximumDepth. The checks in read have
// already bounded the depth before parsing.
Result<Value> toValue(plist_t node, int depth) {
    if (depth > PropertyList::kMaximumDepth) return damaged("nested too deeply");
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return Value(value != 0);
    }
    case PLIST_UINT: {
        std::uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return Value(static_cast<std::int64_t>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return Value(value);
    }
    case PLIST_STRING: {
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        // Copies by the stored length rather than up to a first NUL.
        return Value(text ? std::string(text, length) : std::string());
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        auto bytes = reinterpret_cast<const std::uint8_t*>(plist_get_data_ptr(node, &length));
        return Value(bytes ? Data(bytes, bytes + length) : Data());
    }
    case PLIST_DATE: {
        std::int32_t seconds = 0, microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        // libplist dates count from 2001, so adding the offset gives seconds since 1970: 0 s and
        // 500000 µs become 978307200.5.
        return Value(Date{kReferenceDateOffset + seconds + microseconds / 1e6});
    }
    case PLIST_ARRAY: {
        Value::Array array;
        const std::vector<plist_t> items = detail::arrayItems(node);
        array.reserve(items.size());
        for (plist_t item : items) {
            auto member = toValue(item, depth + 1);
            if (!member) return member.error();
            array.push_back(std::move(*member));
        }
        return Value(std::move(array));
    }
    case PLIST_DICT: {
        Value::Dictionary dictionary;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        // failure holds a value, so it tests true until a member fails. Breaking rather than
        // returning lets the iterator be freed on both paths.
        Result<Value> failure = Value();
        for (;;) {
            char* key = nullptr;
            plist_t member = nullptr;
            plist_dict_next_item(node, iterator, &key, &member);
            // A null member marks the end, and any key handed out with it is still freed.
            if (!member) {
                free(key);
                break;
            }
            auto value = toValue(member, depth + 1);
            std::string name = takeString(key);
            if (!value) {
                failure = value.error();
                break;
            }
            // A later duplicate key replaces an earlier one.
            dictionary.insert_or_assign(std::move(name), std::move(*value));
        }
        free(iterator);
        if (!failure) return failure.error();
        return Value(std::move(dictionary));
    }
    default:
        // Node kinds not handled above, such as UID entries a binary list may carry, are refused
        // here.
        return damaged("value of a kind plain property lists do not hold");
    }
}

// Builds a new libplist tree that the caller owns. A Null value gives nullptr and is left out of
// arrays and dictionaries.
plist_t toPlist(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::Null:
        return nullptr;
    case Value::Kind::Boolean:
        return plist_new_bool(*value.boolean());
    case Value::Kind::Integer:
        return plist_new_uint(static_cast<std::uint64_t>(*value.integer()));
    case Value::Kind::Real:
        return plist_new_real(*value.real());
    case Value::Kind::String:
        // Passed as a C string, so a string holding a NUL is cut at it.
        return plist_new_string(value.string()->c_str());
    case Value::Kind::Data: {
        const Data& data = *value.data();
        return plist_new_data(reinterpret_cast<const char*>(data.data()), data.size());
    }
    case Value::Kind::Date: {
        // Splits the time since 2001 into whole seconds, clamped to int32, and microseconds from 0
        // to 999999. A date 1.25 s after 2001 gives 1 s and 250000 µs, and floor keeps the
        // microseconds non-negative for dates before 2001.
        double since2001 = value.date()->timeIntervalSince1970 - kReferenceDateOffset;
        double seconds = std::floor(since2001);
        seconds = std::clamp(seconds, double(std::numeric_limits<std::int32_t>::min()),
                             double(std::numeric_limits<std::int32_t>::max()));
        auto microseconds = std::int32_t(std::clamp((since2001 - seconds) * 1e6, 0.0, 999999.0));
        return plist_new_date(std::int32_t(seconds), microseconds);
    }
    case Value::Kind::Array: {
        plist_t array = plist_new_array();
        for (const Value& member : *value.array())
            if (plist_t node = toPlist(member)) plist_array_append_item(array, node);
        return array;
    }
    case Value::Kind::Dictionary: {
        plist_t dictionary = plist_new_dict();
        for (const auto& [key, member] : *value.dictionary())
            if (plist_t node = toPlist(member)) plist_dict_set_item(dictionary, key.c_str(), node);
        return dictionary;
    }
    }
    return nullptr;
}

} // namespace

// Runs the binary checks alone, without parsing; read passes only the data.
Result<void> PropertyList::checkBinary(const Data& data, std::size_t collectionMembers,
                                       std::size_t stringBytes) {
    return BinaryCheck(data, collectionMembers, stringBytes).run();
}

Result<Value> PropertyList::read(const Data& data) {
    if (data.size() > kMaximumSize) return damaged("too large");
    plist_t root = nullptr;
    // Binary is chosen by the "bplist" prefix, and the check then requires the full "bplist00"
    // header. All other input is taken as XML, and empty input is refused there.
    if (data.size() >= 8 && std::memcmp(data.data(), "bplist", 6) == 0) {
        if (auto check = checkBinary(data); !check) return check.error();
        plist_from_bin(reinterpret_cast<const char*>(data.data()), std::uint32_t(data.size()), &root);
    } else {
        if (data.empty()) return damaged("empty");
        if (auto check = checkXmlNesting(data); !check) return check.error();
        plist_from_xml(reinterpret_cast<const char*>(data.data()), std::uint32_t(data.size()), &root);
    }
    // Ownership passes to PlistPtr after the null test, so the tree is freed whether or not
    // conversion succeeds.
    if (!root) return damaged("cannot be parsed");
    PlistPtr owner(root);
    return toValue(root, 0);
}

// A Null top value gives no tree and is refused, as is serialisation that yields no bytes. The
// libplist buffer is copied into Data and released with the free function for its format.
Result<Data> PropertyList::data(const Value& value, Format format) {
    PlistPtr root(toPlist(value));
    if (!root) return platformError(21, "A property list cannot be empty");
    char* bytes = nullptr;
    std::uint32_t length = 0;
    if (format == Format::Binary)
        plist_to_bin(root.get(), &bytes, &length);
    else
        plist_to_xml(root.get(), &bytes, &length);
    if (!bytes) return platformError(21, "The property list could not be written");
    Data out(reinterpret_cast<std::uint8_t*>(bytes), reinterpret_cast<std::uint8_t*>(bytes) + length);
    if (format == Format::Binary)
        plist_to_bin_free(bytes);
    else
        plist_to_xml_free(bytes);
    return out;
}

} // namespace core
