/*
 * Builds a horizontally scrolling dark bar with one button per visible item, chained left to
 * right, each sized to fit its title. setItems rebuilds every subview only when the visible titles
 * change; otherwise it just re-marks which tab is selected. Each tab's tag is its index in the
 * full item list. A tap marks its tab selected, pops it, and passes the tag to the delegate.
 */
#include "editor/SCBSubMenuBarView.h"

#include "foundation/SCBUIManager.h"
#include "foundation/UIViewExtension.h"
#include "platform/text/TextMeasure.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/LayoutConstraint.h"

SCBSubMenuBarView::SCBSubMenuBarView(std::int32_t selectedItemIndex) {
    setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::DarkSlate));
    setShowsVerticalScrollIndicator(false);
    setShowsHorizontalScrollIndicator(false);
    this->selectedItemIndex = selectedItemIndex;
}

void SCBSubMenuBarView::setItems(std::vector<SCBSubMenuBarItemPtr> items) {
    m_items = std::move(items);
    // Null and hidden items both become nullopt, so ["A", hidden "B", "C"] compares as ["A", none,
    // "C"]. Showing or hiding an item changes this list and forces a rebuild.
    std::vector<std::optional<std::string>> titles;
    for (const auto& item : m_items)
        titles.push_back(item && !item->hidden ? std::optional(item->title) : std::nullopt);
    if (titles == m_shownTitles) {
        // New tabs would look the same; their constraints would cost a layout pass.
        for (const auto& tab : tabButtons())
            tab->setSelected(tab->tag() == selectedItemIndex);
        return;
    }
    m_shownTitles = std::move(titles);
    // The loop walks a copy of the subview list, so removing views cannot disturb the iteration.
    for (const auto& view : std::vector<ui::ViewPtr>(subviews()))
        view->removeFromSuperview();

    std::vector<std::shared_ptr<ui::Button>> tabs;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const auto& item = m_items[i];
        auto button = ui::Button::create();
        // The tag is the index in m_items, not among visible tabs. With items A, hidden B and C,
        // the two tabs carry tags 0 and 2.
        button->setTag(static_cast<int>(i));
        button->titleLabel()->setFont(SCBUIManager::fontWithSize(15));
        const gfx::Color white = SCBUIManager::colorWithType(SCBColorType::White);
        button->setTitleColor(white.withAlpha(0.4), ui::ControlState::Normal);
        button->setTitleColor(white, ui::ControlState::Selected);
        // The bar owns its tabs, so their actions may hold it by address.
        button->addAction(ui::ControlEvents::TouchUpInside, [this](ui::Control& sender, const ui::Event*) {
            tappedItemButton(static_cast<ui::Button&>(sender));
        });
        button->setTitle(item ? item->title : std::string());
        // A null or hidden item's button is built but never added, so it is dropped at the end of
        // the iteration.
        if (!item || item->hidden) continue;
        addSubview(button);
        button->setSelected(static_cast<std::int64_t>(i) == selectedItemIndex);
        tabs.push_back(std::move(button));
    }
    if (tabs.empty()) return;

    std::vector<ui::LayoutConstraintPtr> constraints;
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        auto& tab = *tabs[i];
        tab.setTranslatesAutoresizingMaskIntoConstraints(false);
        const auto& font = tab.titleLabel()->font();
        // Width is the measured title plus kTabExtraWidth. A tab with no font gets only the extra
        // width.
        const double titleWidth =
            font ? txt::measureLine(*font,
                                    txt::toUtf16(tab.titleForState(ui::ControlState::Normal).value_or("")))
                       .width
                 : 0;
        constraints.push_back(tab.widthAnchor().constraintEqualTo(titleWidth + kTabExtraWidth));
        constraints.push_back(tab.heightAnchor().constraintEqualTo(kTabHeight));
        // The first tab is pinned to the top and left edges. Each later tab sits kTabSpacing after
        // the previous one and shares its vertical centre.
        if (i == 0) {
            constraints.push_back(tab.topAnchor().constraintEqualTo(topAnchor()));
            constraints.push_back(tab.leftAnchor().constraintEqualTo(leftAnchor(), kTabSpacing));
        } else {
            constraints.push_back(
                tab.leftAnchor().constraintEqualTo(tabs[i - 1]->rightAnchor(), kTabSpacing));
            constraints.push_back(tab.centerYAnchor().constraintEqualTo(tabs[i - 1]->centerYAnchor()));
        }
    }
    // Pinning the last tab inside the right edge is what gives the scrolled content its width.
    constraints.push_back(tabs.back()->rightAnchor().constraintEqualTo(rightAnchor(), -kTabSpacing));
    ui::LayoutConstraint::activate(constraints);
    setNeedsLayout();
}

void SCBSubMenuBarView::updateItemAtIndex(std::int32_t index, bool hidden) {
    // An out-of-range index or a null item changes nothing, but setItems still runs and refreshes
    // the selection.
    if (index >= 0 && static_cast<std::size_t>(index) < m_items.size() && m_items[index])
        m_items[index]->hidden = hidden;
    setItems(m_items);
}

std::vector<std::shared_ptr<ui::Button>> SCBSubMenuBarView::tabButtons() const {
    std::vector<std::shared_ptr<ui::Button>> tabs;
    for (const auto& view : subviews())
        if (auto button = std::dynamic_pointer_cast<ui::Button>(view)) tabs.push_back(button);
    return tabs;
}

void SCBSubMenuBarView::tappedItemButton(ui::Button& button) {
    for (const auto& tab : tabButtons())
        tab->setSelected(false);
    button.setSelected(true);
    animateWithPopScaleMultipler(button, 1.1, 0);
    // The delegate may rebuild the bar; the tag is read before it is called.
    const std::int64_t index = button.tag();
    // The delegate is held weakly; if it is gone, the tap only changes the highlight.
    if (auto delegate = viewDelegate.lock()) delegate->subMenuBarViewSelectedItemAtIndex(*this, index);
}

void SCBSubMenuBarView::updateConstraints() {
    SCBCustomScrollView::updateConstraints();
    didSetupConstraints = true;
}
