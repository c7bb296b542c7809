// The soak's reading of "the same records": what a design archived again after a trip through a
// window of another size writes is the same; a value changed beyond rounding, an entry lost or a
// picture of other pixels is not, and the difference is named. And of "the same thumbnail": lines
// drawn a fraction of a pixel elsewhere are; a line moved, lost or recoloured is not; and a
// thumbnail is held to it only while the watermarks are those it was drawn with.

#include "tools/soak/SoakDesigns.h"

#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextElementView.h"
#include "Views/ImageEditorView/SCBElementsView.h"
#include "foundation/SCBConstants.h"
#include "foundation/UIImageExtension.h"
#include "model/SCBProjectsManager.h"
#include "model/SCBWatermarksManager.h"
#include "panels/SCBWatermarkDesignerViewController.h"
#include "platform/core/ArchiveFormat.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageEncoder.h"
#include "tests/editor/EditorHarness.h"

#include <gtest/gtest.h>

namespace {

core::Data png(std::uint32_t corner) {
    auto image = imageFromColor(gfx::Color{0.2, 0.4, 0.6}, {8, 8});
    image->setPixel(0, 0, corner);
    return *gfx::encodePNG(*image);
}

// A design record as an archive: a point and a size as the archiver writes them, reals, texts, a
// picture and a list.
core::Data archive(double x, double scale, core::Data mask, int items = 2, std::string text = "Hello") {
    core::Value::Array list;
    for (int i = 0; i < items; ++i)
        list.push_back(
            core::Value(core::Value::Dictionary{{"text", core::Value(text)}, {"index", core::Value(i)}}));
    const core::Value record(core::Value::Dictionary{
        {"position", core::Value(core::detail::pairString(x, 240.25))},
        {"frame", core::Value("{{0, 0}, {375, 500}}")},
        {"scale", core::Value(scale)},
        {"eraseMaskImage", core::Value(std::move(mask))},
        {"items", core::Value(std::move(list))},
    });
    return *core::KeyedArchiver::archivedDataWithValue(record);
}

TEST(SoakRecords, TheSameToWithinRoundingAndNamedWhereTheyDiffer) {
    const double x = 123.456, scale = 0.88;
    // A position and scale multiplied by a window's canvas scale and divided by it again.
    const double k = 854.0 / 375.0;
    const core::Data made = archive(x, scale, png(0xff336699));
    ASSERT_NE(x * k / k, x);
    ASSERT_NE(scale * k / k, scale);
    EXPECT_EQ(soak::recordsDiffer(made, archive(x * k / k, scale * k / k, png(0xff336699))), std::nullopt);
    EXPECT_EQ(soak::recordsDiffer(made, made), std::nullopt);

    struct Case {
        const char* what;
        core::Data other;
        const char* named; // in the difference's words
    } cases[] = {
        {"a point moved", archive(x + 0.01, scale, png(0xff336699)), "123.466"},
        {"a scale changed", archive(x, scale * 1.001, png(0xff336699)), "0.8808"},
        {"a picture of other pixels", archive(x, scale, png(0xff000000)), "other pixels"},
        {"an entry lost", archive(x, scale, png(0xff336699), 1), "entries"},
        {"a text changed", archive(x, scale, png(0xff336699), 2, "Hallo"), "Hallo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto difference = soak::recordsDiffer(made, c.other);
        ASSERT_TRUE(difference.has_value());
        EXPECT_NE(difference->find(c.named), std::string::npos) << *difference;
    }
}

// Ten upright lines a pixel wide over a clear picture, as a style's stripes are drawn: from x, three
// pixels apart, in the colour; `moved` puts the fifth one `by` further on, `lost` leaves it out.
gfx::ImagePtr stripes(double x, gfx::Color colour = gfx::Color{0, 0, 0}, double by = 0, bool lost = false) {
    auto context = gfx::Context::create({60, 40});
    if (!context.ok()) return nullptr;
    (*context)->setFillColor(colour);
    for (int i = 0; i < 10; ++i)
        if (i != 4 || !lost) (*context)->fillRect({x + 3 * i + (i == 4 ? by : 0), 0, 1, 40});
    return (*context)->target();
}

TEST(SoakThumbnails, TheSameToWithinRoundingAndNotWhenALineMovesOrChanges) {
    // Each line straddles two pixels, nine tenths in one; a tenth of a pixel on it fills that one.
    const gfx::ImagePtr drawn = stripes(10.9);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(soak::thumbnailsDiffer(*drawn, *drawn), std::nullopt);
    EXPECT_EQ(soak::thumbnailsDiffer(*drawn, *stripes(11)), std::nullopt);
    EXPECT_EQ(soak::thumbnailsDiffer(*drawn, *stripes(10.8)), std::nullopt);

    const struct {
        const char* what;
        gfx::ImagePtr other;
    } cases[] = {
        {"a line moved by two pixels", stripes(10.9, gfx::Color{0, 0, 0}, 2)},
        {"a line lost", stripes(10.9, gfx::Color{0, 0, 0}, 0, true)},
        {"the lines recoloured", stripes(10.9, gfx::Color{0.8, 0.1, 0.1})},
        {"the lines a little lighter", stripes(10.9, gfx::Color{0.3, 0.3, 0.3})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto difference = soak::thumbnailsDiffer(*drawn, *c.other);
        ASSERT_TRUE(difference.has_value());
        EXPECT_NE(difference->find("pixels differ"), std::string::npos) << *difference;
    }
    EXPECT_EQ(soak::thumbnailsDiffer(*drawn, *imageFromColor(gfx::Color{0, 0, 0}, {30, 20})),
              "its size became 30 x 20");
}

// A photo of 60 x 40 in one colour under a line, as a thumbnail draws it, with `clear` lines left
// clear along its bottom edge (the photo cut out and fitted a little shorter), the line crossing them.
gfx::ImagePtr photoWithStrip(int clear) {
    auto context = gfx::Context::create({60, 40});
    if (!context.ok()) return nullptr;
    gfx::Context& cx = **context;
    cx.setFillColor(gfx::Color{0.2, 0.5, 0.7});
    cx.fillRect({0, 0, 60, 40.0 - clear});
    cx.setFillColor(gfx::Color{1, 1, 1});
    cx.fillRect({20, 0, 2, 40});
    return cx.target();
}

TEST(SoakThumbnails, AClearStripOfAFewLinesAlongAnEdgeIsRounding) {
    const gfx::ImagePtr whole = photoWithStrip(0);
    ASSERT_TRUE(whole);
    EXPECT_EQ(soak::thumbnailsDiffer(*whole, *photoWithStrip(2)), std::nullopt);
    EXPECT_EQ(soak::thumbnailsDiffer(*photoWithStrip(3), *whole), std::nullopt);
    // A photo a fifth shorter is not.
    const auto difference = soak::thumbnailsDiffer(*whole, *photoWithStrip(8));
    ASSERT_TRUE(difference.has_value());
    EXPECT_NE(difference->find("pixels differ"), std::string::npos) << *difference;
}

// The watch as a soak run looks with it: at each step, once the saves it started are written.
class SoakDesignWatch : public ::testing::Test {
protected:
    SoakDesignWatch() { editor_testing::registerProjectArchiveClasses(); }

    std::optional<std::string> step(const SCBProjectEditViewControllerPtr& editor, bool input = false,
                                    std::optional<std::vector<std::string>> listed = std::nullopt) {
        host.settleSaves();
        return watch->check({editor, std::move(listed), input});
    }
    // A new design with a text, saved as the focus goes; its project's id.
    std::string saveNewDesign(bool watermarked = false) {
        auto editor = host.showNewDesign();
        EXPECT_EQ(step(editor), std::nullopt);
        editor->applySlabTextElementViewDesign(editor->createDefaultSlabTextElementViewDesign(), true, false);
        host.advance(1);
        if (watermarked) {
            SCBWatermarkDesignerViewController designer;
            editor->watermarkDesignerViewControllerDismissedWithText(designer, "Ana Studio");
        }
        editor->saveForBackground();
        EXPECT_EQ(step(editor), std::nullopt);
        EXPECT_EQ(step(nullptr), std::nullopt);
        return editor->startingProject ? editor->startingProject->projectID : std::string();
    }
    // Opened again as Edit reads it, and shown.
    SCBProjectEditViewControllerPtr reopen(const std::string& projectID) {
        auto project = SCBProjectsManager::loadProjectWithID(projectID);
        auto background = SCBProjectsManager::loadBackgroundImageWithProjectID(projectID);
        EXPECT_TRUE(project.ok() && background.ok());
        if (!project.ok() || !background.ok()) return nullptr;
        (*project)->backgroundImage = *background;
        (*project)->thumbnailImage = SCBProjectsManager::getThumbnailImageWithProjectID(projectID);
        auto editor = SCBProjectEditViewController::createWithProject(*project, {});
        host.show(editor);
        host.advance(2);
        EXPECT_EQ(step(editor), std::nullopt);
        return editor;
    }
    // Saved as the focus goes, then closed: what broke.
    std::optional<std::string> saveAndClose(const SCBProjectEditViewControllerPtr& editor) {
        editor->saveForBackground();
        auto broken = step(editor);
        EXPECT_EQ(step(nullptr), std::nullopt);
        return broken;
    }
    std::optional<std::string> reopenAndSave(const std::string& projectID) {
        auto editor = reopen(projectID);
        if (!editor) return "not opened";
        return saveAndClose(editor);
    }

    editor_testing::EditorHost host;
    std::unique_ptr<soak::DesignWatch> watch = std::make_unique<soak::DesignWatch>();
};

// The active watermark shows on every design opened: a project saved before it was made gains it
// in the thumbnail written when it is opened again and saved without an edit, which is no change of
// its design; one saved while it was there is held to its thumbnail.
TEST_F(SoakDesignWatch, AThumbnailIsHeldOnlyToTheWatermarksItWasDrawnWith) {
    const std::string plain = saveNewDesign(false);
    ASSERT_FALSE(plain.empty());
    const std::string marked = saveNewDesign(true);
    ASSERT_FALSE(marked.empty());
    ASSERT_NE(SCBWatermarksManager::getActiveWatermark(), nullptr);

    EXPECT_EQ(reopenAndSave(plain), std::nullopt);
    EXPECT_EQ(watch->counts().records, 1);
    EXPECT_EQ(watch->counts().thumbnails, 0);
    // Drawn with the watermark now, and held to that.
    EXPECT_EQ(reopenAndSave(plain), std::nullopt);
    EXPECT_EQ(reopenAndSave(marked), std::nullopt);
    EXPECT_EQ(watch->counts().thumbnails, 2);

    // Without the watermark it showed, the thumbnail is not the same.
    SCBWatermarksManager::removeActiveWatermark();
    auto editor = reopen(marked);
    ASSERT_NE(editor, nullptr);
    SCBWatermarksManager::setAsActiveWatermark(SCBWatermarksManager::getWatermarks()->front());
    editor->saveForBackground();
    const auto broken = step(editor);
    ASSERT_TRUE(broken.has_value());
    EXPECT_NE(broken->find("changed its thumbnail"), std::string::npos) << *broken;
}

// A design opened again is held to its records whenever the editor counted no edit, through
// windows of other sizes: a text the window moved is a break; one the user moved is not, whether
// the editor counted it or not (the eraser's sliders and RESET 3D change a design uncounted).
TEST_F(SoakDesignWatch, ADesignWithoutAnEditIsHeldToItsRecordsAcrossResizes) {
    // The design's text, moved as a drag would move it.
    const auto moveText = [](SCBProjectEditViewController& editor) {
        for (const auto& view : editor.imageEditorView->elementsView()->subviews())
            if (auto text = std::dynamic_pointer_cast<SCBSlabTextElementView>(view))
                text->setCenter({text->center().x + 40, text->center().y});
    };
    const struct {
        const char* what;
        bool moved, counted, input;
        bool breaks;
    } cases[] = {
        {"not moved", false, false, false, false},
        {"moved by the window", true, false, false, true},
        {"moved by the user, counted", true, true, true, false},
        {"moved by the user, uncounted", true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A run ends at its first break: each case is a run of its own.
        watch = std::make_unique<soak::DesignWatch>();
        const std::string projectID = saveNewDesign();
        ASSERT_FALSE(projectID.empty());
        auto editor = reopen(projectID);
        ASSERT_NE(editor, nullptr);
        // Through a smaller window and back, the text moved in between.
        host.screen().resize({320, 480});
        host.advance(1);
        if (c.moved) moveText(*editor);
        if (c.counted) editor->beganEditing = true;
        ASSERT_EQ(step(editor, c.input), std::nullopt);
        host.screen().resize({375, 812});
        host.advance(1);
        ASSERT_EQ(step(editor), std::nullopt);
        editor->saveForBackground();
        const auto broken = step(editor);
        ASSERT_EQ(broken.has_value(), c.breaks) << broken.value_or("held");
        if (broken) EXPECT_NE(broken->find("changed its records"), std::string::npos) << *broken;
        EXPECT_EQ(watch->counts().records, c.moved ? 0 : 1);
    }
}

// Every project the application wrote is in the PROJECTS list whenever the home screen shows it; a
// project that was on disk before the run, left out (as the list leaves out what Edit refuses), is
// not the application's fault until it writes it.
TEST_F(SoakDesignWatch, AProjectWrittenIsListed) {
    // A folder the application did not write: an archive it cannot read.
    const std::string foreign = SCBProjectsManager::generateProjectID();
    const auto folder = SCBConstants::getApplicationProjectsDirectory() / foreign;
    std::filesystem::create_directories(folder);
    testing_support::writeFile(folder / "project.SCB", "not an archive");
    watch = std::make_unique<soak::DesignWatch>();

    const std::string projectID = saveNewDesign();
    ASSERT_FALSE(projectID.empty());
    // As the store lists them (without the foreign one).
    std::vector<std::string> listed;
    for (const auto& project : SCBProjectsManager::loadProjects())
        listed.push_back(project->projectID);
    ASSERT_EQ(listed, std::vector<std::string>{projectID});
    EXPECT_EQ(step(nullptr, false, listed), std::nullopt);
    EXPECT_EQ(watch->counts().listings, 1);
    // No list on screen: nothing to look at.
    EXPECT_EQ(step(nullptr, false, std::nullopt), std::nullopt);
    EXPECT_EQ(watch->counts().listings, 1);

    const auto broken = step(nullptr, false, std::vector<std::string>{});
    ASSERT_TRUE(broken.has_value());
    EXPECT_NE(broken->find("project " + projectID + " is not in the PROJECTS list"), std::string::npos)
        << *broken;
}

// A project the application wrote opens again: its archive reads and its background picture too.
TEST_F(SoakDesignWatch, AProjectWrittenOpensAgain) {
    const struct {
        const char* what;
        const char* file;
    } cases[] = {
        {"a damaged archive", "project.SCB"},
        {"a damaged background picture", "backgroundImage.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        watch = std::make_unique<soak::DesignWatch>();
        const std::string projectID = saveNewDesign();
        ASSERT_FALSE(projectID.empty());
        testing_support::writeFile(SCBConstants::getApplicationProjectsDirectory() / projectID / c.file,
                                   "cut short");
        // The archive's stamp is what shows a write: the picture is written before it.
        if (std::string(c.file) != "project.SCB") {
            auto archive = SCBConstants::getApplicationProjectsDirectory() / projectID / "project.SCB";
            const std::string bytes = testing_support::readFile(archive);
            std::filesystem::remove(archive);
            testing_support::writeFile(archive, bytes);
        }
        const auto broken = step(nullptr);
        ASSERT_TRUE(broken.has_value());
        EXPECT_NE(broken->find("project " + projectID + " does not open again"), std::string::npos)
            << *broken;
    }
}

} // namespace
