#pragma once
// The string-picker sheet: a white sheet at the bottom of the screen with a bar (Cancel on the
// left, the title in the middle, Done on the right) over a picker wheel of text rows. Done reports
// the row on the wheel with its text, Cancel reports nothing chosen; either closes the sheet and
// the block runs after it has gone. On a tablet it is a card next to the view it was shown from.
// It holds the keyboard as an action sheet does (ModalDialog): Escape answers Cancel, Return Done,
// the button drawn in bold.
//
// The initial row is clamped to the rows, so a value outside them starts at the nearest end.

#include "platform/gfx/Geometry.h"
#include "platform/ui/alerts/ModalDialog.h"
#include "platform/ui/screens/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class Button;
class Label;
class PickerWheel;

class StringPickerSheet : public ViewController, public ModalDialog {
public:
    using DoneBlock =
        std::function<void(StringPickerSheet&, int selectedIndex, const std::string& selectedValue)>;
    using CancelBlock = std::function<void(StringPickerSheet&)>;

    StringPickerSheet(std::string title, std::vector<std::string> rows, int initialSelection, DoneBlock done,
                      CancelBlock cancel, std::weak_ptr<View> origin);

    // Makes the sheet and presents it from the top screen of the origin view's window. Null (and
    // nothing shown, no block run) when there are no rows or the presentation is refused.
    static std::shared_ptr<StringPickerSheet> showPickerWithTitle(std::string title,
                                                                  std::vector<std::string> rows,
                                                                  int initialSelection, DoneBlock done,
                                                                  CancelBlock cancel, const ViewPtr& origin);

    static constexpr double kBarHeight = 44;
    static constexpr double kPopoverWidth = 320;

    const std::vector<std::string>& rows() const { return m_rows; }
    int selectedIndex() const;
    PickerWheel& wheel();
    // What the bar's buttons do (tests).
    void done();
    void cancel();
    bool chooseActionForKey(Key key) override;

    // The sheet's frame in a container of these bounds with these safe-area insets.
    gfx::Rect sheetFrame(const gfx::Rect& container, const gfx::EdgeInsets& safeArea) const;
    bool isPopover() const;

    void loadView() override;
    void viewDidLayoutSubviews() override;

private:
    void finish(bool chosen);

    std::vector<std::string> m_rows;
    int m_initial;
    DoneBlock m_done;
    CancelBlock m_cancel;
    std::weak_ptr<View> m_origin;
    bool m_finished = false;
    std::shared_ptr<PickerWheel> m_wheel;
    ViewPtr m_bar;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<Button> m_cancelButton;
    std::shared_ptr<Button> m_doneButton;
};

} // namespace ui
