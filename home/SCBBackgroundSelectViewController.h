#pragma once
// The home screen, as far as the application delegate needs it until the full screen is built:
// made in mode 1 (the start screen, the window's root) or mode 2 (the editor's background picker)
// on a tab (an SCBBackgroundOption), with its share record; it shows the header with the logo
// and the row of tabs, and takes an image handed to the application with processImage.

#include "editor/SCBBackgroundSelectViewControllerDelegate.h"
#include "foundation/SCBBaseViewController.h"
#include "platform/gfx/Forward.h"

#include <cstdint>
#include <memory>
#include <vector>

class SCBSharedObject;
class SCBCanvasOption;
class SCBBackgroundImageObject;
class SCBBackgroundSelectViewController;
namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

class SCBBackgroundSelectViewController : public SCBBaseViewController {
public:
    // Mode 1 writes the option into the share record's starting and editing options and into the
    // user default "OpeningBackgroundOption"; mode 2 only into the editing option. Without a share
    // record a new one is made.
    SCBBackgroundSelectViewController(std::int32_t mode, std::int32_t selectedBackgroundOption,
                                      std::shared_ptr<SCBSharedObject> sharedObject);

    // An image whose longer side is the output size: in mode 1 it is shown on the screen (the crop
    // screen takes it once it exists); in mode 2 it goes to the delegate and the picker closes.
    void processImage(const gfx::ImagePtr& image, bool showExplanationLabel);

    std::int32_t mode;
    std::int32_t selectedBackgroundOption;
    std::shared_ptr<SCBSharedObject> sharedObject;
    std::weak_ptr<SCBBackgroundSelectViewControllerDelegate> delegate;
    std::vector<std::shared_ptr<SCBCanvasOption>> canvasOptionsArray;
    std::vector<std::shared_ptr<SCBBackgroundImageObject>> stockImagesArray;
    std::vector<gfx::Color> backgroundColorsArray;
    int stockImagesPageNumber = 1;
    bool isFirstLaunch = true;
    // The image handed over last (mode 1).
    gfx::ImagePtr processedImage;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    static constexpr double kHeaderHeight = 44;
    static constexpr double kTabBarHeight = 35;

private:
    void selectTab(std::int32_t option);

    std::shared_ptr<ui::Label> m_logo;
    std::vector<std::pair<std::int32_t, std::shared_ptr<ui::Button>>> m_tabs;
    std::shared_ptr<ui::ImageView> m_page;
};
