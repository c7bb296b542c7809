/*
 * Checks how imageNamed finds pictures in a resource directory. PNGs and one undecodable file are
 * written to a temporary directory, the SCRIBLO_RESOURCES variable is pointed at it, and resources
 * are reloaded. Lookups are then checked: a bare name takes the @2x file at scale 2, a name with
 * an extension takes that exact file, and broken, missing or empty names give nothing.
 */
#include "platform/gfx/ImageNamed.h"
#include "platform/core/Resources.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageEncoder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using testing_support::ScopedEnv;
using testing_support::TempDir;

void writePng(const std::filesystem::path& path, int side) {
    // A blank picture is enough, since only the chosen file's size and scale are checked.
    auto image = gfx::Image::create(side, side);
    auto bytes = gfx::encodePNG(**image);
    testing_support::writeFile(path, std::string(bytes->begin(), bytes->end()));
}

TEST(ImageNamedTest, PrefersTheDoubleSizedPictureAndTakesNamesWithExtensions) {
    TempDir dir;
    writePng(dir.path() / "Cross@2x.png", 90);
    writePng(dir.path() / "Cross.png", 45);
    writePng(dir.path() / "Plain.png", 10);
    testing_support::writeFile(dir.path() / "Broken.png", "not a picture");
    ScopedEnv env("SCRIBLO_RESOURCES", dir.path().string());
    // Reloads so the lookups below see the temporary directory; it is reloaded again before the
    // test ends.
    core::Resources::reload();

    auto cross = gfx::imageNamed("Cross");
    ASSERT_TRUE(cross);
    EXPECT_EQ(cross->scale(), 2);
    // The 90-pixel double-sized file at scale 2 measures 45 points.
    EXPECT_EQ(cross->size().width, 45);
    // Naming the extension picks that file alone, at scale 1.
    auto single = gfx::imageNamed("Cross.png");
    ASSERT_TRUE(single);
    EXPECT_EQ(single->scale(), 1);
    EXPECT_EQ(single->size().width, 45);
    ASSERT_TRUE(gfx::imageNamed("Plain"));
    EXPECT_EQ(gfx::imageNamed("Plain")->scale(), 1);
    EXPECT_FALSE(gfx::imageNamed("Broken"));
    EXPECT_FALSE(gfx::imageNamed("Missing"));
    EXPECT_FALSE(gfx::imageNamed(""));
    core::Resources::reload();
}

} // namespace
