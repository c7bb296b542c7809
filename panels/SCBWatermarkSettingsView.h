#pragma once
// The editor's watermark list: a strip with "ADD NEW\nWATERMARK", "NO\nWATERMARK" and one
// thumbnail per saved watermark (mode 3), or, without any watermark, an explanation with a "LET
// ME ADD A WATERMARK" button (mode 2). The panel only reads the watermark store; every choice goes
// to the delegate, which changes the store and has the panel reload.
//
// Option buttons stand every 105 points after the two fixed buttons and carry the index of their
// watermark in the list last read as tag. A long press puts every option button into delete mode;
// a tap on an option button, or a rebuild after a deletion, ends it. A drag scrolls the strip
// wherever it begins: a button pressed a moment before the pointer moves, as a mouse's press
// usually is, gives its touch up to the drag and is not chosen.

#include "foundation/SCBBaseView.h"
#include "foundation/SCBCustomScrollView.h"
#include "model/SCBWatermark.h"
#include "panels/SCBWatermarkOptionButton.h"

#include <memory>
#include <vector>

class SCBButton;
class SCBLabel;
class SCBWatermarkSettingsView;

class SCBWatermarkSettingsViewDelegate {
public:
    virtual ~SCBWatermarkSettingsViewDelegate() = default;
    // None: no watermark.
    virtual void watermarkSettingsViewSelectedWatermark(SCBWatermarkSettingsView& view,
                                                        const SCBWatermarkPtr& watermark) = 0;
    // The panel reloads from the store as soon as this returns.
    virtual void watermarkSettingsViewDeletedWatermark(SCBWatermarkSettingsView& view,
                                                       const SCBWatermarkPtr& watermark) = 0;
    virtual void watermarkSettingsViewAddButtonTapped(SCBWatermarkSettingsView& view) = 0;
};

class SCBWatermarkSettingsView : public SCBBaseView, public SCBWatermarkOptionButtonDelegate {
public:
    SCBWatermarkSettingsView();
    static std::shared_ptr<SCBWatermarkSettingsView> create() {
        return std::make_shared<SCBWatermarkSettingsView>();
    }

    // The two fixed buttons before the option buttons, and the step between buttons.
    static constexpr int kFixedButtonCount = 2;
    static constexpr double kButtonStep = 105;

    std::weak_ptr<SCBWatermarkSettingsViewDelegate> delegate;
    std::vector<SCBWatermarkPtr> watermarks;
    std::shared_ptr<ui::View> noWatermarksView;
    std::shared_ptr<SCBLabel> watermarkInstructionsLabel;
    std::shared_ptr<SCBButton> firstTimeAddWatermarkButton;
    std::shared_ptr<SCBCustomScrollView> watermarksListScrollView;
    std::shared_ptr<SCBButton> listAddWatermarkButton;
    std::shared_ptr<SCBButton> noWatermarkButton;

    // 3: the strip; 2: the empty state; other values change nothing.
    void setMode(int mode);
    void reloadDataRecreatingButtons(bool recreateButtons);
    void selectWatermark(const SCBWatermarkPtr& watermark);
    void toggleDeleteModeActive(bool active);

    void tappedAddWatermarkButton(ui::View& button);
    void tappedNoWatermarkButton(ui::View& button);
    void tappedWatermarkButton(SCBWatermarkOptionButton& button);

    void didTapDeleteForWatermarkOptionButton(SCBWatermarkOptionButton& button) override;
    void watermarkOptionButtonChangedDeleteModeActive(SCBWatermarkOptionButton& button, bool active) override;

    // The option buttons of the strip, left to right.
    std::vector<SCBWatermarkOptionButtonPtr> optionButtons() const;

protected:
    void updateConstraints() override;

private:
    // The watermark at a tag of the list last read; none outside it.
    SCBWatermarkPtr watermarkAtTag(int tag) const;
};

using SCBWatermarkSettingsViewPtr = std::shared_ptr<SCBWatermarkSettingsView>;
