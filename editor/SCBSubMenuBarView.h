#pragma once
// A section's tab bar: a horizontally scrolling row of tab titles. Each visible tab is a plain
// button whose tag is its item's index in `items`, hidden items counted, so the index a tab
// reports never depends on which tabs are hidden. A tap on a tab selects it in the row and is
// reported to the delegate, also when it was already selected; `selectedItemIndex` only says which
// tab a (re)build shows selected, and a tap leaves it alone. A drag scrolls the row wherever it
// begins: a tab pressed a moment before the pointer moves, as a mouse's press usually is, gives its
// touch up to the drag, as the buttons of the panels' strips do.

#include "editor/SCBSubMenuBarItem.h"
#include "foundation/SCBCustomScrollView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SCBSubMenuBarView;
namespace ui {
class Button;
}

class SCBSubMenuBarViewDelegate {
public:
    virtual ~SCBSubMenuBarViewDelegate() = default;
    virtual void subMenuBarViewSelectedItemAtIndex(SCBSubMenuBarView& view, std::int64_t index) = 0;
};

class SCBSubMenuBarView : public SCBCustomScrollView {
public:
    static constexpr double kTabHeight = 35;
    static constexpr double kTabSpacing = 10;
    static constexpr double kTabExtraWidth = 5;

    // The bar with its look and index; create() then builds its tabs (their constraints name the
    // bar, which must be owned by then).
    explicit SCBSubMenuBarView(std::int32_t selectedItemIndex);
    static std::shared_ptr<SCBSubMenuBarView> create(std::vector<SCBSubMenuBarItemPtr> items,
                                                     std::int32_t selectedItemIndex) {
        auto bar = std::make_shared<SCBSubMenuBarView>(selectedItemIndex);
        bar->setItems(std::move(items));
        return bar;
    }

    const std::vector<SCBSubMenuBarItemPtr>& items() const { return m_items; }
    // Stores the list and rebuilds the tabs; when they would show the same titles, the tabs stay
    // and only take the selection again.
    void setItems(std::vector<SCBSubMenuBarItemPtr> items);
    // Sets the hidden flag of the item at that index (an index outside the list changes nothing)
    // and rebuilds the tabs.
    void updateItemAtIndex(std::int32_t index, bool hidden);

    std::int32_t selectedItemIndex = 0;
    std::weak_ptr<SCBSubMenuBarViewDelegate> viewDelegate;
    bool didSetupConstraints = false;

    // The visible tabs, left to right.
    std::vector<std::shared_ptr<ui::Button>> tabButtons() const;
    void tappedItemButton(ui::Button& button);

    void updateConstraints() override;

private:
    std::vector<SCBSubMenuBarItemPtr> m_items;
    // The title of each item's tab as built, none for a hidden item.
    std::vector<std::optional<std::string>> m_shownTitles;
};

using SCBSubMenuBarViewPtr = std::shared_ptr<SCBSubMenuBarView>;
