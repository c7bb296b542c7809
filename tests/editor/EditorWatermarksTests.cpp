// The editor's watermark: adding a logo or a text, choosing, deleting, its panels, and the stored
// placements kept true to the canvas.

#include "tests/editor/EditorHarness.h"

#include "Views/ImageEditorView/Elements/SCBImageElementView.h"
#include "Views/ImageEditorView/Elements/SCBTextElementView.h"
#include "Views/ImageEditorView/SCBWatermarkElementsView.h"
#include "content/SCBFont.h"
#include "editor/SCBWatermarkPlacement.h"
#include "foundation/SCBAlertViewController.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBUIManager.h"
#include "foundation/UIViewExtension.h"
#include "model/SCBProject.h"
#include "model/SCBSharedObject.h"
#include "model/SCBWatermark.h"
#include "model/SCBWatermarksManager.h"
#include "panels/SCBWatermarkDesignerViewController.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageOps.h"
#include "platform/services/FolderPhotoLibrary.h"
#include "platform/services/PicturePicker.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using editor_testing::EditorHost;
using editor_testing::photo;

// The two colours of turnedPicture; the logo test reads them back from the stored picture to tell
// which band ended up on top once the picture is stood upright.
constexpr std::uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

// side x side / 2 stored pixels that say they are turned a quarter (EXIF 6): the left quarter red,
// the rest blue, so that upright the top band is red.
gfx::ImagePtr turnedPicture(int side) {
    // value() takes the created image directly, so the helper assumes creation succeeds; the
    // orientation tag is set here, before any pixel is written.
    auto turned = gfx::Image::create(side, side / 2, 1, gfx::ImageOrientation::Right).value();
    // For side 2000 this fills 2000 x 1000 stored pixels, with columns 0 to 499 red and 500 to
    // 1999 blue.
    for (int y = 0; y < side / 2; ++y)
        for (int x = 0; x < side; ++x)
            turned->setPixel(x, y, x < side / 4 ? kRed : kBlue);
    // Called once, after every pixel has been written.
    turned->markDirty();
    return turned;
}

// Gives each tab's title and hidden flag in bar order, so a test can compare a section's whole tab
// list, hidden items included, in one expectation.
std::vector<std::pair<std::string, bool>> tabs(const SCBSubMenuBarView& bar) {
    std::vector<std::pair<std::string, bool>> items;
    for (const auto& item : bar.items())
        items.emplace_back(item->title, item->hidden);
    return items;
}

// Reads a picture through the watermarks manager; the tests pass either a watermark's identifier
// or that identifier with "_listingImage" appended.
gfx::ImagePtr storedPicture(const std::string& fileID) {
    return SCBWatermarksManager::getWatermarkImageWithWatermarkID(fileID);
}

// The host keeps its state across every editor a test opens, and the watermarks manager's store
// carries across them too, which the later-design tests rely on.
class EditorWatermarks : public ::testing::Test {
protected:
    // Runs before every test body, ahead of any design being opened.
    void SetUp() override { registerModelArchiveClasses(); }
    // Each call opens a new design editor; tests call it again after dismissing one to see what a
    // later design shows.
    SCBProjectEditViewControllerPtr newDesign() { return host.showNewDesign(); }
    // Stands in for the designer panel being closed with text, then returns the manager's active
    // watermark, which the tests take to be the one just made.
    SCBWatermarkPtr addText(SCBProjectEditViewController& editor, const std::string& text) {
        SCBWatermarkDesignerViewController designer;
        editor.watermarkDesignerViewControllerDismissedWithText(designer, text);
        return SCBWatermarksManager::getActiveWatermark();
    }
    // The layer's frame in its parent's coordinates; this is the rectangle the stored
    // parentViewFrame is compared with.
    static gfx::Rect layerFrame(SCBProjectEditViewController& editor) {
        return editor.imageEditorView->watermarkElementsView()->frame();
    }
    EditorHost host;
};

TEST_F(EditorWatermarks, TheAddButtonAsksHowAndOpensThePickerOrTheDesigner) {
    // The folder library over a temporary directory is made the shared one, so the logo option has
    // a library to open the picker on.
    testing_support::TempDir pictures;
    auto library =
        std::make_shared<services::FolderPhotoLibrary>(pictures.path(), core::UserDefaults::standard());
    services::PhotoLibrary::setShared(library);
    auto editor = newDesign();

    // Option 0 is the logo path (picker) and option 1 is the design path (designer); each pass
    // starts from a freshly presented alert.
    for (int option : {0, 1}) {
        SCOPED_TRACE(option);
        // Each pass taps the add button again, which is why the end of the loop dismisses what the
        // option presented.
        editor->watermarkSettingsViewAddButtonTapped(*editor->watermarkSettingsView);
        // Presented without the platform's animation: it is up at once.
        auto* alert = dynamic_cast<SCBAlertViewController*>(editor->presentedViewController());
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->messageText(), "How do you want to add a watermark?");
        EXPECT_EQ(alert->firstOptionText(), "I'll select a brand logo from my photos");
        EXPECT_EQ(alert->secondOptionText(), "I don't have a logo,\nI'd like to design one");
        if (option == 0) {
            // Only the first pass takes the screenshot, after half a second so the card is fully
            // in.
            host.advance(0.5); // the card pops in by itself
            host.screenshot("editor-watermark-alert");
        }
        alert->tappedOptionButton(option == 0 ? *alert->firstOptionButton() : *alert->secondOptionButton());
        // Time is advanced so that the presentation made by the chosen option is in place before
        // it is inspected.
        host.advance(1);

        auto* presented = editor->presentedViewController();
        ASSERT_NE(presented, nullptr);
        if (option == 0) {
            auto* picker = dynamic_cast<services::PicturePicker*>(presented);
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(picker->modalPresentationStyle, ui::ModalPresentationStyle::OverCurrentContext);
            // Hands back a picture in its stored orientation: the logo is stored upright, fitted.
            picker->completion(services::PickedPicture{{}, turnedPicture(2000)});
            const auto active = SCBWatermarksManager::getActiveWatermark();
            ASSERT_NE(active, nullptr);
            auto stored = storedPicture(active->identifier());
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(stored->pixelWidth(), 250);
            EXPECT_EQ(stored->pixelHeight(), 500);
            EXPECT_EQ(stored->pixel(125, 10), kRed);
            EXPECT_EQ(stored->pixel(125, 490), kBlue);
        } else {
            auto* designer = dynamic_cast<SCBWatermarkDesignerViewController*>(presented);
            ASSERT_NE(designer, nullptr);
            // A designer opened from the alert starts with no text.
            EXPECT_FALSE(designer->text.has_value());
        }
        // Dismissed without animation, and time is advanced, so the next pass presents its alert
        // on an editor with nothing presented.
        editor->dismissViewControllerAnimated(false, nullptr);
        host.advance(1);
    }
}

// 2000 x 1000 is stored at 500 x 250; on the 375-point canvas the listing picture is taken from a
// 75-point element, then the element takes its final 120 points (100 + 20), centred at 0.8 height.
TEST_F(EditorWatermarks, APickedLogoBecomesTheActiveWatermark) {
    auto editor = newDesign();
    // With no watermark yet, the watermark tab bar starts hidden.
    ASSERT_TRUE(editor->watermarkSubMenuBarView->isHidden());
    const gfx::Rect layer = layerFrame(*editor);
    // The expected sizes below are worked for a 375-point canvas, so the test stops here on any
    // other width.
    ASSERT_EQ(editor->imageEditorView->bounds().width(), 375);

    editor->imagePickerControllerDidFinishPickingImage(photo({2000, 1000}, {0.9, 0.2, 0.2, 1}, {1, 1, 1, 1}));

    const auto active = SCBWatermarksManager::getActiveWatermark();
    ASSERT_NE(active, nullptr);
    EXPECT_FALSE(active->isTextWatermark());
    const auto stored = storedPicture(active->identifier());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->size(), (gfx::Size{500, 250}));
    const auto listing = storedPicture(active->identifier() + "_listingImage");
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(listing->size().width, 75);

    auto element =
        std::dynamic_pointer_cast<SCBImageElementView>(editor->imageEditorView->watermarkElementView());
    ASSERT_NE(element, nullptr);
    // Height follows from the 2:1 picture: a 100-point width gives 50, plus the same 20 as the
    // width, hence 70.
    EXPECT_EQ(element->bounds().size, (gfx::Size{120, 70}));
    EXPECT_EQ(element->center(), (gfx::Point{layer.width() / 2, 0.8 * layer.height()}));
    // Its placement is stored at once, in this layer, with the opacity it shows.
    EXPECT_DOUBLE_EQ(element->opacity(), 1);
    EXPECT_DOUBLE_EQ(active->opacity, 1);
    // Both the active watermark and its entry in the stored list hold the element's centre, so the
    // placement was written to the store, not only shown.
    EXPECT_EQ(active->position, element->center());
    EXPECT_EQ(active->parentViewFrame, layer);
    const auto list = SCBWatermarksManager::getWatermarks();
    ASSERT_TRUE(list && list->size() == 1);
    EXPECT_EQ((*list)[0]->position, element->center());

    EXPECT_FALSE(editor->watermarkSubMenuBarView->isHidden());
    // A logo shows OPACITY and hides FONT.
    EXPECT_EQ(tabs(*editor->watermarkSubMenuBarView),
              (std::vector<std::pair<std::string, bool>>{
                  {"MY WATERMARKS", false}, {"OPACITY", false}, {"FONT", true}}));
    // One option button for the one stored watermark.
    EXPECT_EQ(editor->watermarkSettingsView->optionButtons().size(), 1u);
    EXPECT_TRUE(editor->beganEditing);
    editor->mainMenuButtonViewCalledGestureRecognizer(*editor->watermarkMainMenuButtonView);
    host.advance(1);
    host.screenshot("editor-watermark-logo");
}

TEST_F(EditorWatermarks, ADesignedTextBecomesTheActiveWatermark) {
    auto editor = newDesign();
    const gfx::Rect layer = layerFrame(*editor);
    // An empty text still makes a (blank) watermark.
    for (const std::string text : {"SUNNY STUDIO", ""}) {
        SCOPED_TRACE(text);
        // Each pass adds a new watermark; after both texts, including the blank one, the list
        // holds two.
        const auto active = addText(*editor, text);
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->text, text);
        EXPECT_EQ(active->fontName, kSCBApplicationFontName);
        EXPECT_EQ(active->color, (gfx::Color{1, 1, 1, 1}));
        auto element =
            std::dynamic_pointer_cast<SCBTextElementView>(editor->imageEditorView->watermarkElementView());
        ASSERT_NE(element, nullptr);
        const gfx::Size size = active->size();
        // The element is 20 points larger than the watermark's own size in each dimension.
        EXPECT_EQ(element->bounds().size, (gfx::Size{size.width + 20, size.height + 20}));
        EXPECT_EQ(element->center(), (gfx::Point{layer.width() / 2, 0.8 * layer.height()}));
        // It shows the watermark's opacity, which the next stored placement takes from it.
        EXPECT_DOUBLE_EQ(element->opacity(), active->opacity);
        // Saving without moving or changing anything leaves the stored opacity at 1, the value the
        // element showed.
        editor->saveWatermarkPositioning();
        EXPECT_DOUBLE_EQ(SCBWatermarksManager::getActiveWatermark()->opacity, 1);
        EXPECT_NE(storedPicture(active->identifier() + "_listingImage"), nullptr);
        // A text watermark shows COLOR in place of OPACITY and shows FONT.
        EXPECT_EQ(tabs(*editor->watermarkSubMenuBarView),
                  (std::vector<std::pair<std::string, bool>>{
                      {"MY WATERMARKS", false}, {"COLOR", false}, {"FONT", false}}));
    }
    EXPECT_EQ(SCBWatermarksManager::getWatermarks()->size(), 2u);
    EXPECT_EQ(editor->watermarkSettingsView->optionButtons().size(), 2u);
    EXPECT_TRUE(editor->beganEditing);
    host.advance(1);
    // Deselected first, then a third text is added only for the screenshot; the counts above were
    // checked before this.
    editor->imageEditorView->watermarkElementView()->setSelected(false);
    addText(*editor, "SUNNY STUDIO");
    editor->mainMenuButtonViewCalledGestureRecognizer(*editor->watermarkMainMenuButtonView);
    host.advance(1);
    // Deselected again so the screenshot shows the watermark without its selection frame.
    editor->imageEditorView->watermarkElementView()->setSelected(false);
    host.screenshot("editor-watermark-text");
}

// White ink in the outer `columns` pixel columns on either side of the canvas as drawn, the
// selection frame left out.
int whiteAtTheSides(SCBProjectEditViewController& editor, int columns) {
    // Deselected so the selection frame is not part of the snapshot and cannot be counted as ink.
    editor.imageEditorView->watermarkElementView()->setSelected(false);
    const auto& canvas = *editor.imageEditorView;
    // Drawn at scale 2, so `columns` pixels cover half as many points; 4 pixels are 2 points.
    const auto drawn = getSnapshotWithSize(canvas, canvas.bounds().size, 2, true);
    int white = 0;
    for (int y = 0; y < drawn->pixelHeight(); ++y)
        for (int i = 0; i < columns; ++i)
            for (const int x : {i, drawn->pixelWidth() - 1 - i})
                if ((drawn->pixel(x, y) & 0xF0F0F0u) == 0xF0F0F0u) ++white;
    return white;
}

// A long line is far wider than a phone's canvas at the watermark's 40 points: its element is
// shrunk onto the canvas with its text, when it is made and when a later design places it.
TEST_F(EditorWatermarks, AWideTextIsFittedOntoTheCanvas) {
    auto editor = newDesign();
    const auto active = addText(*editor, "SUNNY STUDIO PHOTOGRAPHY SINCE 1999");
    ASSERT_NE(active, nullptr);
    // The element frame the watermark would get unshrunk; it has to be over 500 points wide for
    // the test to mean anything on a 375-point canvas.
    const gfx::Size natural = watermark_placement::placedElementFrame(active->size()).size;
    ASSERT_GT(natural.width, 500);
    for (int design = 0; design < 2; ++design) {
        SCOPED_TRACE(design == 0 ? "made" : "placed on a later design");
        if (design == 1) {
            // The second pass opens a fresh design, which places the stored active watermark
            // itself rather than through addText.
            editor = newDesign();
            host.advance(1);
        }
        // Bounds, not frame, because the element's frame is measured in the layer's own
        // coordinates.
        const gfx::Rect layer = editor->imageEditorView->watermarkElementsView()->bounds();
        auto element =
            std::dynamic_pointer_cast<SCBTextElementView>(editor->imageEditorView->watermarkElementView());
        ASSERT_NE(element, nullptr);
        const gfx::Rect frame = element->frame();
        // The element is 20 points narrower than the layer, leaving 10 points on each side, as the
        // two checks below confirm within a hundredth.
        EXPECT_NEAR(frame.width(), layer.width() - 20, 0.01);
        EXPECT_NEAR(frame.width() / frame.height(), natural.width / natural.height, 0.01);
        EXPECT_GE(frame.minX(), 9.99);
        EXPECT_LE(frame.maxX(), layer.width() - 9.99);
        const double shrink = frame.width() / natural.width;
        // The font shrinks by the same factor as the frame; for example, if the natural width were
        // 710 and the layer 375 wide, the frame would be 355, the factor 0.5 and the font 20
        // points.
        EXPECT_NEAR(element->textLabel()->textAttributes().font->pointSize(), 40 * shrink, 0.05);
        // No white ink in the outer 2 points on either side, so the text does not spill past the
        // shrunk element.
        EXPECT_EQ(whiteAtTheSides(*editor, 4), 0);
    }
    host.screenshot("editor-watermark-wide-text");
}

// A later design shows the active watermark where it was left, faded in; NO WATERMARK leaves later
// designs without one.
TEST_F(EditorWatermarks, ChoosingInTheListHoldsForLaterDesigns) {
    auto first = newDesign();
    const auto a = addText(*first, "FIRST");
    const auto b = addText(*first, "SECOND");
    // The second text is active, so choosing the first below is a real change.
    ASSERT_NE(SCBWatermarksManager::getActiveWatermark()->identifier(), a->identifier());

    // The front of the list is the first text added, as the identifier check below confirms.
    auto chosen = SCBWatermarksManager::getWatermarks()->front();
    // Cleared so that the check below shows that choosing marks the design as edited.
    first->beganEditing = false;
    first->watermarkSettingsViewSelectedWatermark(*first->watermarkSettingsView, chosen);
    EXPECT_TRUE(first->beganEditing);
    EXPECT_EQ(SCBWatermarksManager::getActiveWatermark()->identifier(), a->identifier());
    auto element =
        std::dynamic_pointer_cast<SCBTextElementView>(first->imageEditorView->watermarkElementView());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->attributedString.string(), u"FIRST");
    // Moved by the user: the touch end stores the placement.
    element->setCenter({60, 40});
    first->imageEditorViewWatermarkElementViewTouchesEnded(*first->imageEditorView, *element);
    // The placement stored by the touch end is what the next design reads.
    first->dismissViewController();
    host.advance(1);

    auto second = newDesign();
    auto shown = second->imageEditorView->watermarkElementView();
    ASSERT_NE(shown, nullptr);
    // Fully shown by the time the check is made, at the centre stored by the first design.
    EXPECT_EQ(shown->alpha(), 1);
    EXPECT_EQ(shown->center(), (gfx::Point{60, 40}));

    // Choosing null is the NO WATERMARK entry: it removes the element and clears the active
    // watermark.
    second->watermarkSettingsViewSelectedWatermark(*second->watermarkSettingsView, nullptr);
    EXPECT_EQ(second->imageEditorView->watermarkElementView(), nullptr);
    EXPECT_EQ(SCBWatermarksManager::getActiveWatermark(), nullptr);
    // With no active watermark the bar shows OPACITY and hides FONT, unlike the deletion case,
    // which leaves COLOR hidden.
    EXPECT_EQ(tabs(*second->watermarkSubMenuBarView),
              (std::vector<std::pair<std::string, bool>>{
                  {"MY WATERMARKS", false}, {"OPACITY", false}, {"FONT", true}}));
    second->dismissViewController();
    host.advance(1);

    auto third = newDesign();
    EXPECT_EQ(third->imageEditorView->watermarkElementView(), nullptr);
    // Choosing NO WATERMARK deletes nothing; both texts are still stored.
    EXPECT_EQ(SCBWatermarksManager::getWatermarks()->size(), 2u);
    (void)b;
}

// A logo whose picture file has gone is not placed, on choosing as on a new design.
TEST_F(EditorWatermarks, ALogoWithoutItsPictureIsNotPlaced) {
    auto editor = newDesign();
    // A blank 400 x 300 picture is enough to make a logo watermark.
    editor->imagePickerControllerDidFinishPickingImage(gfx::Image::create(400, 300).value());
    const auto logo = SCBWatermarksManager::getActiveWatermark();
    // Only the picture file is deleted; the watermark stays in the list and can still be chosen.
    ASSERT_TRUE(SCBWatermarksManager::deleteWatermarkImageWithWatermarkID(logo->identifier()));
    editor->watermarkSettingsViewSelectedWatermark(*editor->watermarkSettingsView, logo);
    EXPECT_EQ(editor->imageEditorView->watermarkElementView(), nullptr);
    editor->dismissViewController();
    host.advance(1);
    // A new design does not place the active logo either while its picture is gone.
    auto later = newDesign();
    EXPECT_EQ(later->imageEditorView->watermarkElementView(), nullptr);
}

TEST_F(EditorWatermarks, DeletingTakesTheActiveOneOffTheCanvas) {
    auto editor = newDesign();
    const auto other = addText(*editor, "OTHER");
    const auto active = addText(*editor, "ACTIVE");
    // Cleared so that each deletion below shows whether it marked the design as edited.
    editor->beganEditing = false;

    // Not the active one: the canvas keeps its watermark.
    editor->watermarkSettingsViewDeletedWatermark(*editor->watermarkSettingsView, other);
    EXPECT_NE(editor->imageEditorView->watermarkElementView(), nullptr);
    // Deleting a watermark that is not the active one does not mark the design as edited.
    EXPECT_FALSE(editor->beganEditing);
    EXPECT_EQ(SCBWatermarksManager::getActiveWatermark()->identifier(), active->identifier());

    editor->watermarkSettingsViewDeletedWatermark(*editor->watermarkSettingsView, active);
    EXPECT_EQ(editor->imageEditorView->watermarkElementView(), nullptr);
    EXPECT_TRUE(editor->beganEditing);
    EXPECT_EQ(SCBWatermarksManager::getActiveWatermark(), nullptr);
    // Both texts are gone, so the list is empty, not null.
    EXPECT_TRUE(SCBWatermarksManager::getWatermarks()->empty());
    EXPECT_EQ(tabs(*editor->watermarkSubMenuBarView),
              (std::vector<std::pair<std::string, bool>>{
                  {"MY WATERMARKS", false}, {"COLOR", true}, {"FONT", true}}));
}

TEST_F(EditorWatermarks, ColourOpacityAndFontReachTheElementAndTheStore) {
    auto editor = newDesign();
    const auto watermark = addText(*editor, "BRAND");
    const std::string id = watermark->identifier();
    // Kept so the listing picture made in white can be compared with the one made after the colour
    // change.
    const auto whiteListing = storedPicture(id + "_listingImage");
    editor->beganEditing = false;

    const gfx::Color red{1, 0, 0, 1}, green{0, 1, 0, 1};
    // Only the first colour of the pair is applied, and it is written to both the active watermark
    // and the stored list.
    editor->watermarkColorSettingsViewSelectedColor({red, green});
    EXPECT_TRUE(editor->beganEditing);
    EXPECT_EQ(SCBWatermarksManager::getActiveWatermark()->color, red);
    EXPECT_EQ(SCBWatermarksManager::getWatermarks()->front()->color, red);
    const auto redListing = storedPicture(id + "_listingImage");
    ASSERT_TRUE(whiteListing && redListing);
    // The listing picture is redrawn in the new colour, so its average colour changes.
    EXPECT_NE(gfx::averageColor(*whiteListing), gfx::averageColor(*redListing));

    // The slider moves the element only; lifting the finger writes the store and marks the edit.
    editor->beganEditing = false;
    auto element = editor->imageEditorView->watermarkElementView();
    editor->watermarkColorSettingsViewChangedOpacity(0.4);
    EXPECT_DOUBLE_EQ(element->opacity(), 0.4);
    EXPECT_DOUBLE_EQ(SCBWatermarksManager::getActiveWatermark()->opacity, 1);
    EXPECT_FALSE(editor->beganEditing);
    // The finishing value differs from the last dragged one; both the element and the store take
    // the finishing value.
    editor->watermarkColorSettingsViewDidFinishChangingOpacity(0.25);
    EXPECT_DOUBLE_EQ(element->opacity(), 0.25);
    EXPECT_DOUBLE_EQ(SCBWatermarksManager::getActiveWatermark()->opacity, 0.25);
    EXPECT_DOUBLE_EQ(SCBWatermarksManager::getWatermarks()->front()->opacity, 0.25);
    EXPECT_TRUE(editor->beganEditing);
    // A drag the panel cancelled reports no end: the next stored placement takes what shows.
    editor->watermarkColorSettingsViewChangedOpacity(0.5);
    editor->saveWatermarkPositioning();
    EXPECT_DOUBLE_EQ(SCBWatermarksManager::getActiveWatermark()->opacity, 0.5);
    // Puts 0.25 back so the font checks below can expect it.
    editor->watermarkColorSettingsViewDidFinishChangingOpacity(0.25);

    editor->fontOptionsViewChangedShadowOpacity(*editor->watermarkFontSettingsView, 0.6);
    EXPECT_DOUBLE_EQ(element->shadowOpacity(), 0.6);
    // Before the drag ends, the store still holds the shadow opacity it had, 0.
    EXPECT_DOUBLE_EQ(SCBWatermarksManager::getActiveWatermark()->shadowOpacity, 0);
    editor->fontOptionsViewDidFinishChangingShadowOpacity(*editor->watermarkFontSettingsView, 0.5);
    EXPECT_DOUBLE_EQ(SCBWatermarksManager::getActiveWatermark()->shadowOpacity, 0.5);

    // A new font: a new element of the new size, with the opacity and shadow kept.
    auto font = std::make_shared<SCBFont>();
    font->postScriptName = "DejaVuSerif-Bold";
    // The centre is moved and saved first, so the element built for the new font takes its place
    // from the store.
    element->setCenter({100, 80});
    editor->saveWatermarkPositioning();
    editor->fontOptionsViewSelectedFont(*editor->watermarkFontSettingsView, font);
    const auto refonted = SCBWatermarksManager::getActiveWatermark();
    EXPECT_EQ(refonted->fontName, "DejaVuSerif-Bold");
    EXPECT_EQ(refonted->color, red);
    auto replaced = editor->imageEditorView->watermarkElementView();
    // Changing font builds a new element object, not the same one resized.
    ASSERT_NE(replaced, element);
    const gfx::Size size = refonted->size();
    EXPECT_EQ(replaced->bounds().size, (gfx::Size{size.width + 20, size.height + 20}));
    EXPECT_EQ(replaced->center(), (gfx::Point{100, 80}));
    EXPECT_DOUBLE_EQ(replaced->opacity(), 0.25);
    EXPECT_DOUBLE_EQ(replaced->shadowOpacity(), 0.5);

    // Without an active watermark the panels change nothing.
    editor->watermarkSettingsViewSelectedWatermark(*editor->watermarkSettingsView, nullptr);
    editor->beganEditing = false;
    editor->watermarkColorSettingsViewSelectedColor({green});
    editor->watermarkColorSettingsViewDidFinishChangingOpacity(0.9);
    editor->fontOptionsViewSelectedFont(*editor->watermarkFontSettingsView, font);
    editor->fontOptionsViewDidFinishChangingShadowOpacity(*editor->watermarkFontSettingsView, 0.1);
    EXPECT_FALSE(editor->beganEditing);
    EXPECT_EQ(SCBWatermarksManager::getActiveWatermark(), nullptr);
    // The stored text keeps red; the green sent while nothing was active reached no watermark.
    EXPECT_EQ(SCBWatermarksManager::getWatermarks()->front()->color, red);
}

// Every stored watermark is moved onto the current layer; the active one takes its element's
// placement.
TEST_F(EditorWatermarks, SavingThePlacementReanchorsEveryStoredWatermark) {
    auto editor = newDesign();
    const gfx::Rect layer = layerFrame(*editor);
    // N and H are the current layer's width and height, which the expected positions are written
    // in.
    const double N = layer.width(), H = layer.height();
    ASSERT_GT(N, 0);
    struct Case {
        gfx::Point position;
        gfx::Rect parent;
        gfx::Point expected;
    };
    // Worked cases in a 300 x 200 layer: (50, 20) keeps its distances from the left and top edges;
    // (100, 60) keeps its offset from the centre (150, 100), giving -50 and -40; (250, 180) keeps
    // its distances from the right and bottom, 50 and 20; a parent of width 0 leaves the position
    // as it is.
    const gfx::Rect old{0, 0, 300, 200};
    const Case cases[] = {
        {{50, 20}, old, {50, 20}},
        {{100, 60}, old, {N / 2 - 50, H / 2 - 40}},
        {{250, 180}, old, {N - 50, H - 20}},
        {{120, 90}, {0, 0, 0, 200}, {120, 90}},
    };
    for (const auto& c : cases) {
        auto watermark = std::make_shared<SCBWatermark>();
        watermark->text = "W";
        watermark->position = c.position;
        watermark->parentViewFrame = c.parent;
        // Added straight to the manager, before the active text, so they come first in the list
        // and the active one last.
        SCBWatermarksManager::addWatermark(watermark);
    }
    const auto active = addText(*editor, "ACTIVE");
    auto element = editor->imageEditorView->watermarkElementView();
    element->setCenter({30, 30});
    element->setScale(1.25);
    // Scale and rotation are set on the element; saving must copy them into the store along with
    // the centre.
    element->setRotationAngle(15);

    editor->saveWatermarkPositioning();

    const auto stored = SCBWatermarksManager::getActiveWatermark();
    EXPECT_EQ(stored->position, (gfx::Point{30, 30}));
    EXPECT_DOUBLE_EQ(stored->scale, 1.25);
    EXPECT_DOUBLE_EQ(stored->rotationAngle, 15);
    const auto list = *SCBWatermarksManager::getWatermarks();
    // The four cases plus the active text.
    ASSERT_EQ(list.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(list[i]->position.x, cases[i].expected.x);
        EXPECT_DOUBLE_EQ(list[i]->position.y, cases[i].expected.y);
        // Every stored watermark, the active one included, now records the current layer as its
        // parent.
        EXPECT_EQ(list[i]->parentViewFrame, layer);
    }
    EXPECT_EQ(list.back()->position, (gfx::Point{30, 30}));

    // Placed again from the store: the transform carries scale and rotation.
    editor->repositionWatermarkElementView();
    // xscale is checked at 1.25 even though the 15-degree rotation was also applied.
    EXPECT_NEAR(element->xscale(), 1.25, 1e-9);
    EXPECT_EQ(element->center(), (gfx::Point{30, 30}));
    (void)active;

    // A window turned to landscape refits the canvas and the watermark goes with it; the stored
    // placements are in the points designs are measured in (the canvas of the phone's own window)
    // and stay as they were.
    host.screen().resize({812, 375});
    host.advance(1);
    const gfx::Rect turned = layerFrame(*editor);
    ASSERT_NE(turned.size, layer.size);
    // c is the factor from the old layer width to the new one; the centre moves by the same factor
    // on both axes.
    const double c = turned.width() / layer.width();
    EXPECT_NEAR(element->center().x, 30 * c, 1e-6);
    EXPECT_NEAR(element->center().y, 30 * c, 1e-6);
    auto kept = *SCBWatermarksManager::getWatermarks();
    // The active watermark is appended so the frame and position checks cover it as well.
    kept.push_back(SCBWatermarksManager::getActiveWatermark());
    for (const auto& watermark : kept) {
        // Stored frames keep the portrait layer's size after the window turns.
        EXPECT_NEAR(watermark->parentViewFrame.width(), layer.width(), 1e-9);
        EXPECT_NEAR(watermark->parentViewFrame.height(), layer.height(), 1e-9);
    }
    EXPECT_NEAR(kept.back()->position.x, 30, 1e-9);
    EXPECT_NEAR(kept.back()->position.y, 30, 1e-9);
}

} // namespace
