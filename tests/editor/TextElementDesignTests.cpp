// The editor's side of the model and text-style records: the design of a new element sets every
// field, a reopened text is bound to the table's style again, an image watermark's size waits for
// its picture, and typed texts are cleaned.

#include "editor/SCBTextElementDesign.h"

#include "content/SCBContentArchiving.h"
#include "foundation/SCBNotificationNames.h"
#include "model/SCBProject.h"
#include "model/SCBWatermark.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/gfx/ImageOps.h"
#include "tests/support/TestSupport.h"
#include "textstyles/SCBSlabText.h"
#include "textstyles/SCBTextStylesManager.h"

#include <gtest/gtest.h>

namespace {

// Uniform picture for createDefault to sample, 40 x 30 unless a size is given; the result of
// solidColorImage is dereferenced straight away to get the image.
gfx::ImagePtr filled(const gfx::Color& color, gfx::Size size = {40, 30}) {
    return *gfx::solidColorImage(size, color);
}

// Each test runs with SCRIBLO_HOME pointed at its own temporary directory. home is declared before
// env because members initialise in order and env reads home's path. TearDown clears the
// handed-over text key, so a value one test leaves cannot become the next createDefault's text.
class TextElementDesign : public ::testing::Test {
protected:
    testing_support::TempDir home;
    testing_support::ScopedEnv env{"SCRIBLO_HOME", home.path().string()};
    core::UserDefaults& defaults = core::UserDefaults::standard();
    void TearDown() override { defaults.setObject(core::Value(), kSCBInputTextDefaultsKey); }
};

// Pins every field of a fresh design against one known single-colour background, so a change to
// any default shows up here.
TEST_F(TextElementDesign, TheDefaultDesignSetsEveryField) {
    const gfx::Color photo{0.2, 0.4, 0.6, 1};
    const auto design = SCBTextElementDesign::createDefault(filled(photo));
    EXPECT_EQ(design->text, "DOUBLE TAP TO EDIT TEXT");
    EXPECT_EQ(design->textStyle, SCBTextStylesManager::sharedManager().getTextStyles().front());
    // The complement (0.8, 0.6, 0.4) sums to 1.8: white text.
    ASSERT_EQ(design->colors.size(), 1u);
    EXPECT_EQ(design->colors[0], gfx::Color::white());
    EXPECT_EQ(design->opacity, 1);
    EXPECT_EQ(design->scale, 1);
    EXPECT_EQ(design->rotationAngle, 0);
    EXPECT_EQ(design->position, gfx::Point(0, 0));
    EXPECT_EQ(design->shadowOpacity, 0);
    EXPECT_EQ(design->shadowColor, gfx::Color::black());
    EXPECT_EQ(design->shadowOffset, gfx::Size(0, 0));
    EXPECT_EQ(design->shadowBlurRadius, 5);
    EXPECT_EQ(design->gradientFillOpacity, 0);
    EXPECT_EQ(design->gradientReferencePoints, (std::vector<gfx::Point>{{0.5, 0.25}, {0.5, 1}}));
    EXPECT_EQ(design->gradientStartColor, gfx::Color::white());
    // The end colour is the photo's own average, not the text colour's opposite.
    ASSERT_TRUE(design->gradientEndColor);
    // Red and blue are compared within 0.01 rather than for equality; green and alpha of the end
    // colour are not checked.
    EXPECT_NEAR(design->gradientEndColor->red, photo.red, 0.01);
    EXPECT_NEAR(design->gradientEndColor->blue, photo.blue, 0.01);
    EXPECT_EQ(design->eraserSize, 25);
    EXPECT_EQ(design->eraserIntensity, 1);
    EXPECT_EQ(design->threeDRotateAngleForX, 0);
    EXPECT_EQ(design->threeDRotateAngleForY, 0);
    EXPECT_EQ(design->threeDPerspectiveValue, 0.5);
    EXPECT_FALSE(design->eraseMaskImage);
    EXPECT_FALSE(design->highResolutionEraseMaskImage);
}

// Traced with the complement rule, the light grey's complement (0.1, 0.1, 0.1) sums to 0.3 and
// gives black, and the dark grey's (0.9, 0.9, 0.9) sums to 2.7 and gives white. A fully clear
// canvas gives black. In each case the gradient's start colour follows the text colour.
TEST_F(TextElementDesign, TheTextColourStandsAgainstTheBackground) {
    struct Case {
        const char* name;
        gfx::Color background;
        gfx::Color text;
    };
    for (const Case& c : {Case{"clear canvas", gfx::Color::clear(), gfx::Color::black()},
                          Case{"light photo", {0.9, 0.9, 0.9, 1}, gfx::Color::black()},
                          Case{"dark photo", {0.1, 0.1, 0.1, 1}, gfx::Color::white()}}) {
        SCOPED_TRACE(c.name);
        const auto design = SCBTextElementDesign::createDefault(filled(c.background));
        EXPECT_EQ(design->colors, std::vector<gfx::Color>{c.text});
        EXPECT_EQ(design->gradientStartColor, c.text);
    }
}

// The text handed over through the defaults key is consumed: the first design takes it and the key
// is removed, so the next design falls back to the placeholder text.
TEST_F(TextElementDesign, AHandedOverTextIsUsedOnce) {
    defaults.setObject(core::Value("Hello there"), kSCBInputTextDefaultsKey);
    EXPECT_EQ(SCBTextElementDesign::createDefault(filled(gfx::Color::white()))->text, "Hello there");
    EXPECT_FALSE(defaults.has(kSCBInputTextDefaultsKey));
    EXPECT_EQ(SCBTextElementDesign::createDefault(filled(gfx::Color::white()))->text,
              "DOUBLE TAP TO EDIT TEXT");

    // An empty one is removed and the default text used.
    defaults.setObject(core::Value(""), kSCBInputTextDefaultsKey);
    EXPECT_EQ(SCBTextElementDesign::createDefault(filled(gfx::Color::white()))->text,
              "DOUBLE TAP TO EDIT TEXT");
    EXPECT_FALSE(defaults.has(kSCBInputTextDefaultsKey));
}

// Round-trips a project through the keyed archiver. The three register calls come first so that
// the model, text-style and content classes can be archived and read back.
TEST_F(TextElementDesign, AReopenedTextIsBoundToTheTablesStyleByName) {
    registerModelArchiveClasses();
    registerTextStyleArchiveClasses();
    registerContentArchiveClasses();
    auto& manager = SCBTextStylesManager::sharedManager();
    // at(3) needs the shared table to hold at least four styles.
    const auto style = manager.getTextStyles().at(3);
    auto slabText = std::make_shared<SCBSlabText>(style, "HELLO WORLD", 200,
                                                  std::vector<gfx::Color>{gfx::Color::white()}, false);
    auto project = std::make_shared<SCBProject>();
    project->slabTextItems = {std::make_shared<SCBSlabTextItem>(
                                  slabText, SCBTextElementDesign::createDefault(filled(gfx::Color::white()))),
                              std::make_shared<SCBSlabTextItem>(nullptr, nullptr)};
    auto data = core::KeyedArchiver::archivedData(std::shared_ptr<const SCBProject>(project));
    ASSERT_TRUE(data.ok());
    auto reopened = core::KeyedUnarchiver::unarchiveObjectOfClass<SCBProject>(*data);
    ASSERT_TRUE(reopened.ok()) << reopened.error().description;
    ASSERT_EQ((*reopened)->slabTextItems.size(), 2u);

    const auto& item = *(*reopened)->slabTextItems[0];
    auto archived = std::dynamic_pointer_cast<SCBSlabText>(item.slabText);
    ASSERT_TRUE(archived);
    // The archive keeps the style's name alone.
    EXPECT_NE(archived->textStyle, style);
    EXPECT_EQ(archived->textStyle->name, style->name);

    // restoredSlabText finds the archived style's name in the shared table, so the restored text
    // holds the table's own style object rather than the archive's copy.
    const auto restored = SCBTextElementDesign::restoredSlabText(item);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->textStyle, style);
    EXPECT_EQ(restored->text(), "HELLO WORLD");

    // The second item, archived with neither slab text nor design, survives the round trip, and
    // restoredSlabText gives nothing for it.
    EXPECT_FALSE(SCBTextElementDesign::restoredSlabText(*(*reopened)->slabTextItems[1]));
}

// An empty watermark is 0 x 0. With a 200 x 51 picture it takes half the pixel size, 100 x 25.5,
// which comes out as 26.
TEST(WatermarkSize, AnImageWatermarkHasItsSizeOnceItsPictureIsLoaded) {
    SCBWatermark watermark;
    EXPECT_EQ(watermark.size(), gfx::Size(0, 0));
    watermark.image = filled(gfx::Color::black(), {200, 51});
    EXPECT_EQ(watermark.size(), gfx::Size(100, 26));
}

// Typed text is trimmed at both ends, and a run of two or more whitespace characters becomes one
// space. A lone tab or line break inside stays as typed, and all-whitespace input becomes empty.
TEST(CleanedText, TrimsAndJoinsRunsOfSpaces) {
    struct Case {
        const char* typed;
        const char* drawn;
    };
    for (const Case& c : {Case{"  hello world \n", "hello world"}, Case{"two  words", "two words"},
                          Case{"tab\t\there", "tab here"}, Case{"one\ttab", "one\ttab"},
                          Case{"line\nbreak", "line\nbreak"}, Case{" \t \n ", ""}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(SCBTextElementDesign::cleanedText(c.typed), c.drawn);
    }
}

} // namespace
