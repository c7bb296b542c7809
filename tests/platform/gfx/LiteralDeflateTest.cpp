#include "platform/gfx/LiteralDeflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// zlib's raw inflate over the whole stream; empty when zlib rejects it or it does not end.
Bytes inflateRaw(const Bytes& stream, size_t expected) {
    Bytes out(expected + 1);
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return {};
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = uInt(stream.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    const int rc = inflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : Bytes{};
}

void append(Bytes& stream, const Bytes& data, bool last, bool runs = false) {
    const size_t at = stream.size();
    stream.resize(at + gfx::detail::deflateLiteralsBound(data.size()));
    const size_t written =
        runs ? gfx::detail::deflateLiteralsAndRuns(data.data(), data.size(), last, stream.data() + at)
             : gfx::detail::deflateLiterals(data.data(), data.size(), last, stream.data() + at);
    ASSERT_LE(written, stream.size() - at);
    stream.resize(at + written);
}

} // namespace

// Each input is written as two pieces, the first left open, and must come back whole through
// zlib: the pieces join into one stream, and every code is one zlib accepts.
TEST(LiteralDeflate, PiecesJoinIntoOneStreamZlibReads) {
    std::mt19937 random(7);
    auto bytes = [&](size_t n, auto value) {
        Bytes b(n);
        for (size_t i = 0; i < n; ++i)
            b[i] = uint8_t(value(i));
        return b;
    };
    std::geometric_distribution<int> geometric(0.4);
    struct Case {
        std::string name;
        Bytes first, second;
    };
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"one byte value", bytes(1000, [](size_t) { return 42; }), bytes(3, [](size_t) { return 42; })},
        {"uniform noise over several blocks", bytes(200000, [&](size_t) { return random() & 0xff; }),
         bytes(70000, [&](size_t) { return random() & 0xff; })},
        // Counts falling off by powers of two make a plain Huffman tree deeper than 15 bits.
        {"steep counts", bytes(300000, [&](size_t) { return std::min(geometric(random), 255); }),
         bytes(5000, [&](size_t i) { return i % 256; })},
        {"empty first piece", {}, bytes(10, [](size_t i) { return i; })},
        // Runs of every length from 1 to 600 (each length code and its extra bits, runs longer
        // than one length can say), some across the 64 KiB block boundary, between noise.
        {"runs of every length",
         bytes(200000,
               [&, length = size_t(0), left = size_t(0)](size_t) mutable {
                   if (left == 0) left = length = length % 600 + 1;
                   --left;
                   return left == 0 ? int(random() & 0xff) : int(length & 7);
               }),
         bytes(1000, [](size_t) { return 0; })},
    };
    for (const bool runs : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + (runs ? " with runs" : ""));
            Bytes stream;
            append(stream, c.first, false, runs);
            append(stream, c.second, true, runs);
            Bytes whole = c.first;
            whole.insert(whole.end(), c.second.begin(), c.second.end());
            const Bytes back = inflateRaw(stream, whole.size());
            ASSERT_EQ(back.size(), whole.size());
            EXPECT_TRUE(back == whole);
        }
}

TEST(LiteralDeflate, RunsOfZerosCostAFractionOfTheirBytes) {
    // Filtered smooth pictures: rows of zeros with a little noise. Runs code them in a few bits
    // per run; literals could not go below one bit per byte.
    std::mt19937 random(5);
    Bytes data(1 << 18);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = i % 97 < 90 ? 0 : uint8_t(random());
    Bytes literals, runs;
    append(literals, data, true, false);
    append(runs, data, true, true);
    EXPECT_LT(runs.size() * 2, literals.size());
    EXPECT_EQ(inflateRaw(runs, data.size()), data);
}

TEST(LiteralDeflate, NoisyDataCompressesLikeItsEntropy) {
    // Bytes of a narrow spread (about 4.1 bits of entropy): coded near that, well under 8 bits.
    std::mt19937 random(3);
    std::normal_distribution<double> spread(128, 4);
    Bytes data(1 << 18);
    for (uint8_t& b : data)
        b = uint8_t(std::lround(spread(random)));
    Bytes stream;
    append(stream, data, true);
    EXPECT_LT(stream.size(), data.size() * 4.3 / 8);
    EXPECT_EQ(inflateRaw(stream, data.size()), data);
}
