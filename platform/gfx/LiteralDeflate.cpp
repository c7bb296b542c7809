#include "platform/gfx/LiteralDeflate.h"

#include <algorithm>
#include <array>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

namespace gfx::detail {

namespace {

// Bytes per block: each gets a code of its own, so the code follows the picture down the band.
constexpr size_t kBlockSize = size_t(1) << 16;
// The 256 byte values and the end of block; with the 29 length codes of runs.
constexpr int kLiteralCodes = 257;
constexpr int kLiteralLengthCodes = 286;
constexpr int kEndOfBlock = 256;
// Shorter runs cost about as much coded as a length as their bytes do coded as literals.
constexpr size_t kMinimumRun = 3;
// The code length code's symbols, in the order their lengths are sent.
constexpr int kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
// Upper bound of one block's header in bytes: 17 bits of fields, 19 three-bit lengths and 287
// lengths of at most 7 bits.
constexpr size_t kBlockHeaderBytes = (17 + 19 * 3 + 287 * 7 + 7) / 8;

// Bits go out least significant first, as deflate packs them.
class BitWriter {
public:
    explicit BitWriter(uint8_t* out)
        : m_start(out)
        , m_out(out) {}

    // `count` is at most 32 and `bits` has no bit at or above it.
    void put(uint32_t bits, int count) {
        m_buffer |= uint64_t(bits) << m_count;
        m_count += count;
        if (m_count >= 32) {
            m_out[0] = uint8_t(m_buffer);
            m_out[1] = uint8_t(m_buffer >> 8);
            m_out[2] = uint8_t(m_buffer >> 16);
            m_out[3] = uint8_t(m_buffer >> 24);
            m_out += 4;
            m_buffer >>= 32;
            m_count -= 32;
        }
    }
    // Pads with zero bits to a byte boundary and writes out what is pending.
    void align() {
        for (; m_count > 0; m_count -= 8) {
            *m_out++ = uint8_t(m_buffer);
            m_buffer >>= 8;
        }
        m_count = 0;
        m_buffer = 0;
    }
    void byte(uint8_t value) { *m_out++ = value; }
    size_t size() const { return size_t(m_out - m_start); }

private:
    uint8_t* m_start;
    uint8_t* m_out;
    uint64_t m_buffer = 0;
    int m_count = 0;
};

// Huffman code lengths of at most `limit` bits for the counts (0: the symbol is not used). At
// least two symbols get a code, so the code is complete, as inflaters require. Over the limit,
// the counts are halved (a used symbol keeping at least 1) until the tree is shallow enough.
void codeLengths(const uint32_t* counts, int n, int limit, uint8_t* lengths) {
    std::vector<uint64_t> weight(counts, counts + n);
    int used = int(std::count_if(weight.begin(), weight.end(), [](uint64_t w) { return w > 0; }));
    for (int s = 0; used < 2 && s < n; ++s)
        if (weight[size_t(s)] == 0) {
            weight[size_t(s)] = 1;
            ++used;
        }
    std::vector<int> parent(size_t(2 * n), -1);
    for (;;) {
        using Node = std::pair<uint64_t, int>;
        std::priority_queue<Node, std::vector<Node>, std::greater<>> queue;
        for (int s = 0; s < n; ++s)
            if (weight[size_t(s)] > 0) queue.push({weight[size_t(s)], s});
        std::fill(parent.begin(), parent.end(), -1);
        int next = n;
        while (queue.size() > 1) {
            const Node a = queue.top();
            queue.pop();
            const Node b = queue.top();
            queue.pop();
            parent[size_t(a.second)] = parent[size_t(b.second)] = next;
            queue.push({a.first + b.first, next++});
        }
        int deepest = 0;
        for (int s = 0; s < n; ++s) {
            int depth = 0;
            if (weight[size_t(s)] > 0)
                for (int p = parent[size_t(s)]; p >= 0; p = parent[size_t(p)])
                    ++depth;
            lengths[s] = uint8_t(depth);
            deepest = std::max(deepest, depth);
        }
        if (deepest <= limit) return;
        for (uint64_t& w : weight)
            if (w > 0) w = (w >> 1) | 1;
    }
}

// The canonical codes of those lengths, bit-reversed for writing least significant bit first.
void canonicalCodes(const uint8_t* lengths, int n, uint32_t* codes) {
    int perLength[16] = {};
    for (int s = 0; s < n; ++s)
        if (lengths[s]) ++perLength[lengths[s]];
    uint32_t nextCode[16] = {};
    uint32_t code = 0;
    for (int bits = 1; bits < 16; ++bits) {
        code = (code + uint32_t(perLength[bits - 1])) << 1;
        nextCode[bits] = code;
    }
    for (int s = 0; s < n; ++s) {
        const int length = lengths[s];
        if (!length) continue;
        const uint32_t c = nextCode[length]++;
        uint32_t reversed = 0;
        for (int i = 0; i < length; ++i)
            reversed |= ((c >> i) & 1u) << (length - 1 - i);
        codes[s] = reversed;
    }
}

// The length codes (257 + index) by the first run length each covers, and their extra bits.
constexpr int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

// The length code of every run length from 3 to 258.
const std::array<uint8_t, 259>& lengthCodeOf() {
    static const auto table = [] {
        std::array<uint8_t, 259> t{};
        for (int code = 0; code < 29; ++code)
            for (int length = kLengthBase[code]; length <= 258; ++length)
                t[size_t(length)] = uint8_t(code);
        return t;
    }();
    return table;
}

// A token of a block: a byte value below 256, else kRun + the length of a run of the byte before.
constexpr uint16_t kRun = 256;

void writeBlock(BitWriter& out, const uint8_t* data, size_t size, size_t start, bool final, bool runs) {
    // Runs repeat the byte before (distance 1); they never reach back before `data - start`.
    thread_local std::vector<uint16_t> tokens;
    tokens.clear();
    uint32_t counts[kLiteralLengthCodes] = {};
    const auto& codeOf = lengthCodeOf();
    bool anyRun = false;
    for (size_t i = 0; i < size;) {
        const uint8_t b = data[i];
        if (runs && (i > 0 || start > 0) && data[i - 1] == b) {
            const size_t most = std::min<size_t>(258, size - i);
            size_t n = 1;
            while (n < most && data[i + n] == b)
                ++n;
            if (n >= kMinimumRun) {
                tokens.push_back(uint16_t(kRun + n));
                ++counts[257 + codeOf[n]];
                anyRun = true;
                i += n;
                continue;
            }
            for (size_t k = 0; k < n; ++k) {
                tokens.push_back(b);
                ++counts[b];
            }
            i += n;
            continue;
        }
        tokens.push_back(b);
        ++counts[b];
        ++i;
    }
    counts[kEndOfBlock] = 1;
    int literalCodes = kLiteralLengthCodes;
    while (literalCodes > kLiteralCodes && counts[literalCodes - 1] == 0)
        --literalCodes;
    uint8_t length[kLiteralLengthCodes];
    uint32_t code[kLiteralLengthCodes] = {};
    codeLengths(counts, literalCodes, 15, length);
    canonicalCodes(length, literalCodes, code);
    // One distance code: distance 1 with a one-bit code (zero) when the block has runs, none else.
    const uint8_t distanceLength = anyRun ? 1 : 0;

    // The lengths are sent with a code of their own: the literal/length lengths and the one
    // distance length.
    uint32_t lengthCounts[19] = {};
    for (int s = 0; s < literalCodes; ++s)
        ++lengthCounts[length[s]];
    ++lengthCounts[distanceLength];
    uint8_t lengthLength[19];
    uint32_t lengthCode[19] = {};
    codeLengths(lengthCounts, 19, 7, lengthLength);
    canonicalCodes(lengthLength, 19, lengthCode);

    out.put(final ? 1 : 0, 1);
    out.put(2, 2);                                      // dynamic Huffman codes
    out.put(uint32_t(literalCodes - kLiteralCodes), 5); // 257 + this many literal/length codes
    out.put(0, 5);                                      // 1 distance code
    out.put(15, 4);                                     // all 19 code length codes
    for (int symbol : kCodeLengthOrder)
        out.put(lengthLength[symbol], 3);
    for (int s = 0; s < literalCodes; ++s)
        out.put(lengthCode[length[s]], lengthLength[length[s]]);
    out.put(lengthCode[distanceLength], lengthLength[distanceLength]);

    for (const uint16_t t : tokens) {
        if (t < kRun) {
            out.put(code[t], length[t]);
            continue;
        }
        const uint32_t n = uint32_t(t - kRun);
        const int c = codeOf[n];
        out.put(code[257 + c], length[257 + c]);
        if (kLengthExtra[c]) out.put(n - uint32_t(kLengthBase[c]), kLengthExtra[c]);
        out.put(0, 1); // distance 1
    }
    out.put(code[kEndOfBlock], length[kEndOfBlock]);
}

size_t deflate(const uint8_t* data, size_t size, bool last, uint8_t* out, bool runs) {
    BitWriter writer(out);
    if (size == 0 && last) {
        // A final block of fixed codes holding only the end of block (seven zero bits).
        writer.put(1, 1);
        writer.put(1, 2);
        writer.put(0, 7);
    }
    for (size_t at = 0; at < size; at += kBlockSize) {
        const size_t n = std::min(kBlockSize, size - at);
        writeBlock(writer, data + at, n, at, last && at + n == size, runs);
    }
    if (!last) {
        // An empty stored block: three zero header bits, then the byte boundary, length 0 and its
        // complement.
        writer.put(0, 3);
        writer.align();
        writer.byte(0x00);
        writer.byte(0x00);
        writer.byte(0xff);
        writer.byte(0xff);
    }
    writer.align();
    return writer.size();
}

} // namespace

size_t deflateLiteralsBound(size_t size) {
    const size_t blocks = std::max<size_t>(1, (size + kBlockSize - 1) / kBlockSize);
    return size * 15 / 8 + blocks * (kBlockHeaderBytes + 4) + 16;
}

size_t deflateLiterals(const uint8_t* data, size_t size, bool last, uint8_t* out) {
    return deflate(data, size, last, out, false);
}

size_t deflateLiteralsAndRuns(const uint8_t* data, size_t size, bool last, uint8_t* out) {
    return deflate(data, size, last, out, true);
}

} // namespace gfx::detail
