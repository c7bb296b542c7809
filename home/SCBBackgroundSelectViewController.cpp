#include "home/SCBBackgroundSelectViewController.h"

#include "foundation/SCBConstants.h"
#include "foundation/SCBUIManager.h"
#include "foundation/SCBUserDefaults.h"
#include "model/SCBSharedObject.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

#include <array>

namespace {

struct Tab {
    std::int32_t option;
    const char* caption;
};
// Page order; mode 2 offers the last three only.
constexpr std::array<Tab, 5> kTabs{
    {{5, "PROJECTS"}, {1, "PRESETS"}, {2, "MY PHOTOS"}, {3, "STOCK IMAGES"}, {4, "COLORS"}}};

constexpr double kTabFontSize = 14;
constexpr double kLogoFontSize = 30;
constexpr double kUnselectedTabAlpha = 0.5;

} // namespace

SCBBackgroundSelectViewController::SCBBackgroundSelectViewController(
    std::int32_t mode, std::int32_t selectedBackgroundOption, std::shared_ptr<SCBSharedObject> sharedObject)
    : mode(mode)
    , selectedBackgroundOption(selectedBackgroundOption)
    , sharedObject(sharedObject ? std::move(sharedObject) : std::make_shared<SCBSharedObject>()) {
    if (mode == 1) {
        this->sharedObject->startingBackgroundOption = selectedBackgroundOption;
        this->sharedObject->editingBackgroundOption = selectedBackgroundOption;
        SCBWriteUserDefault(selectedBackgroundOption, "OpeningBackgroundOption");
    } else {
        this->sharedObject->editingBackgroundOption = selectedBackgroundOption;
    }
}

void SCBBackgroundSelectViewController::viewDidLoad() {
    SCBBaseViewController::viewDidLoad();
    view()->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::NearBlack));

    m_page = std::make_shared<ui::ImageView>();
    m_page->setContentMode(ui::ContentMode::ScaleAspectFit);
    view()->addSubview(m_page);

    m_logo = std::make_shared<ui::Label>();
    m_logo->setText("SCRIBLO");
    m_logo->setFont(SCBUIManager::fontWithSize(kLogoFontSize));
    m_logo->setTextColor(SCBUIManager::colorWithType(SCBColorType::White));
    m_logo->setTextAlignment(txt::TextAlignment::Center);
    view()->addSubview(m_logo);

    for (const auto& tab : kTabs) {
        if (mode == 2 && (tab.option == 5 || tab.option == 1)) continue;
        auto button = std::make_shared<ui::Button>();
        button->setTitle(SCBConstants::getLocalizedString(tab.caption));
        button->setTitleColor(SCBUIManager::colorWithType(SCBColorType::White));
        button->titleLabel()->setFont(SCBUIManager::fontWithSize(kTabFontSize));
        button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        button->titleLabel()->setMinimumScaleFactor(0.5);
        std::weak_ptr<SCBBackgroundSelectViewController> weak =
            std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
        std::int32_t option = tab.option;
        button->addAction(ui::ControlEvents::TouchUpInside, [weak, option](ui::Control&, const ui::Event*) {
            if (auto self = weak.lock()) self->selectTab(option);
        });
        view()->addSubview(button);
        m_tabs.emplace_back(tab.option, button);
    }
    selectTab(selectedBackgroundOption);
}

void SCBBackgroundSelectViewController::selectTab(std::int32_t option) {
    selectedBackgroundOption = option;
    for (auto& [tab, button] : m_tabs) {
        bool selected = tab == option;
        button->setAlpha(selected ? 1 : kUnselectedTabAlpha);
        button->setBackgroundColor(selected ? SCBUIManager::colorWithType(SCBColorType::DarkSlate)
                                            : gfx::Color::clear());
    }
}

void SCBBackgroundSelectViewController::viewDidLayoutSubviews() {
    gfx::Rect bounds = view()->bounds();
    gfx::EdgeInsets safe = safeAreaInsets();
    m_logo->setFrame({0, safe.top, bounds.width(), kHeaderHeight});
    double y = safe.top + kHeaderHeight;
    double width = m_tabs.empty() ? 0 : bounds.width() / double(m_tabs.size());
    for (size_t i = 0; i < m_tabs.size(); ++i)
        m_tabs[i].second->setFrame({double(i) * width, y, width, kTabBarHeight});
    y += kTabBarHeight;
    m_page->setFrame({0, y, bounds.width(), std::max(0.0, bounds.height() - y - safe.bottom)});
}

void SCBBackgroundSelectViewController::processImage(const gfx::ImagePtr& image, bool) {
    if (!image) return;
    if (mode == 1) {
        processedImage = image;
        loadViewIfNeeded();
        m_page->setImage(image);
        selectTab(5);
        return;
    }
    if (auto d = delegate.lock()) d->backgroundSelectViewControllerSelectedImage(*this, image);
    dismissViewControllerAnimated(true);
}
