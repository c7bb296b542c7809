#pragma once
// The share sheet: what the desktop can do with a picture, as a sheet sliding up from the bottom
// (a card beside its source view on a tablet). Its activities are saving into the Pictures folder
// (the application's album), copying the picture to the clipboard, and opening it in the
// desktop's picture viewer. Choosing one performs it on the background queue (the clipboard tool
// and the viewer are other programs), with a spinner in its row; then the sheet closes and reports
// the activity and whether it was completed. Cancel (or a tap beside the sheet) reports no
// activity, also while an activity runs: what was started then goes on without the sheet.
// It holds the keyboard as an action sheet does (ModalDialog): Escape answers Cancel, also on a
// tablet's card, which does not draw it; Return answers nothing, no button being drawn as the
// default, unless Cancel is the only one.

#include "platform/core/Error.h"
#include "platform/gfx/Image.h"
#include "platform/ui/alerts/AlertPresentation.h"
#include "platform/ui/alerts/ModalDialog.h"
#include "platform/ui/screens/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
} // namespace ui

namespace services {

// The activity types. Saving to the Pictures folder stands where a phone saves to its camera roll.
inline constexpr const char* kActivityTypeSaveToCameraRoll = "saveToPictures";
inline constexpr const char* kActivityTypeCopyToPasteboard = "copyImage";
inline constexpr const char* kActivityTypeOpenInViewer = "openInViewer";
// Types callers exclude that the desktop never offers; excluding them changes nothing.
inline constexpr const char* kActivityTypeAddToReadingList = "addToReadingList";
inline constexpr const char* kActivityTypePostToWeibo = "postToWeibo";
inline constexpr const char* kActivityTypePostToVimeo = "postToVimeo";
inline constexpr const char* kActivityTypePostToTencentWeibo = "postToTencentWeibo";
inline constexpr const char* kActivityTypeOpenInIBooks = "openInIBooks";

struct ShareActivity {
    std::string type;
    std::string title;
};

class ShareSheet : public ui::ViewController, public ui::AlertPresentable, public ui::ModalDialog {
public:
    // The chosen activity (none on cancel), whether it was carried out, and why not.
    using CompletionWithItemsHandler = std::function<void(std::optional<std::string> activityType,
                                                          bool completed, std::optional<core::Error>)>;

    ShareSheet(std::string text, gfx::ImagePtr image);

    std::vector<std::string> excludedActivityTypes;
    CompletionWithItemsHandler completionWithItemsHandler;
    // Tablets: where the card points.
    std::weak_ptr<ui::View> popoverSourceView;
    std::optional<gfx::Rect> popoverSourceRect;

    static constexpr double kRowHeight = 52;
    static constexpr double kHeaderHeight = 76;
    static constexpr double kPopoverWidth = 320;

    // The activities offered, in order (those not excluded).
    std::vector<ShareActivity> activities() const;
    // What a row does (tests call these too). An activity chosen while another runs is ignored.
    void performActivity(const std::string& type);
    void cancel();
    bool isPopover() const;

    gfx::Rect presentedFrame(const gfx::Rect& container, const gfx::EdgeInsets& safeArea) override;
    Motion presentationMotion() const override { return isPopover() ? Motion::Fade : Motion::SlideUp; }
    void backdropTapped() override { cancel(); }
    bool chooseActionForKey(ui::Key key) override;
    void loadView() override;
    void viewDidLayoutSubviews() override;

private:
    // The service an activity reaches, taken on the main thread.
    struct Services;
    // Carries out an activity; runs on the background queue.
    static core::Result<void> perform(const gfx::ImagePtr& image, const std::string& type,
                                      const Services& services);
    void finish(std::optional<std::string> type, bool completed, std::optional<core::Error> error);

    std::string m_text;
    gfx::ImagePtr m_image;
    std::shared_ptr<ui::ActivityIndicatorView> m_spinner;
    bool m_finished = false;
    bool m_performing = false; // an activity was chosen and runs
    std::shared_ptr<ui::ImageView> m_preview;
    std::shared_ptr<ui::Label> m_titleLabel;
    std::vector<std::shared_ptr<ui::Button>> m_rows;
    std::shared_ptr<ui::Button> m_cancelButton;
};

} // namespace services
