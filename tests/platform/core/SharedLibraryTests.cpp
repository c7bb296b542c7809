/*
 * Opens the system maths library, binds cos through a typed function pointer and checks its
 * result, then checks that a failed bind leaves the pointer null and that both kinds of error name
 * the library.
 */
#include "platform/core/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SharedLibraryTest, OpensBindsAndNamesWhatIsMissing) {
    auto math = core::SharedLibrary::open("libm.so.6");
    ASSERT_TRUE(math.ok()) << math.error().description;
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(math->bind(cosine, "cos"));
    EXPECT_EQ(cosine(0.0), 1.0);
    int (*absent)() = nullptr;
    // A failed bind returns false and the pointer stays null.
    EXPECT_FALSE(math->bind(absent, "no_such_function_here"));
    EXPECT_EQ(absent, nullptr);
    EXPECT_NE(core::missingLibraryFunction(*math).description.find("libm.so.6"), std::string::npos);

    auto missing = core::SharedLibrary::open("libscriblo-none.so.9");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().description.find("libscriblo-none.so.9"), std::string::npos);
    // Never the program itself.
    EXPECT_FALSE(core::SharedLibrary::open("").ok());
}

} // namespace
