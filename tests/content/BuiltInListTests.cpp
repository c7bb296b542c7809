/*
 * Checks how SCBContentManager turns bundled property lists into filter and canvas-ratio records,
 * and how its overlay loaders and folder reader build their items. The fixture tests write a small
 * plist into a TempDir, pass its path to filtersFromPropertyList or canvasOptionsFromPropertyList,
 * and compare each field against the narrowing, defaults and rejections the reader applies. The
 * real-list tests call the completion-block loaders. Filters and canvas options answer before the
 * call returns, while overlays need the worker pool and then the main run loop drained before the
 * block has run.
 */
#include "content/SCBContentManager.h"

#include "model/SCBFilter.h"
#include "platform/core/Dispatch.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Resources.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/Image.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using testing_support::TempDir;
using testing_support::writeFile;

// Wraps a fragment in the XML plist header and root element, so each fixture spells out only the
// array or dict it tests.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// The fixture mixes reals, integers, strings and booleans and leaves many keys out, which pins how
// each kind is read and what an absent key becomes.
TEST(FilterCatalogue, FixtureShowsNarrowingForcedVectorsAndMissingKeys) {
    TempDir folder;
    const auto file = folder.path() / "Filters.plist";
    writeFile(file, plist(R"(<array><dict>
        <key>Name</key><string>Dawn</string>
        <key>Brightness</key><real>0.1</real>
        <key>Saturation</key><integer>2</integer>
        <key>Hue</key><real>-12.3</real>
        <key>ToneCurvePoint2x</key><real>0.5</real><key>ToneCurvePoint2y</key><real>0.6</real>
        <key>RedColorLevelx</key><real>0.1</real><key>RedColorLevely</key><real>0.9</real><key>RedColorLevelz</key><real>0.3</real>
        <key>GradientVector1color</key><string>ff8000</string>
        <key>GradientVector2color</key><string>not a colour</string>
        <key>GradientOpacity</key><real>0.25</real>
        <key>GradientBlendMode</key><integer>2</integer>
        <key>HasNoirEffect</key><true/>
        <key>AlphaColorLevelx</key><real>5</real>
        <key>GradientVector2x</key><real>7</real>
    </dict></array>)"));
    auto filters = SCBContentManager::filtersFromPropertyList(file);
    ASSERT_TRUE(filters.ok());
    ASSERT_EQ(filters->size(), 1u);
    const SCBFilter& filter = *(*filters)[0];
    EXPECT_EQ(filter.objectId, "Dawn");
    EXPECT_EQ(filter.name, "Dawn");
    // Reals pass through float, so 0.1 is stored as double(0.1f). In contrast 0.5 is exact in
    // float, which is why the tone-curve x further down is compared with plain 0.5.
    EXPECT_EQ(filter.brightness, double(0.1f));
    EXPECT_NE(filter.brightness, 0.1) << "read in single precision";
    // Integers widen exactly, so 2 reads back as 2.0.
    EXPECT_EQ(filter.saturation, 2.0);
    EXPECT_EQ(filter.hue, double(-12.3f));
    EXPECT_EQ(filter.contrast, 0.0) << "missing key";
    EXPECT_EQ(filter.toneCurvePoint2.x, 0.5);
    EXPECT_EQ(filter.toneCurvePoint2.y, double(0.6f));
    EXPECT_EQ(filter.toneCurvePoint4.x, 0.0);
    // Only x, y and z were given, so the fourth component keeps its zero.
    EXPECT_EQ(filter.redColorLevel, (core::ArchiveVector4{double(0.1f), double(0.9f), double(0.3f), 0}));
    EXPECT_EQ(filter.greenColorLevel, (core::ArchiveVector4{0, 0, 0, 0}));
    // The fixture sets AlphaColorLevelx to 5, yet the alpha level reads as {0, 1, 0, 0}, so that
    // channel's value is not taken from the file.
    EXPECT_EQ(filter.alphaColorLevel, (core::ArchiveVector4{0, 1, 0, 0}));
    EXPECT_EQ(filter.gradientVector1, (core::ArchiveVector2{0, 0}));
    // In the same way, GradientVector2x of 7 still yields {1000, 1000}. The first gradient vector,
    // with no keys at all, stays {0, 0}.
    EXPECT_EQ(filter.gradientVector2, (core::ArchiveVector2{1000, 1000}));
    ASSERT_TRUE(filter.gradientColor1);
    EXPECT_EQ(filter.gradientColor1->hexString(), "FF8000");
    // A string that does not parse as hex leaves the colour empty rather than filling in a
    // default.
    EXPECT_FALSE(filter.gradientColor2);
    EXPECT_EQ(filter.gradientOpacity, 0.25);
    EXPECT_EQ(filter.gradientBlendMode, 2);
    EXPECT_TRUE(filter.hasNoirEffect);
    EXPECT_FALSE(filter.hasFadeEffect);
    EXPECT_FALSE(filter.image) << "no preview named";
}

// Each case must give the same code-2 "File not found" error from both readers. The cases are no
// path, an absent file, an empty array, a dict root instead of an array, and undecodable bytes.
TEST(BuiltInLists, MissingEmptyOrDamagedListGivesFileNotFound) {
    TempDir folder;
    writeFile(folder.path() / "empty.plist", plist("<array/>"));
    writeFile(folder.path() / "dictionary.plist", plist("<dict><key>Name</key><string>x</string></dict>"));
    writeFile(folder.path() / "garbage.plist", "bplist00\x01\x02 not a list");
    const std::optional<std::filesystem::path> cases[] = {
        std::nullopt, folder.path() / "absent.plist", folder.path() / "empty.plist",
        folder.path() / "dictionary.plist", folder.path() / "garbage.plist"};
    for (const auto& path : cases) {
        const std::string title = path ? path->filename().string() : "no path";
        auto filters = SCBContentManager::filtersFromPropertyList(path);
        ASSERT_FALSE(filters.ok()) << title;
        EXPECT_EQ(filters.error().code, 2) << title;
        EXPECT_EQ(filters.error().description, "File not found");
        auto options = SCBContentManager::canvasOptionsFromPropertyList(path);
        ASSERT_FALSE(options.ok()) << title;
        EXPECT_EQ(options.error().code, 2) << title;
    }
}

// The seven entries cover an integer pair, a one-element array, a zero width, a negative width, an
// infinite width (1e999 overflows to infinity), a string component, and a mixed integer-and-real
// pair.
TEST(BuiltInLists, CanvasRatioFixture) {
    TempDir folder;
    const auto file = folder.path() / "CropRatios.plist";
    writeFile(file, plist(R"(<array>
        <dict><key>Name</key><string>Pin\nBoard\n2:3</string><key>Ratio</key><array><integer>1000</integer><integer>1500</integer></array></dict>
        <dict><key>Name</key><string>Odd</string><key>Ratio</key><array><real>1.5</real></array></dict>
        <dict><key>Name</key><string>Zero</string><key>Ratio</key><array><real>0</real><real>1</real></array></dict>
        <dict><key>Name</key><string>Negative</string><key>Ratio</key><array><real>-4</real><real>5</real></array></dict>
        <dict><key>Name</key><string>Endless</string><key>Ratio</key><array><real>1e999</real><real>1</real></array></dict>
        <dict><key>Name</key><string>Text</string><key>Ratio</key><array><string>4</string><real>5</real></array></dict>
        <dict><key>Name</key><string>Wide</string><key>Ratio</key><array><integer>16</integer><real>9</real></array></dict>
    </array>)"));
    auto options = SCBContentManager::canvasOptionsFromPropertyList(file);
    ASSERT_TRUE(options.ok());
    // Only entries with exactly two positive, finite, numeric components survive, which here means
    // the first and the last.
    ASSERT_EQ(options->size(), 2u) << "the entries whose ratio cannot frame anything are left out";
    // In the raw literal the name holds a backslash followed by n, while the expected value has
    // real newlines, so the reader turns that pair into a line break.
    EXPECT_EQ((*options)[0].name, "Pin\nBoard\n2:3");
    EXPECT_EQ((*options)[0].ratio, (SCBCanvasRatio{1000, 1500})) << "never reduced";
    EXPECT_EQ((*options)[1].name, "Wide");
    EXPECT_EQ((*options)[1].ratio, (SCBCanvasRatio{16, 9}));
    EXPECT_FALSE((*options)[0].image);

    // A list of nothing but such entries is an empty list.
    writeFile(file, plist(R"(<array>
        <dict><key>Name</key><string>Zero</string><key>Ratio</key><array><real>0</real><real>0</real></array></dict>
    </array>)"));
    // After rejected entries are dropped, a list with nothing left reports the same code-2 error
    // as an empty file.
    auto none = SCBContentManager::canvasOptionsFromPropertyList(file);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().code, 2);
}

// The real lists, with the pictures the build draws for them.
TEST(BuiltInLists, RealFilterListIsCompleteAndAnswersBeforeReturning) {
    std::vector<SCBFilterPtr> filters;
    bool called = false;
    // The block runs before this call returns, so called is checked straight away without pumping
    // any run loop.
    SCBContentManager::getFiltersWithCompletionBlock(
        [&](std::vector<SCBFilterPtr> list, std::optional<core::Error> error) {
            EXPECT_FALSE(error);
            filters = std::move(list);
            called = true;
        });
    ASSERT_TRUE(called);
    ASSERT_GE(filters.size(), 20u);
    // The first look is the neutral one: unit contrast and saturation, a red level of {0, 1, 0,
    // 0}, a tone-curve point on the diagonal at 0.25, and no gradient.
    const SCBFilter& neutral = *filters[0];
    EXPECT_EQ(neutral.brightness, 0);
    EXPECT_EQ(neutral.contrast, 1);
    EXPECT_EQ(neutral.saturation, 1);
    EXPECT_EQ(neutral.redColorLevel, (core::ArchiveVector4{0, 1, 0, 0}));
    EXPECT_EQ(neutral.toneCurvePoint1.x, 0.25);
    EXPECT_EQ(neutral.toneCurvePoint1.y, 0.25);
    EXPECT_EQ(neutral.gradientOpacity, 0);
    for (const auto& filter : filters)
        EXPECT_TRUE(filter->image) << filter->name << " has no preview";

    // Every look spells out every key, so no look loses a channel or its contrast to a missing key.
    const auto path = core::Resources::pathForResource("Filters", "plist");
    ASSERT_TRUE(path);
    // Reads the raw bundled bytes so the key sets are compared before the reader fills in any
    // defaults.
    std::ifstream in(*path, std::ios::binary);
    const core::Data bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto list = core::PropertyList::read(bytes);
    ASSERT_TRUE(list.ok());
    const auto& looks = *list->array();
    std::set<std::string> firstKeys;
    for (const auto& [key, value] : *looks[0].dictionary())
        firstKeys.insert(key);
    // The first look has 39 keys, and each later look must carry exactly the same set.
    EXPECT_EQ(firstKeys.size(), 39u);
    for (const auto& look : looks) {
        std::set<std::string> keys;
        for (const auto& [key, value] : *look.dictionary())
            keys.insert(key);
        // Falling back to "?" keeps the failure message readable for a look that has no Name.
        EXPECT_EQ(keys, firstKeys) << look["Name"].stringOr("?");
    }
}

TEST(BuiltInLists, RealCanvasRatiosAnswerBeforeReturning) {
    std::vector<SCBCanvasOption> options;
    bool called = false;
    // Like the filter loader, this answers before returning. Option 0 must be "Original", and the
    // 9:16 entry must exist under the name shown.
    SCBContentManager::getCanvasOptionsWithCompletionBlock(
        [&](std::vector<SCBCanvasOption> list, std::optional<core::Error> error) {
            EXPECT_FALSE(error);
            options = std::move(list);
            called = true;
        });
    ASSERT_TRUE(called);
    ASSERT_GE(options.size(), 6u);
    EXPECT_EQ(options[0].name, "Original");
    bool seenStory = false;
    for (const auto& option : options) {
        EXPECT_TRUE(option.image) << option.name;
        EXPECT_GT(option.ratio.width, 0);
        EXPECT_GT(option.ratio.height, 0);
        if (option.ratio == SCBCanvasRatio{9, 16}) {
            seenStory = true;
            EXPECT_EQ(option.name, "Story\n9:16");
        }
    }
    EXPECT_TRUE(seenStory);
}

TEST(BuiltInLists, OverlayThumbnailsAndReadyItemsAreDrawn) {
    // The overlay block is posted to the main loop, so the loop is bound here and drained only
    // after the worker pool goes idle.
    core::RunLoop::main().bindToCurrentThread();
    std::vector<SCBOverlayPtr> overlays;
    SCBContentManager::getOverlaysWithCompletionBlock(
        [&](std::vector<SCBOverlayPtr> list, std::optional<core::Error>) { overlays = std::move(list); });
    core::WorkerPool::shared().waitIdle();
    core::RunLoop::main().runUntilIdle();
    ASSERT_EQ(overlays.size(), 99u);
    for (const auto& overlay : overlays)
        EXPECT_TRUE(overlay->thumbnailImage) << overlay->identifier;
    // Entries 0 and 1 come with a ready overlay item at full opacity, with blend modes 2 and 1
    // respectively.
    for (int i : {0, 1}) {
        ASSERT_TRUE(overlays[i]->overlayItem);
        EXPECT_TRUE(overlays[i]->overlayItem->image);
        EXPECT_EQ(overlays[i]->overlayItem->imageOpacity, 1);
    }
    EXPECT_EQ(overlays[0]->overlayItem->blendMode, 2);
    EXPECT_EQ(overlays[1]->overlayItem->blendMode, 1);
    // Full-size pictures are 1600 pixels on their longer side.
    auto full = SCBContentManager::resourceImageNamed(*overlays[40]->fileName);
    ASSERT_TRUE(full);
    EXPECT_EQ(std::max(full->pixelWidth(), full->pixelHeight()), 1600);
}

TEST(BuiltInLists, OverlayFolderReader) {
    TempDir folder;
    // The files hold no image data. The reader takes the blend mode from the name alone, lists the
    // .txt file too, and gives it mode 0 because it has no blend suffix.
    for (const char* name : {"b-x-SCBBlendModeScreen.png", "A-SCBBlendModeOverlay.jpg", "c.txt"})
        writeFile(folder.path() / name, "not a picture");
    const auto items = SCBContentManager::getOverlayWithFolderPath(folder.path());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->blendMode, 2) << "A- sorts before b- ignoring case";
    EXPECT_EQ(items[1]->blendMode, 1);
    EXPECT_EQ(items[2]->blendMode, 0);
    for (const auto& item : items) {
        EXPECT_EQ(item->imageOpacity, 1);
        // Reading a folder never decodes the pictures, so every item's image stays empty here.
        EXPECT_FALSE(item->image);
    }
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(SCBContentManager::getOverlayWithFolderPath(folder.path() / "absent").empty());
}

} // namespace
