/*
 * Tests the dynamic Value tree. JSON parsing keeps integers apart from reals and survives a round
 * trip. Typed reads of the wrong kind, or down a missing path, give nothing or the fallback.
 * Malformed, deeply nested or out-of-range input fails or is read as a real instead.
 */
#include "platform/core/Value.h"

#include <gtest/gtest.h>

using namespace core;

TEST(Value, JsonRoundTripKeepsKinds) {
    auto parsed = Value::fromJson(R"({"a": 1, "b": 2.5, "c": "x", "d": [true, null], "e": {"f": -3}})");
    ASSERT_TRUE(parsed.ok());
    const Value& v = *parsed;
    EXPECT_EQ(v["a"].kind(), Value::Kind::Integer);
    EXPECT_EQ(v["b"].kind(), Value::Kind::Real);
    EXPECT_EQ(v["c"].stringOr(""), "x");
    EXPECT_EQ(*v["d"][0].boolean(), true);
    EXPECT_TRUE(v["d"][1].isNull());
    EXPECT_EQ(v["e"]["f"].intOr(0), -3);
    // Printing and reparsing must give an equal tree, so the kinds chosen on the first parse
    // survive being written out.
    auto again = Value::fromJson(v.toJson());
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, v);
}

TEST(Value, WrongKindsReadAsAbsent) {
    const Value v(Value::Dictionary{{"n", "12"}, {"list", Value::Array{1}}});
    EXPECT_EQ(v["n"].integer(), std::nullopt);
    EXPECT_EQ(v["n"].intOr(7), 7);
    // Indexing with the wrong key type, past the end or through a missing key yields Null rather
    // than failing, so chained lookups need no checks.
    EXPECT_EQ(v["list"]["x"].kind(), Value::Kind::Null);
    EXPECT_EQ(v["list"][5].kind(), Value::Kind::Null);
    EXPECT_EQ(v["missing"]["deeper"][0].stringOr("none"), "none");
    EXPECT_EQ(Value(true).integer(), std::nullopt);
}

TEST(Value, MalformedAndHostileJsonGivesAnError) {
    // 100000 unclosed brackets: the parser must give an error for this depth rather than crash.
    const std::string deep(100000, '[');
    for (const std::string& text :
         {std::string("{"), std::string("[1,]"), std::string(""), std::string("nul"), deep}) {
        auto parsed = Value::fromJson(text);
        EXPECT_FALSE(parsed.ok()) << text.substr(0, 10);
    }
}

TEST(Value, HugeNumbersDoNotOverflowIntegerReads) {
    // 1e300 is far beyond int64. 18446744073709551615 is 2^64-1, above the largest int64 (2^63-1),
    // so it is kept as a real.
    auto parsed = Value::fromJson("[1e300, 18446744073709551615]");
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ((*parsed)[0].integer(), std::nullopt);
    EXPECT_EQ((*parsed)[1].kind(), Value::Kind::Real);
}
