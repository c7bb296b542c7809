/*
 * The share panel. It has one button per target in targetNames order (no Whatsapp button on
 * tablets) and an optional export quality strip below them, laid out once. A tap may first warn
 * about quality on old devices. Then the editor renders the final image, and the button's tag
 * picks the target routine. Every target but Save also copies the picture to the album without
 * showing progress. The final image is encoded once per image into a 300-dpi PNG off the main
 * thread, cached, and given to every waiter. Callbacks hold the panel weakly, so they do nothing
 * once it is gone.
 */
#include "editor/SCBSharingOptionsView.h"

#include "content/SCBAnalyticsManager.h"
#include "editor/SCBShareEvents.h"
#include "editor/SCBShareImages.h"
#include "foundation/SCBBaseViewController.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBLabel.h"
#include "foundation/SCBShareCounters.h"
#include "foundation/SCBUIManager.h"
#include "foundation/SCBUserDefaults.h"
#include "foundation/UIViewExtension.h"
#include "model/SCBSharedObject.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Config.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageNamed.h"
#include "platform/net/Reachability.h"
#include "platform/services/ClipboardImage.h"
#include "platform/services/MailComposer.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/services/ShareSheet.h"
#include "platform/services/SocialKit.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/Layer.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/alerts/StringPickerSheet.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutHelpers.h"

#include <algorithm>

namespace {

// User default keys. A true allow-quality flag builds the quality strip. The selected quality
// counts only from 3 up. The disclaimer flag is written when the user accepts the old-device
// warning.
constexpr const char* kAllowQualityChangeKey = "allow_quality_change";
constexpr const char* kUserSelectedQualityKey = "user_selected_quality";
constexpr const char* kQualityDisclaimerAcceptedKey = "quality_disclaimer_accepted";

// Each address is used both to test whether the app is installed and to open it.
constexpr const char* kInstagramURL = "instagram://app";
constexpr const char* kWhatsappURL = "whatsapp://app";
constexpr const char* kClipvistaURL = "clipvista://scriblo";
// The tweet sheet's desktop form: the application that takes "twitter" addresses, opened on its
// composer with the picture on the clipboard.
constexpr const char* kTweetURL = "twitter://post";

std::string localized(std::string_view key) {
    return SCBConstants::getLocalizedString(key);
}

// Strings from the app configuration, such as the support address and store pages. An empty store
// page makes the alert's OK do nothing.
std::string setting(const char* key) {
    return core::Config::shared().string(key);
}

// Works byte by byte through unsigned char so that std::toupper never gets a negative value.
// "Messenger" becomes "MESSENGER", which is the caption's localization key.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

} // namespace

// A name's index becomes its button's tag, and the switch in shareButtonTappedImpl compares the
// tag with the target constants, so this order must match them.
const std::vector<std::string>& SCBSharingOptionsView::targetNames() {
    static const std::vector<std::string> names{"Save",    "Instagram", "Facebook", "Whatsapp",  "Mail",
                                                "Message", "Messenger", "Twitter",  "Clipvista", "Other"};
    return names;
}

SCBSharingOptionsView::SCBSharingOptionsView(const SCBSharedObjectPtr&) {
    mainView = ui::View::create();
    addSubview(mainView);
    sharingOptions = targetNames();
    setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::Black).withAlpha(0.2));

    optionsScrollView = SCBCustomScrollView::create();
    optionsScrollView->setShowsHorizontalScrollIndicator(false);
    optionsScrollView->setShowsVerticalScrollIndicator(false);
    mainView->addSubview(optionsScrollView);

    const bool tablet = core::SystemInfo::shared().idiom() == core::Idiom::Pad;
    for (size_t i = 0; i < sharingOptions.size(); ++i) {
        const std::string& name = sharingOptions[i];
        // On tablets the Whatsapp button is left out, but the other buttons keep their index as
        // tag. shareButtons then has nine entries.
        if (tablet && int(i) == Whatsapp) continue;
        auto button = ui::Button::create();
        button->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::Black).withAlpha(0.3));
        button->layer()->setCornerRadius(5);
        button->setClipsToBounds(true);
        button->setImageEdgeInsets({-8, 0, 8, 0});
        // The icon is the image named after the target plus "Icon", for example "SaveIcon".
        button->setImage(gfx::imageNamed(name + "Icon"));
        button->setTag(int(i));
        button->addAction(ui::ControlEvents::TouchUpInside, [this](ui::Control& sender, const ui::Event*) {
            shareButtonTapped(static_cast<ui::Button&>(sender));
        });
        optionsScrollView->addSubview(button);

        // The caption sits 48 points down inside the button, under the image, which the insets
        // above lift by 8.
        auto caption = SCBLabel::create({0, 48, kButtonSide, 15});
        caption->setAdjustsFontSizeToFitWidth(false);
        caption->setTextColor(SCBUIManager::colorWithType(SCBColorType::White));
        caption->setFont(SCBUIManager::fontWithSize(13));
        caption->setText(SCBConstants::getLocalizedString(upper(name)));
        caption->setTextAlignment(txt::TextAlignment::Center);
        button->addSubview(caption);
        shareButtons.push_back(button);
    }

    // When the flag is off, lblQuality and qualityValue stay null, and every use checks for that.
    if (core::UserDefaults::standard().boolForKey(kAllowQualityChangeKey)) {
        auto makeLabel = [this](const std::string& text) {
            auto label = SCBLabel::create();
            label->setTextColor(SCBUIManager::colorWithType(SCBColorType::OffWhite));
            label->setFont(SCBUIManager::fontWithSize(14));
            label->setTextAlignment(txt::TextAlignment::Center);
            label->setNumberOfLines(1);
            label->setText(text);
            label->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
                [this](ui::GestureRecognizer&) { changeQuality(); }));
            label->setUserInteractionEnabled(true);
            mainView->addSubview(label);
            return label;
        };
        lblQuality = makeLabel(localized("Export quality (tap to modify): "));
        // Shows the stored choice when it is 3 or above, otherwise the configured render quality.
        qualityValue = makeLabel(std::to_string(qualityShown()));
    }
}

std::shared_ptr<SCBSharingOptionsView> SCBSharingOptionsView::self() {
    return std::static_pointer_cast<SCBSharingOptionsView>(shared_from_this());
}

std::shared_ptr<SCBBaseViewController> SCBSharingOptionsView::editor() const {
    return projectEditViewController.lock();
}

void SCBSharingOptionsView::setSharedObject(SCBSharedObjectPtr object) {
    sharedObject = std::move(object);
}

void SCBSharingOptionsView::updateConstraints() {
    SCBBaseView::updateConstraints();
    // Constraints are made only once, and didSetupConstraints guards against a second set on later
    // layout passes.
    if (didSetupConstraints) return;
    ui::pinEdgesToSuperview(*mainView);
    optionsScrollView->setTranslatesAutoresizingMaskIntoConstraints(false);
    std::vector<ui::LayoutConstraintPtr> constraints{
        optionsScrollView->topAnchor().constraintEqualTo(mainView->topAnchor()),
        optionsScrollView->leftAnchor().constraintEqualTo(mainView->leftAnchor()),
        optionsScrollView->rightAnchor().constraintEqualTo(mainView->rightAnchor()),
        optionsScrollView->bottomAnchor().constraintEqualTo(mainView->bottomAnchor(), -kQualityStripHeight)};
    std::vector<ui::ViewPtr> row;
    for (const auto& button : shareButtons) {
        button->setTranslatesAutoresizingMaskIntoConstraints(false);
        constraints.push_back(button->widthAnchor().constraintEqualTo(kButtonSide));
        constraints.push_back(button->heightAnchor().constraintEqualTo(kButtonSide));
        row.push_back(button);
    }
    // Only the first button is centred vertically. distributeViews aligns the rest on CenterY with
    // it.
    if (!shareButtons.empty())
        constraints.push_back(
            shareButtons.front()->centerYAnchor().constraintEqualTo(optionsScrollView->centerYAnchor()));
    if (lblQuality && qualityValue) {
        lblQuality->setTranslatesAutoresizingMaskIntoConstraints(false);
        qualityValue->setTranslatesAutoresizingMaskIntoConstraints(false);
        // Centred in the strip under the targets: a line 10 below the strip's top would be as
        // high as the strip itself and hang out of the panel's lower edge, so that it straddles
        // the canvas in share mode and shows under the header while editing.
        const double stripMiddle = -kQualityStripHeight / 2;
        // stripMiddle is half the strip height above the bottom. A 40-point strip, for example,
        // puts the labels' centres 20 above the bottom edge.
        constraints.push_back(
            lblQuality->centerYAnchor().constraintEqualTo(mainView->bottomAnchor(), stripMiddle));
        constraints.push_back(lblQuality->leftAnchor().constraintEqualTo(mainView->leftAnchor(), 10));
        constraints.push_back(
            qualityValue->centerYAnchor().constraintEqualTo(mainView->bottomAnchor(), stripMiddle));
        // The value label follows the title label 10 points to its right, on the same centre line.
        constraints.push_back(qualityValue->leftAnchor().constraintEqualTo(lblQuality->rightAnchor(), 10));
    }
    ui::LayoutConstraint::activate(constraints);
    // The buttons sit in one horizontal row, kButtonSpacing apart, with spacing at both ends too.
    // The row scrolls when it is wider than the panel.
    ui::distributeViews(row, {.axis = ui::LayoutAxis::Horizontal,
                              .alignment = ui::LayoutAttribute::CenterY,
                              .spacing = kButtonSpacing,
                              .insetEnds = true,
                              .matchedSizes = false});
    // Set last, after all constraints are active, so the guard above skips every later call.
    didSetupConstraints = true;
}

// --- Quality -----------------------------------------------------------------------------------

int SCBSharingOptionsView::qualityShown() {
    auto chosen = core::UserDefaults::standard().integerForKey(kUserSelectedQualityKey);
    // A stored 7 shows as 7. A stored 2 or less falls back to the configured render quality.
    return chosen >= 3 ? int(chosen) : SCBConstants::getRenderImageQuality();
}

void SCBSharingOptionsView::changeQuality() {
    std::vector<std::string> rows;
    // One row per quality from kQualityMinimum to kQualityMaximum inclusive, as decimal text.
    for (int quality = kQualityMinimum; quality <= kQualityMaximum; ++quality)
        rows.push_back(std::to_string(quality));
    // A configured quality outside the list (1, say) starts on the nearest row.
    int initial =
        std::clamp(SCBConstants::getRenderImageQuality() - kQualityMinimum, 0, int(rows.size()) - 1);
    // The picker holds the panel weakly, so a choice made after the panel closes writes nothing.
    std::weak_ptr<SCBSharingOptionsView> weak = self();
    ui::StringPickerSheet::showPickerWithTitle(
        localized("Select a Quality value"), rows, initial,
        [weak](ui::StringPickerSheet&, int, const std::string& value) {
            auto panel = weak.lock();
            if (!panel) return;
            // Rows are always digits from std::to_string, so std::stoi reads them back. The choice
            // is stored as a 64-bit integer.
            SCBWriteUserDefault(core::Value(std::int64_t(std::stoi(value))), kUserSelectedQualityKey);
            if (panel->qualityValue) panel->qualityValue->setText(value);
        },
        {}, self());
}

// --- The tap -----------------------------------------------------------------------------------

void SCBSharingOptionsView::shareButtonTapped(ui::Button& button) {
    auto& defaults = core::UserDefaults::standard();
    auto controller = editor();
    // The warning shows only with an editor to present it, on an old device, with a stored quality
    // of at least kWarningQuality. In every other case the share goes ahead at once.
    if (controller && SCBConstants::isOldDevice() &&
        defaults.integerForKey(kUserSelectedQualityKey) >= kWarningQuality) {
        std::weak_ptr<SCBSharingOptionsView> weak = self();
        // The alert holds the tapped button weakly. OK goes ahead only if both the panel and the
        // button are still alive.
        std::weak_ptr<ui::Button> weakButton =
            std::static_pointer_cast<ui::Button>(button.shared_from_this());
        auto alert = ui::AlertController::create(
            localized("Warning!"),
            localized(
                "This is an experimental feature.\n\nSetting quality above 5 for older devices may result "
                "in the app crashing."),
            ui::AlertControllerStyle::Alert);
        alert->addAction(ui::AlertAction::create(
            localized("Cancel"), ui::AlertActionStyle::Cancel, [weak](ui::AlertAction&) {
                auto panel = weak.lock();
                if (!panel) return;
                // Cancel does not share. It stores kSafeQuality and shows the configured render
                // quality in the strip.
                SCBWriteUserDefault(core::Value(std::int64_t(kSafeQuality)), kUserSelectedQualityKey);
                if (panel->qualityValue)
                    panel->qualityValue->setText(std::to_string(SCBConstants::getRenderImageQuality()));
            }));
        alert->addAction(ui::AlertAction::create(
            localized("OK"), ui::AlertActionStyle::Default, [weak, weakButton](ui::AlertAction&) {
                auto panel = weak.lock();
                auto tapped = weakButton.lock();
                if (!panel || !tapped) return;
                SCBWriteUserDefault(core::Value(true), kQualityDisclaimerAcceptedKey);
                // Accepting goes straight to the share and does not check the warning again.
                panel->shareButtonTappedImpl(*tapped);
            }));
        controller->presentViewController(alert, true);
        return;
    }
    shareButtonTappedImpl(button);
}

void SCBSharingOptionsView::shareButtonTappedImpl(ui::Button& button) {
    animateWithPopScaleMultipler(button, 0.9, 0);
    // Counts the share before the image is rendered, whether or not the target goes on to finish.
    SCBShareCounters::recordShare();
    auto controller = editor();
    auto* source = dynamic_cast<SCBSharingOptionsEditor*>(controller.get());
    // An editor that does not implement SCBSharingOptionsEditor ends the tap here, after the
    // animation and the count.
    if (!source) return;
    std::weak_ptr<SCBSharingOptionsView> weak = self();
    // A strong hold on the button keeps its tag readable until the editor's render calls back.
    auto tapped = std::static_pointer_cast<ui::Button>(button.shared_from_this());
    // The editor renders sharedObject's final image first. Only its callback picks the target.
    source->setFinalImageToSaveWithCompletionBlock([weak, tapped] {
        auto panel = weak.lock();
        if (!panel) return;
        panel->lastTappedShareButton = tapped;
        switch (tapped->tag()) {
        case Save:
            panel->saveToGalleryWithAutoSave(false);
            break;
        case Instagram:
            panel->shareViaInstagram();
            break;
        case Facebook:
            panel->shareViaFacebook();
            break;
        case Whatsapp:
            panel->shareViaWhatsappButton();
            break;
        case Mail:
            panel->shareViaMailButton();
            break;
        case Message:
            panel->shareViaMessage();
            break;
        case Messenger:
            panel->shareViaFacebookMessenger();
            break;
        case Twitter:
            panel->shareViaTwitter();
            break;
        case Clipvista:
            panel->shareToClipvista();
            break;
        case Other:
            panel->shareViaOther("");
            break;
        default:
            break;
        }
        // Every target except Save also saves the picture to the album without showing progress.
        // That save starts right after the target routine returns, so both may still be running.
        if (panel->lastTappedShareButton->tag() != Save) panel->saveToGalleryWithAutoSave(true);
    });
}

// --- Shared steps ------------------------------------------------------------------------------

std::string SCBSharingOptionsView::missingImageText() {
    // The support address comes from the configuration and is appended after the localized text.
    return localized("Image can't be saved, please report this error to ") + setting("support.email");
}

std::filesystem::path SCBSharingOptionsView::savedImagePath() {
    // One fixed file, replaced by each album save.
    return SCBConstants::getDocumentsDirectory() / "scriblo.png";
}

bool SCBSharingOptionsView::checkFinalImage() {
    // Fails, with an error HUD, when there is no shared object or it has no image to save.
    if (sharedObject && sharedObject->imageToSave) return true;
    ui::ProgressHUD::showErrorWithStatus(missingImageText());
    return false;
}

void SCBSharingOptionsView::withFinalPNG(std::function<void(const PNG&)> use) {
    gfx::ImagePtr image = sharedObject ? sharedObject->imageToSave : nullptr;
    if (!image) {
        // No image: the caller gets a null PNG at once, with nothing encoded.
        use(nullptr);
        return;
    }
    // The cache is keyed by the image's address. m_pngSource keeps that image alive, so the
    // address cannot be reused by another picture while it is cached.
    if (m_png && m_pngImage == image.get()) {
        use(m_png);
        return;
    }
    // A new image drops the old PNG and clears m_encoding, so an encode of the old image still
    // running is discarded by the check on arrival.
    if (m_pngImage != image.get()) {
        m_png.reset();
        m_pngImage = image.get();
        m_pngSource = image;
        m_encoding = false;
    }
    m_pngWaiters.push_back(std::move(use));
    // A request made while an encode runs only joins the waiters. Each image is encoded once at a
    // time.
    if (m_encoding) return;
    m_encoding = true;
    std::weak_ptr<SCBSharingOptionsView> weak = self();
    // The image is captured strongly, so the encode goes on even if the shared object changes
    // meanwhile.
    core::dispatchBackground([weak, image] {
        auto encoded = SCBShareImages::pngWithResolution(*image);
        PNG png;
        if (encoded)
            png = std::make_shared<const std::vector<uint8_t>>(std::move(*encoded));
        else
            core::log("Share: the final image cannot be encoded: ", encoded.error().description);
        core::dispatchMain([weak, image, png] {
            auto panel = weak.lock();
            // A closed panel, or a newer image, discards this result.
            if (!panel || panel->m_pngImage != image.get()) return;
            panel->m_png = png;
            panel->m_encoding = false;
            // The waiters are moved out before any runs. A waiter that calls withFinalPNG again
            // then hits the cache rather than this list.
            auto waiters = std::move(panel->m_pngWaiters);
            panel->m_pngWaiters.clear();
            for (auto& waiter : waiters)
                waiter(png);
        });
    });
}

void SCBSharingOptionsView::presentAlert(const std::shared_ptr<ui::ViewController>& alert) {
    // With no editor, nothing is presented.
    if (auto controller = editor()) controller->presentViewController(alert, true);
}

void SCBSharingOptionsView::showMissingAppAlert(const std::string& title, const std::string& message,
                                                const char* storeSetting) {
    auto alert =
        ui::AlertController::create(localized(title), localized(message), ui::AlertControllerStyle::Alert);
    // With a store setting, the alert offers Cancel and an OK that opens that store page. Without
    // one, it offers a single OK.
    if (storeSetting) {
        alert->addAction(ui::AlertAction::create(localized("Cancel"), ui::AlertActionStyle::Cancel));
        std::string page = setting(storeSetting);
        alert->addAction(
            ui::AlertAction::create(localized("OK"), ui::AlertActionStyle::Default, [page](ui::AlertAction&) {
                if (!page.empty())
                    services::UrlOpener::openURLInBackground(page, services::OpenOrigin::UserTap);
            }));
    } else {
        alert->addAction(ui::AlertAction::create(localized("OK"), ui::AlertActionStyle::Default));
    }
    presentAlert(alert);
}

void SCBSharingOptionsView::handOverToApp(const std::string& url, std::function<void(bool)> completion) {
    withFinalPNG([url, completion = std::move(completion)](const PNG& png) {
        // With no completion, a missing PNG shows the support error. With one, the caller decides
        // through completion(false).
        if (!png) {
            if (completion)
                completion(false);
            else
                ui::ProgressHUD::showErrorWithStatus(missingImageText());
            return;
        }
        core::dispatchBackground([url, png, completion] {
            // The picture goes on the clipboard off the main thread. A clipboard failure is only
            // logged, and the app still opens.
            auto copied = services::ClipboardImage::shared().setPNG(*png);
            if (!copied)
                core::log("Share: the picture could not go on the clipboard: ", copied.error().description);
            // The opener passes its result to completion, which may be empty.
            services::UrlOpener::openURLInBackground(url, services::OpenOrigin::Program, completion);
        });
    });
}

void SCBSharingOptionsView::logEventWithType(const std::string& type) {
    if (!sharedObject) return;
    // An injected analyticsManager takes precedence over the shared one.
    SCBLogShareEvents(type, *sharedObject,
                      analyticsManager ? *analyticsManager : SCBAnalyticsManager::sharedManager());
}

// --- Album -------------------------------------------------------------------------------------

void SCBSharingOptionsView::saveToGalleryWithAutoSave(bool autoSave) {
    auto controller = editor();
    if (!controller) return;
    std::weak_ptr<SCBSharingOptionsView> weak = self();
    if (autoSave) {
        // For the silent save, an access check that fails ends it quietly, without any warning.
        if (!controller->checkPhotoLibraryAccessShowWarning(false)) return;
        // Silent: the hand-off under way owns the progress indicator, so a failure is only logged.
        saveToPhotosCompletionBlock([](std::optional<core::Error> error) {
            if (error) core::log("Share: the picture did not reach the album: ", error->description);
        });
        return;
    }
    // An error shows even if the panel is gone. Success logs the Gallery event only while the
    // panel lives.
    auto finished = [weak](std::optional<core::Error> error) {
        auto panel = weak.lock();
        if (error) {
            ui::ProgressHUD::showErrorWithStatus(error->description);
            return;
        }
        if (panel) panel->logEventWithType(SCBShareType::Gallery);
        ui::ProgressHUD::showSuccessWithStatus(localized("Saved"));
    };
    // A refused or restricted access has its alert from this check; only a question never
    // answered before leaves the alert to the answer, so that it shows once.
    const bool undecided = services::PhotoLibrary::shared().authorizationStatus() ==
                           services::PhotoAuthorizationStatus::NotDetermined;
    // With access already granted, the save runs under a progress HUD.
    if (controller->checkPhotoLibraryAccessShowWarning(true)) {
        ui::ProgressHUD::show();
        saveToPhotosCompletionBlock(finished);
        return;
    }
    std::weak_ptr<SCBBaseViewController> weakController = controller;
    controller->askPermissonForPhotoLibraryAccessCompletionBlock(
        [weak, weakController, finished, undecided](int status) {
            auto panel = weak.lock();
            if (!panel) return;
            // A status of 3 goes on to save. Any other status dismisses the HUD and shows the
            // warning again only if access had never been decided.
            if (status == 3) {
                ui::ProgressHUD::show();
                panel->saveToPhotosCompletionBlock(finished);
                return;
            }
            ui::ProgressHUD::dismiss();
            auto controller = weakController.lock();
            if (controller && undecided) controller->checkPhotoLibraryAccessShowWarning(true);
        });
}

void SCBSharingOptionsView::saveToPhotosCompletionBlock(
    std::function<void(std::optional<core::Error>)> completion) {
    // Without an image the error comes back at once, before any encode.
    if (!sharedObject || !sharedObject->imageToSave) {
        completion(SCBConstants::createErrorWithText(missingImageText()));
        return;
    }
    withFinalPNG([completion = std::move(completion)](const PNG& png) {
        if (!png) {
            completion(SCBConstants::createErrorWithText(missingImageText()));
            return;
        }
        core::dispatchBackground([png, completion] {
            // The picture with its resolution stays in the documents folder, as the album's copy.
            std::filesystem::path kept = savedImagePath();
            std::error_code error;
            // The error_code overload keeps a folder failure from throwing. The write below then
            // fails and is only logged, and the album add is still tried.
            std::filesystem::create_directories(kept.parent_path(), error);
            if (auto written = core::writeFileAtomically(kept, *png); !written)
                core::log("Share: ", kept.string(), " not written: ", written.error().description);
            auto added =
                services::PhotoLibrary::shared().addPNGToAlbum(*png, services::kApplicationAlbumTitle);
            std::optional<core::Error> failure;
            if (!added) {
                std::string text = localized("Error creating or adding to album: %@");
                // The album error replaces "%@". A translation without "%@" is used as it stands.
                if (auto at = text.find("%@"); at != std::string::npos)
                    text.replace(at, 2, added.error().description);
                failure = SCBConstants::createErrorWithText(text);
            }
            // The completion always runs on the main thread, with no value on success.
            core::dispatchMain([completion, failure] { completion(failure); });
        });
    });
}

// --- Applications --------------------------------------------------------------------------------

void SCBSharingOptionsView::shareViaInstagram() {
    if (!checkFinalImage()) return;
    std::weak_ptr<SCBSharingOptionsView> weak = self();
    // The check runs in the background and answers with the same address that is then opened.
    services::UrlOpener::canOpenURLInBackground(kInstagramURL, [weak](bool installed) {
        auto panel = weak.lock();
        if (!panel) return;
        if (installed) {
            panel->logEventWithType(SCBShareType::Instagram);
            panel->handOverToApp(kInstagramURL);
        } else {
            panel->showMissingAppAlert(
                "Instagram not installed",
                "You don't have Instagram on your device, download it from the App Store",
                "store.instagramURL");
        }
        // The HUD is dismissed in both branches, while the hand-off may still be running.
        ui::ProgressHUD::dismiss();
    });
}

void SCBSharingOptionsView::shareViaFacebook() {
    if (!checkFinalImage()) return;
    auto& kit = services::SocialKit::shared();
    // When SocialKit cannot share, the user gets the missing-app alert with its store page.
    if (!kit.canShare()) {
        ui::ProgressHUD::dismiss();
        showMissingAppAlert("Facebook not installed",
                            "You don't have the Facebook app on your device, download it from the App Store",
                            "store.facebookURL");
        return;
    }
    std::weak_ptr<SCBSharingOptionsView> weak = self();
    withFinalPNG([weak](const PNG& png) {
        auto panel = weak.lock();
        // The HUD goes before the panel check, so it is cleared even if the panel has closed.
        ui::ProgressHUD::dismiss();
        if (!panel) return;
        // A failed encode leaves image null, which imageUnderLimit passes through unchanged.
        gfx::ImagePtr image = png ? SCBShareImages::imageFromPNG(*png) : nullptr;
        image = SCBShareImages::imageUnderLimit(image, SCBShareImages::kFacebookLimitKB);
        services::SocialKit::shared().showShareDialog(
            image, [](bool posted, std::optional<core::Error> error) {
                if (error)
                    core::log("Facebook share failed: ", error->description);
                else
                    core::log("Facebook share ", posted ? "posted" : "cancelled");
            });
        // Logged as soon as the dialog is shown, whether the post is later sent or cancelled.
        panel->logEventWithType(SCBShareType::Facebook);
    });
}

void SCBSharingOptionsView::shareViaWhatsappButton() {
    if (!checkFinalImage()) return;
    std::weak_ptr<SCBSharingOptionsView> weak = self();
    services::UrlOpener::canOpenURLInBackground(kWhatsappURL, [weak](bool installed) {
        auto panel = weak.lock();
        if (!panel) return;
        if (!installed) {
            ui::ProgressHUD::dismiss();
            panel->showMissingAppAlert(
                "Whatsapp not installed",
                "You don't have Whatsapp installed on your device, download it from the App Store", nullptr);
            return;
        }
        // Logging waits for the app to open. A failed open shows the not-installed error instead.
        panel->handOverToApp(kWhatsappURL, [weak](bool opened) {
            auto panel = weak.lock();
            if (!opened) {
                ui::ProgressHUD::showErrorWithStatus(localized("Whatsapp not installed"));
                return;
            }
            if (panel) panel->logEventWithType(SCBShareType::Whatsapp);
            ui::ProgressHUD::dismiss();
        });
    });
}

void SCBSharingOptionsView::shareToClipvista() {
    if (!checkFinalImage()) return;
    std::weak_ptr<SCBSharingOptionsView> weak = self();
    services::UrlOpener::canOpenURLInBackground(kClipvistaURL, [weak](bool installed) {
        auto panel = weak.lock();
        if (!panel) return;
        if (installed) {
            panel->logEventWithType(SCBShareType::Clipvista);
            panel->handOverToApp(kClipvistaURL);
        } else if (auto controller = panel->editor()) {
            // Without the app, the editor shows its promotion with the remind-me-later choice
            // turned off, and no event is logged.
            controller->showClipvistaAdWithShowRemindMeLaterAlert(false);
        }
        ui::ProgressHUD::dismiss();
    });
}

// --- Mail and messages ---------------------------------------------------------------------------

void SCBSharingOptionsView::shareViaMailButton() {
    if (!checkFinalImage()) return;
    std::weak_ptr<SCBSharingOptionsView> weak = self();
    services::MailComposer::canSendMailInBackground([weak](bool canSend) {
        auto panel = weak.lock();
        if (!panel) return;
        // No mail account: an error HUD, and no encode.
        if (!canSend) {
            ui::ProgressHUD::showErrorWithStatus(localized("Please setup an email account in Settings"));
            return;
        }
        // The HUD covers the encode, which can take a while on a cached miss.
        ui::ProgressHUD::show();
        panel->withFinalPNG([weak](const PNG& png) {
            auto panel = weak.lock();
            if (!panel) return;
            if (!png) {
                ui::ProgressHUD::showErrorWithStatus(missingImageText());
                return;
            }
            services::MailMessage message;
            message.subject = localized("Check this out! - I've created with Scriblo");
            message.body = "\n\n" + localized("Created using Scriblo - Get it on the App Store") + " " +
                           setting("store.appURL");
            message.attachment = services::MailAttachment{*png, "image/png", "scriblo.png"};
            // Dismissed before the composer opens. A later compose error shows its own HUD.
            ui::ProgressHUD::dismiss();
            services::MailComposer::shared().compose(
                message, [weak](services::ComposeResult result, std::optional<core::Error> error) {
                    if (error) {
                        core::log("Mail: ", error->description);
                        ui::ProgressHUD::showErrorWithStatus(error->description);
                    }
                    auto panel = weak.lock();
                    // Only a sent mail is logged. Cancelled or saved drafts are not.
                    if (panel && result == services::ComposeResult::Sent)
                        panel->logEventWithType(SCBShareType::Mail);
                });
        });
    });
}

void SCBSharingOptionsView::shareViaMessage() {
    // Dismissed first, so the alert or composer is not hidden under a HUD.
    ui::ProgressHUD::dismiss();
    if (!checkFinalImage()) return;
    auto& composer = services::MessageComposer::shared();
    if (!composer.canSendText()) {
        auto alert = ui::AlertController::create(
            localized("Sorry"),
            localized(
                "You can't send a message right now, make sure you have set-up SMS / iMessage properly"),
            ui::AlertControllerStyle::Alert);
        alert->addAction(ui::AlertAction::create(localized("OK"), ui::AlertActionStyle::Default));
        presentAlert(alert);
        return;
    }
    std::weak_ptr<SCBSharingOptionsView> weak = self();
    withFinalPNG([weak](const PNG& png) {
        // A failed encode ends the message share silently.
        if (!png) return;
        services::MessageComposer::shared().compose(
            {}, "", services::MailAttachment{*png, "image/png", "Scriblo.png"},
            [weak](services::ComposeResult result, std::optional<core::Error>) {
                auto panel = weak.lock();
                // Only a sent message logs the Message event.
                if (panel && result == services::ComposeResult::Sent)
                    panel->logEventWithType(SCBShareType::Message);
            });
    });
}

// --- Share sheet -------------------------------------------------------------------------------

void SCBSharingOptionsView::shareSheet(const std::string& text, bool messenger) {
    if (!checkFinalImage()) return;
    ui::ProgressHUD::show();
    // The picture goes to the sheet as it is: the round trip through a file changes nothing.
    auto sheet = std::make_shared<services::ShareSheet>(text, sharedObject->imageToSave);
    sheet->excludedActivityTypes = {services::kActivityTypeAddToReadingList,
                                    services::kActivityTypePostToWeibo, services::kActivityTypePostToVimeo,
                                    services::kActivityTypePostToTencentWeibo,
                                    services::kActivityTypeOpenInIBooks};
    std::weak_ptr<SCBSharingOptionsView> weak = self();
    sheet->completionWithItemsHandler = [weak](std::optional<std::string> type, bool completed,
                                               std::optional<core::Error> error) {
        if (error) ui::ProgressHUD::showErrorWithStatus(error->description);
        // An error shows whatever the outcome. A cancelled sheet logs nothing.
        if (!completed) return;
        if (type == services::kActivityTypeSaveToCameraRoll)
            ui::ProgressHUD::showSuccessWithStatus(localized("Saved"));
        // Any completed activity logs Other. So the Messenger path logs Messenger when the sheet
        // is presented, and Other when it completes.
        if (auto panel = weak.lock()) panel->logEventWithType(SCBShareType::Other);
    };
    if (core::SystemInfo::shared().idiom() == core::Idiom::Pad) {
        sheet->popoverSourceView = optionsScrollView;
        gfx::Rect frame = optionsScrollView->frame();
        // On tablets the popover points at a 1 x 1 rect at the bottom centre of the scroll view. A
        // 320 x 80 frame, for example, gives {160, 80, 1, 1}.
        sheet->popoverSourceRect = gfx::Rect{frame.width() / 2, frame.height(), 1, 1};
    }
    presentAlert(sheet);
    ui::ProgressHUD::dismiss();
    // The Messenger event is sent when the sheet opens, not when it completes.
    if (messenger) logEventWithType(SCBShareType::FacebookMessenger);
}

void SCBSharingOptionsView::shareViaFacebookMessenger() {
    shareSheet("", true);
}

void SCBSharingOptionsView::shareViaOther(const std::string& text) {
    shareSheet(text, false);
}

// --- Twitter -------------------------------------------------------------------------------------

void SCBSharingOptionsView::shareViaTwitter() {
    if (!checkFinalImage()) return;
    // With no network reachability, the share ends with an error and nothing is encoded.
    if (net::Reachability::shared().currentReachabilityStatus() == net::NotReachable) {
        ui::ProgressHUD::showErrorWithStatus(localized("Internet Connection Required"));
        return;
    }
    ui::ProgressHUD::dismiss();
    std::weak_ptr<SCBSharingOptionsView> weak = self();
    withFinalPNG([weak](const PNG& png) {
        auto panel = weak.lock();
        // A failed encode ends the tweet silently.
        if (!panel || !png) return;
        gfx::ImagePtr image = SCBShareImages::imageFromPNG(*png);
        image = SCBShareImages::imageUnderLimit(image, SCBShareImages::kTwitterLimitKB);
        // The tweet kit path composes in the app. Otherwise the picture goes through the clipboard
        // to the "twitter" address.
        if (services::SocialKit::shared().hasTweetKit()) {
            panel->tweetWithKit(image);
            return;
        }
        // No tweet kit: the tweet sheet's road, whatever the system version.
        ui::ProgressHUD::show();
        services::UrlOpener::canOpenURLInBackground(kTweetURL, [weak](bool available) {
            auto panel = weak.lock();
            if (!panel) return;
            // When the address cannot be opened, an alert explains, and the HUD shown above is
            // cleared.
            if (!available) {
                auto alert =
                    ui::AlertController::create(localized("Sorry"),
                                                localized("You can't send a tweet right now, make sure you "
                                                          "have at least one Twitter account setup"),
                                                ui::AlertControllerStyle::Alert);
                alert->addAction(ui::AlertAction::create(localized("OK"), ui::AlertActionStyle::Default));
                panel->presentAlert(alert);
                ui::ProgressHUD::dismiss();
                return;
            }
            panel->handOverToApp(kTweetURL, [weak](bool opened) {
                auto panel = weak.lock();
                if (!opened) {
                    // A failed open shows the opener's own notice, and no event is logged.
                    services::UrlOpener::showNotOpened();
                    return;
                }
                if (panel) panel->logEventWithType(SCBShareType::Twitter);
                // Success here means only that the app opened, not that a tweet was posted.
                ui::ProgressHUD::showSuccessWithStatus(localized("Post Successful"));
            });
        });
    });
}

void SCBSharingOptionsView::tweetWithKit(const gfx::ImagePtr& image) {
    // With no signed-in user, log-in comes first. A successful log-in goes straight to the
    // composer.
    if (!services::SocialKit::shared().tweetSessionHasUsers()) {
        logInToTweetKit(image, false);
        return;
    }
    std::weak_ptr<SCBSharingOptionsView> weak = self();
    auto alert = ui::AlertController::create(
        localized("Looks like you have an active Twitter session"),
        localized("Would you like to continue and tweet or login with with a different account?"),
        ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create(localized("Continue"), ui::AlertActionStyle::Default,
                                             [weak, image](ui::AlertAction&) {
                                                 if (auto panel = weak.lock())
                                                     panel->presentTweetComposer(image);
                                             }));
    alert->addAction(ui::AlertAction::create(localized("Login with different account"),
                                             ui::AlertActionStyle::Default, [weak, image](ui::AlertAction&) {
                                                 if (auto panel = weak.lock())
                                                     panel->logInToTweetKit(image, true);
                                             }));
    alert->addAction(ui::AlertAction::create(localized("Cancel"), ui::AlertActionStyle::Cancel));
    presentAlert(alert);
}

void SCBSharingOptionsView::logInToTweetKit(const gfx::ImagePtr& image, bool fromSessionAlert) {
    std::weak_ptr<SCBSharingOptionsView> weak = self();
    services::SocialKit::shared().logInToTweetKit(
        [weak, image, fromSessionAlert](std::optional<std::string> user, std::optional<core::Error> error) {
            auto panel = weak.lock();
            if (!panel) return;
            if (error) {
                // From the session alert, the error text is run through localization as a key.
                // Otherwise it is shown as it is.
                ui::ProgressHUD::showErrorWithStatus(fromSessionAlert ? localized(error->description)
                                                                      : error->description);
            } else if (user) {
                panel->presentTweetComposer(image);
            } else if (fromSessionAlert) {
                ui::ProgressHUD::showErrorWithStatus(localized("Twitter Login Failed"));
            } else {
                auto alert = ui::AlertController::create(
                    std::nullopt, localized("You must login with an account to share via Twitter"),
                    ui::AlertControllerStyle::Alert);
                alert->addAction(ui::AlertAction::create(localized("OK"), ui::AlertActionStyle::Cancel));
                panel->presentAlert(alert);
            }
        });
}

void SCBSharingOptionsView::presentTweetComposer(const gfx::ImagePtr& image) {
    std::weak_ptr<SCBSharingOptionsView> weak = self();
    services::SocialKit::shared().presentTweetComposer(
        "", image, [weak](services::SocialKit::TweetResult result, std::optional<core::Error> error) {
            switch (result) {
            case services::SocialKit::TweetResult::Posted:
                ui::ProgressHUD::showSuccessWithStatus(localized("Post Successful"));
                // The Twitter event is logged only for a posted tweet, and only while the panel
                // lives.
                if (auto panel = weak.lock()) panel->logEventWithType(SCBShareType::Twitter);
                break;
            case services::SocialKit::TweetResult::Cancelled:
                break;
            case services::SocialKit::TweetResult::Failed:
                // A failure with no error object falls back to the log-in failure text.
                ui::ProgressHUD::showErrorWithStatus(error ? error->description
                                                           : localized("Twitter Login Failed"));
                break;
            }
        });
}
