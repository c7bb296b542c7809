#pragma once
// The share panel: a 90-point band of square target buttons that scrolls sideways, and, when the
// user allowed it in the info card, a line that shows and changes the export quality. A drag
// scrolls the band wherever it begins: a target pressed a moment before the pointer moves, as a
// mouse's press usually is, gives its touch up to the drag and shares nothing. A tap on a
// target checks the quality warning, counts the share, asks the editor for the final image and
// runs the target's hand-off; after every target but Save the picture is also saved into the
// album, silently, when photo access is already granted.
//
// The final image is encoded once per share, off the main queue, as a PNG with 300-dpi
// resolution; that one encoding serves the album, "scriblo.png" in the documents folder, the
// clipboard hand-offs and the mail attachment. A target without a final image shows the album's
// error text and hands nothing over.
//
// The desktop's forms of the targets: another application is there when a handler for its scheme
// is registered, and gets the picture on the clipboard before its address is opened ("presented"
// means opened); the social kits are the platform's SocialKit; mail goes to the mail program (a
// hand-off counts as sent); text messages cannot be sent; the share sheet is the platform's.

#include "foundation/SCBBaseView.h"
#include "foundation/SCBCustomScrollView.h"
#include "model/Forward.h"
#include "platform/core/Error.h"
#include "platform/gfx/Forward.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SCBAnalyticsManager;
class SCBBaseViewController;
class SCBLabel;
namespace ui {
class Button;
class ViewController;
} // namespace ui

// What the panel needs of the editor: the final image, rendered into the shared object.
class SCBSharingOptionsEditor {
public:
    virtual ~SCBSharingOptionsEditor() = default;
    // Renders the final image into the shared object, hands the object to the panel
    // (setSharedObject) and calls the block once, on the main queue.
    virtual void setFinalImageToSaveWithCompletionBlock(std::function<void()> block) = 0;
};

class SCBSharingOptionsView : public SCBBaseView {
public:
    static constexpr double kHeight = 90;
    static constexpr double kButtonSide = 70;
    static constexpr double kButtonSpacing = 10;
    static constexpr double kQualityStripHeight = 25;
    static constexpr int kQualityMinimum = 2;
    static constexpr int kQualityMaximum = 10;
    static constexpr int kWarningQuality = 6;
    static constexpr int kSafeQuality = 5;

    // The targets; a button's tag is its target's index here.
    enum Target : int {
        Save = 0,
        Instagram = 1,
        Facebook = 2,
        Whatsapp = 3,
        Mail = 4,
        Message = 5,
        Messenger = 6,
        Twitter = 7,
        Clipvista = 8,
        Other = 9,
    };
    static const std::vector<std::string>& targetNames();

    // The argument is not used: the summary arrives with setSharedObject after each render.
    explicit SCBSharingOptionsView(const SCBSharedObjectPtr& sharedObject = nullptr);
    static std::shared_ptr<SCBSharingOptionsView> create(const SCBSharedObjectPtr& sharedObject = nullptr) {
        return std::make_shared<SCBSharingOptionsView>(sharedObject);
    }

    // The editor: it presents every alert, sheet and composer, and gives the final image (it is
    // also an SCBSharingOptionsEditor).
    std::weak_ptr<SCBBaseViewController> projectEditViewController;
    // The summary with the final image, set by the editor after every render.
    SCBSharedObjectPtr sharedObject;
    void setSharedObject(SCBSharedObjectPtr object);
    // Where the share events go (tests); null sends to the shared manager.
    SCBAnalyticsManager* analyticsManager = nullptr;

    std::shared_ptr<ui::View> mainView;
    std::shared_ptr<SCBCustomScrollView> optionsScrollView;
    std::vector<std::string> sharingOptions;
    // The target buttons in the row's order (no Whatsapp on a tablet).
    std::vector<std::shared_ptr<ui::Button>> shareButtons;
    std::shared_ptr<SCBLabel> lblQuality;
    std::shared_ptr<SCBLabel> qualityValue;
    std::shared_ptr<ui::Button> lastTappedShareButton;

    void updateConstraints() override;

    // The quality the line shows: the user's choice from 3 up, else the render quality.
    static int qualityShown();
    void changeQuality();
    void shareButtonTapped(ui::Button& button);
    void shareButtonTappedImpl(ui::Button& button);

    // The targets.
    void saveToGalleryWithAutoSave(bool autoSave);
    // Writes the final image into the album (and "scriblo.png"); the completion gets the error.
    void saveToPhotosCompletionBlock(std::function<void(std::optional<core::Error>)> completion);
    void shareViaInstagram();
    void shareViaFacebook();
    void shareViaWhatsappButton();
    void shareViaMailButton();
    void shareViaMessage();
    void shareViaFacebookMessenger();
    void shareViaTwitter();
    void shareToClipvista();
    void shareViaOther(const std::string& text);
    void logEventWithType(const std::string& type);

    // "Documents/scriblo.png", kept after the album save.
    static std::filesystem::path savedImagePath();
    // The text of a share without a final image.
    static std::string missingImageText();

private:
    using PNG = std::shared_ptr<const std::vector<uint8_t>>;
    std::shared_ptr<SCBSharingOptionsView> self();
    std::shared_ptr<SCBBaseViewController> editor() const;
    // Runs `use` on the main queue with the final image's PNG (null when it cannot be encoded),
    // encoding it once per image, off the main queue.
    void withFinalPNG(std::function<void(const PNG&)> use);
    // False (after showing the missing-image error) when there is no final image.
    bool checkFinalImage();
    void presentAlert(const std::shared_ptr<ui::ViewController>& alert);
    void showMissingAppAlert(const std::string& title, const std::string& message, const char* storeSetting);
    // Puts the PNG on the clipboard and opens `url`; the completion gets whether it was opened.
    // Without a completion, a failure is said in the progress indicator.
    void handOverToApp(const std::string& url, std::function<void(bool)> completion = {});
    void shareSheet(const std::string& text, bool messenger);
    void tweetWithKit(const gfx::ImagePtr& image);
    void logInToTweetKit(const gfx::ImagePtr& image, bool fromSessionAlert);
    void presentTweetComposer(const gfx::ImagePtr& image);

    const gfx::Image* m_pngImage = nullptr;
    gfx::ImagePtr m_pngSource; // keeps m_pngImage's image alive while its PNG is kept
    PNG m_png;
    bool m_encoding = false;
    std::vector<std::function<void(const PNG&)>> m_pngWaiters;
};

using SCBSharingOptionsViewPtr = std::shared_ptr<SCBSharingOptionsView>;
