#pragma once
// The HISTORY panel of the editor's text menu: numbered thumbnails of the last 15 styled text
// instances, oldest first, so that an earlier variant can be brought back. The editor hands it
// every new instance (with its snapshot set); a tap reports the instance under the thumbnail.
// The 16th addition drops the oldest, and the numbers of the rest move down by one. A drag scrolls
// the strip wherever it begins: a thumbnail pressed a moment before the pointer moves, as a mouse's
// press usually is, gives its touch up to the drag and is not chosen.

#include "foundation/SCBBaseView.h"
#include "foundation/SCBCustomScrollView.h"
#include "platform/ui/controls/Button.h"
#include "textstyles/SCBSlabText.h"

#include <memory>
#include <vector>

class SCBTextStylesHistoryView;

class SCBTextStylesHistoryViewDelegate {
public:
    virtual ~SCBTextStylesHistoryViewDelegate() = default;
    virtual void textStylesHistoryViewSelectedStyleItem(SCBTextStylesHistoryView& view,
                                                        const std::shared_ptr<SCBSlabText>& item) = 0;
};

class SCBTextStylesHistoryView : public SCBBaseView {
    struct Private {};

public:
    static std::shared_ptr<SCBTextStylesHistoryView> create();
    explicit SCBTextStylesHistoryView(Private);

    static constexpr size_t kMaximumItems = 15;

    std::weak_ptr<SCBTextStylesHistoryViewDelegate> delegate;
    std::vector<std::shared_ptr<SCBSlabText>> slabTextItemsArray;
    std::shared_ptr<SCBCustomScrollView> styleItemsScrollView;

    // The thumbnails of the last build, in history order.
    const std::vector<std::shared_ptr<ui::Button>>& itemButtons() const { return m_buttons; }

    void updateConstraints() override;
    // Null is ignored.
    void addNewStyleItem(const std::shared_ptr<SCBSlabText>& item);
    void bindItemsArray();
    void styleItemButtonTapped(ui::Button& button);

private:
    std::vector<std::shared_ptr<ui::Button>> m_buttons;
};
