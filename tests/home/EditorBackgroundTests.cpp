// A new background for an open design, chosen in the home screen's picker: the editor opens the
// picker from its background source panel, and the picture chosen there replaces the photo while the
// canvas keeps its size, the text stays where it was, and the design counts as edited.

#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextElementView.h"
#include "Views/ImageEditorView/SCBElementsView.h"
#include "editor/SCBProjectEditViewController.h"
#include "foundation/UIImageExtension.h"
#include "home/SCBBackgroundSelectViewController.h"
#include "model/SCBProject.h"
#include "model/SCBSharedObject.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/host/OffscreenHost.h"
#include "platform/ui/collection/CollectionView.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "tests/home/HomeTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The whole setup is local to this test, and the cleanup at its end undoes the factory, the HUD,
// the root controller and the timers.
TEST(EditorBackground, APictureChosenInThePickerReplacesThePhotoAndKeepsTheDesign) {
    testing_support::TempDir folder;
    testing_support::ScopedEnv env{"SCRIBLO_HOME", folder.path().string()};
    core::ManualClockScope clock;
    host::OffscreenHost screen(host::ScreenProfile::phone());
    registerModelArchiveClasses();
    // As start-up installs it: the home screen in its picker mode.
    background_picker::setFactory([](std::int32_t option, const SCBSharedObjectPtr& sharedObject,
                                     const std::weak_ptr<SCBBackgroundSelectViewControllerDelegate>& delegate)
                                      -> ui::ViewControllerPtr {
        auto picker = std::make_shared<SCBBackgroundSelectViewController>(2, option, sharedObject);
        picker->delegate = delegate;
        return picker;
    });

    const auto photo = imageFromColor(gfx::Color{0.3, 0.5, 0.8, 1}, {1200, 800});
    auto editor = SCBProjectEditViewController::create(photo, std::make_shared<SCBSharedObject>(), {});
    screen.setRootViewController(editor);
    // Three settles give the editor time to build and lay out its first text element.
    for (int i = 0; i < 3; ++i)
        home_testing::settle(screen);
    auto element = editor->selectedSlabTextElementView();
    ASSERT_NE(element, nullptr);
    // The element's centre and the canvas frame are taken before the change so they can be
    // compared after it.
    const gfx::Point center = element->center();
    const gfx::Rect canvas = editor->imageEditorView->frame();
    // Reset so that the true expected at the end can only come from the background change.
    editor->beganEditing = false;

    editor->backgroundImageOptionsViewSelectedOption(*editor->backgroundImageOptionsView, 4);
    home_testing::settle(screen);
    auto* shown = editor->presentedViewController();
    ASSERT_NE(shown, nullptr);
    auto picker = std::dynamic_pointer_cast<SCBBackgroundSelectViewController>(shown->shared_from_this());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->sharedObject, editor->sharedObject);
    // Opening the picker alone must not count as an edit.
    EXPECT_FALSE(editor->beganEditing);
    ASSERT_GT(picker->backgroundColorsArray.size(), 2u);
    // Item 2 of the collection is expected to give the colour at index 1. The size check above
    // ensures that index exists.
    const gfx::Color chosen = picker->backgroundColorsArray[1];
    picker->collectionViewDidSelectItemAtIndexPath(*picker->backgroundColorsCollectionView,
                                                   ui::IndexPath::forItem(2, 0));
    // One second lets the picker leave and the editor receive the new picture before the settle.
    screen.runFor(1);
    home_testing::settle(screen);

    EXPECT_EQ(editor->presentedViewController(), nullptr);
    ASSERT_NE(editor->initialImage, photo);
    const gfx::Color pixel = editor->initialImage->colorAt(10, 10);
    // Each channel may differ by one 8-bit step, 1/255.
    EXPECT_NEAR(pixel.red, chosen.red, 1.0 / 255);
    EXPECT_NEAR(pixel.green, chosen.green, 1.0 / 255);
    EXPECT_NEAR(pixel.blue, chosen.blue, 1.0 / 255);
    EXPECT_EQ(editor->initialImageSize, (gfx::Size{1200, 800}));
    EXPECT_EQ(editor->imageEditorView->frame(), canvas);
    ASSERT_EQ(editor->imageEditorView->elementsView()->subviews().size(), 1u);
    EXPECT_EQ(editor->imageEditorView->elementsView()->subviews()[0], element);
    EXPECT_EQ(element->center(), center);
    EXPECT_TRUE(editor->beganEditing);

    // The factory is cleared so later tests do not build this picker.
    background_picker::setFactory(nullptr);
    ui::ProgressHUD::dismiss();
    screen.window()->setRootViewController(nullptr);
    core::RunLoop::main().cancelAllTimers();
}

} // namespace
