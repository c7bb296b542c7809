/*
 * Each entry is stored as raw bytes, and its index in the entry list serves as its reference, so
 * entries can point at each other. build writes the "bplist00" header, then every entry in order
 * while recording its offset, then a table of 4-byte offsets. After that it writes the 32-byte
 * trailer, which declares 4-byte offsets, 2-byte references, the entry count, the top entry and
 * where the table starts. Trailer fields can replace the true count and the table position.
 */
#pragma once
// Assembles binary property lists entry by entry, so tests can make lists that no writer would:
// truncated, with references out of range, cycles, huge counts or deep nesting.

#include "platform/core/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

class BinaryPlistBuilder {
public:
    // References are two bytes wide, so up to 65536 entries.
    using Ref = std::uint16_t;

    Ref add(std::vector<std::uint8_t> bytes) {
        m_entries.push_back(std::move(bytes));
        return Ref(m_entries.size() - 1);
    }
    Ref string(const std::string& text) {
        // Type 0x5 is an ASCII string, and its count is the byte length of text.
        auto bytes = marker(0x5, text.size());
        bytes.insert(bytes.end(), text.begin(), text.end());
        return add(bytes);
    }
    Ref integer(std::uint64_t value) {
        // 0x13 marks an integer of 2^3 = 8 bytes.
        std::vector<std::uint8_t> bytes{0x13};
        appendBigEndian(bytes, value, 8);
        return add(bytes);
    }
    // 0x80 marks a UID whose value takes one byte.
    Ref uid(std::uint8_t value) { return add({0x80, value}); }
    // claimedCount lets the header disagree with the members: array({r}, 1000) declares 1000
    // members but holds a single 2-byte reference.
    Ref array(const std::vector<Ref>& members, std::uint64_t claimedCount = ~std::uint64_t(0)) {
        auto bytes = marker(0xA, claimedCount == ~std::uint64_t(0) ? members.size() : claimedCount);
        for (Ref member : members)
            appendBigEndian(bytes, member, 2);
        return add(bytes);
    }
    Ref dictionary(const std::vector<Ref>& keys, const std::vector<Ref>& values) {
        // The count comes from keys alone; all key references come first, then all value
        // references.
        auto bytes = marker(0xD, keys.size());
        for (Ref key : keys)
            appendBigEndian(bytes, key, 2);
        for (Ref value : values)
            appendBigEndian(bytes, value, 2);
        return add(bytes);
    }
    // Replaces an entry already added, to point references at entries made later.
    void replace(Ref at, std::vector<std::uint8_t> bytes) { m_entries[at] = std::move(bytes); }
    // Builds array bytes without adding them, for use with replace: add a placeholder, add later
    // entries, then replace the placeholder to make forward references or cycles.
    std::vector<std::uint8_t> encodedArray(const std::vector<Ref>& members) const {
        auto bytes = marker(0xA, members.size());
        for (Ref member : members)
            appendBigEndian(bytes, member, 2);
        return bytes;
    }

    struct Trailer {
        std::uint64_t count = ~std::uint64_t(0); // the real count unless set
        std::uint64_t top = 0;
        // Added to the true table offset, so that a nonzero shift points the trailer outside the
        // table.
        std::int64_t tableOffsetShift = 0;
    };

    core::Data build(Ref top) const { return build(Trailer{~std::uint64_t(0), top, 0}); }
    core::Data build(const Trailer& trailer) const {
        core::Data data{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
        std::vector<std::uint64_t> offsets;
        for (const auto& entry : m_entries) {
            // Offsets are counted from the start of the data, so the first entry sits at 8, just
            // after the header.
            offsets.push_back(data.size());
            data.insert(data.end(), entry.begin(), entry.end());
        }
        std::uint64_t tableOffset = data.size();
        for (std::uint64_t offset : offsets)
            appendBigEndian(data, offset, 4);
        // These are the trailer's six unused bytes.
        data.insert(data.end(), 6, 0);
        data.push_back(4); // offset size
        data.push_back(2); // reference size
        appendBigEndian(data, trailer.count == ~std::uint64_t(0) ? m_entries.size() : trailer.count, 8);
        appendBigEndian(data, trailer.top, 8);
        appendBigEndian(data, tableOffset + trailer.tableOffsetShift, 8);
        return data;
    }

    static std::vector<std::uint8_t> marker(std::uint8_t type, std::uint64_t count) {
        // Counts below 15 fit in the low nibble, so "abc" gets 0x53; a count of 20 gets 0x5F
        // followed by the 8-byte integer 0x13 00 … 14.
        if (count < 15) return {std::uint8_t(type << 4 | count)};
        std::vector<std::uint8_t> bytes{std::uint8_t(type << 4 | 0xF), 0x13};
        appendBigEndian(bytes, count, 8);
        return bytes;
    }
    static void appendBigEndian(std::vector<std::uint8_t>& bytes, std::uint64_t value, int length) {
        // Writes the most significant byte first: 0x0102 with length 2 gives 01 02, and a length
        // too short drops the high bytes.
        for (int i = length - 1; i >= 0; --i)
            bytes.push_back(std::uint8_t(value >> (8 * i)));
    }

private:
    std::vector<std::vector<std::uint8_t>> m_entries;
};

} // namespace testing_support
