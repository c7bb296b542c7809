#include "app/SCBAppDelegate.h"

#include "content/SCBAnalyticsManager.h"
#include "content/SCBContentManager.h"
#include "content/SCBRemoteConfigQualitySource.h"
#include "editor/SCBProjectEditViewController.h"
#include "editor/SCBProjectLimits.h"
#include "foundation/QRVErrors.h"
#include "foundation/SCBBaseViewController.h"
#include "foundation/SCBClipvistaAdViewController.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBUIManager.h"
#include "foundation/SCBUserDefaults.h"
#include "foundation/UIImageExtension.h"
#include "foundation/UIWindowExtension.h"
#include "home/SCBBackgroundSelectViewController.h"
#include "model/SCBProjectsManager.h"
#include "model/SCBSharedObject.h"
#include "model/SCBWatermarksManager.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Config.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/gfx/ImageNamed.h"
#include "platform/net/Url.h"
#include "platform/services/CloudBackend.h"
#include "platform/services/PushClient.h"
#include "platform/services/RemoteConfig.h"
#include "platform/services/ShareFiles.h"
#include "platform/services/SocialKit.h"
#include "platform/services/UrlOpener.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/screens/Window.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

namespace {

constexpr char kFileScheme[] = "file://";
constexpr std::int32_t kDefaultOpeningBackgroundOption = 3; // stock images
constexpr std::int64_t kLaunchCountLimit = 120;

// The text cut to at most `limit` UTF-16 code units, at the end of a grapheme cluster (a letter is
// never parted from its marks, nor an emoji from its modifiers).
std::string cutAtGraphemeBoundary(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return text; // a code unit takes at least a byte
    // A few code points past the limit are enough to find the last boundary before it.
    std::size_t end = std::min(text.size(), 4 * limit + 64);
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80)
        ++end;
    const std::u16string head = txt::toUtf16(std::string_view(text).substr(0, end));
    if (head.size() <= limit && end == text.size()) return text;
    std::size_t cut = 0;
    for (std::size_t boundary : txt::graphemeBoundaries(head))
        if (boundary <= limit) cut = boundary;
    return txt::toUtf8(std::u16string_view(head).substr(0, cut));
}

// The length of a path in an alert, in characters: a longer one shows its start and its end.
constexpr std::size_t kReadablePathLength = 100;

// The path shortened to what a person reads: its first and last characters around an ellipsis
// when it is longer than kReadablePathLength characters (a letter kept with its marks).
std::string readablePath(const std::string& path) {
    if (path.size() <= kReadablePathLength) return path; // a character takes at least a byte
    const std::u16string text = txt::toUtf16(path);
    const std::vector<std::size_t> boundaries = txt::graphemeBoundaries(text);
    const std::size_t characters = boundaries.size() - 1;
    if (characters <= kReadablePathLength) return path;
    const std::size_t half = kReadablePathLength / 2;
    const std::u16string_view all(text);
    return txt::toUtf8(all.substr(0, boundaries[half])) + "\u2026" +
           txt::toUtf8(all.substr(boundaries[characters - half]));
}

// Stores the text under the key, or removes the key when there is none, and writes it out.
void storeOrRemove(core::UserDefaults& defaults, const std::optional<std::string>& text,
                   std::string_view key) {
    SCBWriteUserDefault(text ? core::Value(*text) : core::Value(), key, defaults);
}

// Whether `link` is an https page of the store's web host.
bool isStoreLink(const std::string& link) {
    std::string host = core::Config::shared().string("store.webHost");
    auto url = net::Url::parse(link);
    if (!url || host.empty()) return false;
    for (char& c : host)
        c = char(std::tolower((unsigned char)c));
    return url->scheme == "https" && url->host == host;
}

// What a quit that gave up on its save still gives the background work that runs.
constexpr double kAbandonedWorkWaitSeconds = 1;
// How often a message waiting for another screen to finish coming or going looks again.
constexpr double kSettlingScreenRetrySeconds = 0.05;

// The editor the home screen presents, directly or further up its chain; none when no design is
// open.
std::shared_ptr<SCBProjectEditViewController> openEditor(ui::ViewController* home) {
    for (ui::ViewController* shown = home; shown; shown = shown->presentedViewController())
        if (auto editor = std::dynamic_pointer_cast<SCBProjectEditViewController>(shown->shared_from_this()))
            return editor;
    return nullptr;
}

// Why a quit stopped for its save (`error`, or none when the save did not end in time, then what
// it waited for: the disk, once files were being written, else the design still being drawn or
// encoded) and what quitting again does, in words for a person: no path, no internal name (the log
// has those).
std::string quitSaveMessage(const std::optional<core::Error>& error, bool savedBefore, bool writingToDisk) {
    using Code = SCBStoreErrorCode;
    auto text = [](std::string_view english) { return SCBConstants::getLocalizedString(english); };
    std::string why;
    if (!error) {
        why =
            text(writingToDisk ? "Saving is taking too long: the disk may be slow."
                               : "Saving is taking too long: the design is still being prepared for saving.");
    } else if (error->domain == kSCBStoreErrorDomain &&
               (error->code == int(Code::CannotWrite) || error->code == int(Code::CannotCreateFolder) ||
                error->code == int(Code::ProjectFolderMissing) || error->code == int(Code::NotAFolder))) {
        why = text("The design could not be saved: its folder cannot be written.");
    } else {
        why = text("The design could not be saved.");
    }
    return why + "\n" +
           text(savedBefore
                    ? "Quit again to quit without saving: the changes since the last save will be lost."
                    : "Quit again to quit without saving: the design will be lost.");
}

// What a base class or a lower folder uses without knowing it: the screens it shows, each built
// through a factory, and the editor's check of a project the list reads; start-up installs them here.
void installScreenFactories() {
    SCBBaseViewController::setClipvistaAdFactory(&SCBClipvistaAdViewController::makeForBaseScreen);
    background_picker::setFactory([](std::int32_t option,
                                     const std::shared_ptr<SCBSharedObject>& sharedObject,
                                     const std::weak_ptr<SCBBackgroundSelectViewControllerDelegate>& delegate)
                                      -> ui::ViewControllerPtr {
        auto picker = std::make_shared<SCBBackgroundSelectViewController>(2, option, sharedObject);
        picker->delegate = delegate;
        return picker;
    });
    // The projects list leaves out, with the reason, what the editor would not open.
    SCBProjectsManager::setOpenCheck(&SCBProjectLimits::check);
}

} // namespace

// Start-up --------------------------------------------------------------------------------------

bool SCBAppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application& application) {
    installScreenFactories();
    // Pictures handed to other programs by a run that was killed before it could remove them.
    services::removeLeftoverShareFiles();
    auto& defaults = core::UserDefaults::standard();

    // 1. The tab the home screen opens on.
    std::int32_t option = kDefaultOpeningBackgroundOption;
    if (!defaults.has("OpeningBackgroundOption")) {
        SCBWriteUserDefault(option, "OpeningBackgroundOption", defaults);
    } else {
        option = std::int32_t(defaults.integerForKey("OpeningBackgroundOption"));
    }
    // 2. The home screen.
    backgroundSelectViewController = std::make_shared<SCBBackgroundSelectViewController>(1, option, nullptr);
    // 3-10 and 15 show nothing: they run once the first frame is on the screen, in this order.
    application.afterFirstFrame([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->startServices();
    });
    // 7. The launch counter (the home screen reads it as it appears).
    countLaunch();
    // 11-13. The shared appearance of the progress indicator, sliders and alerts.
    setUpAppearance();
    // 14. The window.
    window = application.window();
    if (window) {
        window->setRootViewController(backgroundSelectViewController);
        window->makeKeyAndVisible();
    }
    return true;
}

void SCBAppDelegate::startServices() {
    // 3. The cloud backend and the remote configuration.
    (void)services::CloudBackend::shared();
    configureRemoteConfig();
    // 4. Analytics.
    SCBAnalyticsManager::sharedManager().checkSearchAdsAttribution();
    // 5. The tweet kit.
    auto& config = core::Config::shared();
    services::SocialKit::shared().startTweetKit(config.string("tweetKit.consumerKey"),
                                                config.string("tweetKit.consumerSecret"));
    // 6. The quotes, fetched and cached early.
    SCBContentManager::getQuoteswithCompletionBlock([](auto, auto) {});
    // 8. The default stock-photo search keyword.
    SCBContentManager::getDefaultSearchImageKeywordForUserWithCompletionBlock(
        [](std::optional<std::string> keyword, std::optional<core::Error> error) {
            if (!error)
                storeOrRemove(core::UserDefaults::standard(), keyword, "DefaultSearchImageKeywordForUser");
        });
    // 9. The push service.
    startPushService();
    // 10. A watermark of an older version.
    SCBWatermarksManager::tryImportingLegacyWatermark();
    // 15. The social network's part of the launch.
    services::SocialKit::shared().applicationDidFinishLaunching();
    // The other applications this one hands over to: the social networks the info card follows
    // and the share targets.
    for (const char* scheme : kAppSchemes)
        services::UrlOpener::shared().allowAppScheme(scheme);
}

void SCBAppDelegate::configureRemoteConfig() {
    auto& config = services::RemoteConfig::shared();
    remoteConfig = &config;
    config.setMinimumFetchInterval(60);
    if (auto loaded = config.setDefaultsFromPlist("RemoteConfigDefaults"); !loaded)
        core::log("Remote config defaults: ", loaded.error().description);
    config.fetchAndActivate([](services::RemoteConfigFetchStatus status, std::optional<core::Error> error) {
        switch (status) {
        case services::RemoteConfigFetchStatus::SuccessFetchedFromRemote:
            core::log("Remote config: new data available");
            break;
        case services::RemoteConfigFetchStatus::SuccessUsingPreFetchedData:
            core::log("Remote config: same data received");
            break;
        case services::RemoteConfigFetchStatus::Error:
            core::log("Config not fetched");
            core::log("Error ", error ? error->description : std::string("(none)"));
            break;
        }
    });
    SCBConstants::setRemoteQualitySource(std::make_shared<SCBRemoteConfigQualitySource>(config));
}

void SCBAppDelegate::countLaunch() {
    auto& defaults = core::UserDefaults::standard();
    std::int32_t count = 0;
    if (defaults.has("numberOfTimesAppOpened")) {
        count = std::int32_t(defaults.integerForKey("numberOfTimesAppOpened"));
        if (count >= kLaunchCountLimit) return;
    }
    SCBWriteUserDefault(count + 1, "numberOfTimesAppOpened", defaults);
}

void SCBAppDelegate::startPushService() {
    services::PushStartSettings settings;
    settings.inFocusDisplay = services::PushInFocusDisplay::None;
    settings.autoPrompt = false;
    services::PushClient::shared().start(
        core::Config::shared().string("push.appId"),
        [this](const core::Value& payload) { handleNotification(payload); },
        [this](const std::optional<std::string>& title, const std::optional<std::string>& body) {
            core::Value::Dictionary alert{{"title", core::Value(title.value_or(""))},
                                          {"body", core::Value(body.value_or(""))}};
            core::Value::Dictionary aps{{"alert", core::Value(std::move(alert))}};
            handleNotification(core::Value(core::Value::Dictionary{{"aps", core::Value(std::move(aps))}}));
        },
        settings);
}

void SCBAppDelegate::setUpAppearance() {
    using HUD = ui::ProgressHUD;
    HUD::setFont(SCBUIManager::fontWithSize(20));
    if (auto done = gfx::imageNamed("DoneIcon")) HUD::setSuccessImage(done);
    if (auto warning = gfx::imageNamed("WarningIcon")) HUD::setErrorImage(warning);
    HUD::setDefaultStyle(ui::ProgressHUDStyle::Light);
    HUD::setDefaultMaskType(ui::ProgressHUDMaskType::Gradient);
    HUD::setCornerRadius(8);
    HUD::setRingThickness(4);
    HUD::setMinimumDismissTimeInterval(3);

    auto& slider = ui::Slider::appearance();
    slider.thumbImage = gfx::imageNamed("SliderKnob");
    slider.minimumTrackTintColor = SCBUIManager::colorWithType(SCBColorType::DarkSlate);
    slider.maximumTrackTintColor = SCBUIManager::colorWithType(SCBColorType::LightGrey);
    // Labels in alerts are not limited to two lines: a message is read in full.
}

// Lifecycle --------------------------------------------------------------------------------------

void SCBAppDelegate::applicationDidEnterBackground(ui::Application& application) {
    // The way out of a quit that saved the design, or chose not to, saves nothing more.
    if (!(m_quitting && application.isTerminating()))
        core::NotificationCenter::defaultCenter().post(kAutoSaveCurrentProjectNotification);
    SCBSynchronizeAllUserDefaults();
}

ui::TerminateReply SCBAppDelegate::applicationShouldTerminate(ui::Application& application) {
    auto editor = openEditor(backgroundSelectViewController.get());
    if (!editor) return ui::TerminateReply::Now;
    // Only the user quits again as the message about the save says; a quit of the system (SIGTERM,
    // the session ending) came without it, and tries the save once more.
    if (application.quitRequestOrigin() == ui::QuitOrigin::User && mayQuitWithoutSaving(*editor)) {
        core::log("Quitting without saving the design, as the message about its save said");
        m_unsavedDesign.reset();
        m_quitting = true;
        // The save given up on may still be writing: it is not waited for again.
        application.limitBackgroundWait(kAbandonedWorkWaitSeconds);
        return ui::TerminateReply::Now;
    }
    m_unsavedDesign.reset();
    ui::ProgressHUD::showWithStatus(SCBConstants::getLocalizedString("Saving..."));
    // Whichever comes first answers the quit: the save's end, or the end of the wait for it.
    auto answered = std::make_shared<bool>(false);
    std::weak_ptr<SCBAppDelegate> weak = weak_from_this();
    std::weak_ptr<SCBProjectEditViewController> weakEditor = editor;
    auto waited = core::RunLoop::main().postAfter(kQuitSaveWaitSeconds, [weak, weakEditor, answered] {
        auto delegate = weak.lock();
        if (!delegate || *answered) return;
        *answered = true;
        core::log("Saving before the quit has not ended after ", kQuitSaveWaitSeconds, " s (",
                  SCBProjectsManager::isWritingToDisk() ? "writing to disk"
                                                        : "still drawing or encoding the design",
                  ")");
        delegate->quitSaveDidNotSave(weakEditor.lock(), std::nullopt);
    });
    editor->saveCurrentDesignAsProjectUpdatingThumbnail(
        true, [weak, weakEditor, answered, waited](std::optional<core::Error> error) {
            auto delegate = weak.lock();
            if (!delegate || *answered) return; // the quit gave up on this save
            *answered = true;
            waited->invalidate();
            if (error) {
                core::log("Saving before the quit failed: ", error->description);
                delegate->quitSaveDidNotSave(weakEditor.lock(), error);
                return;
            }
            ui::ProgressHUD::dismiss();
            delegate->m_quitting = true;
            ui::Application::shared().replyToTerminateRequest(true);
        });
    return ui::TerminateReply::Later;
}

bool SCBAppDelegate::mayQuitWithoutSaving(SCBProjectEditViewController& editor) const {
    return m_unsavedDesign && m_unsavedDesign->editor.lock().get() == &editor &&
           m_unsavedDesign->succeededSaves == editor.succeededSaves() &&
           m_unsavedDesign->fingerprint == editor.designFingerprint();
}

void SCBAppDelegate::quitSaveDidNotSave(const std::shared_ptr<SCBProjectEditViewController>& editor,
                                        const std::optional<core::Error>& error) {
    auto& application = ui::Application::shared();
    // A project folder with an archive stays as the last complete save made it.
    const bool savedBefore = editor && editor->startingProject;
    if (application.quitRequestOrigin() == ui::QuitOrigin::System) {
        core::log("Quitting without the design saved: ",
                  savedBefore ? "the version saved before is kept" : "it was never saved");
        ui::ProgressHUD::dismiss();
        m_quitting = true;
        application.limitBackgroundWait(kAbandonedWorkWaitSeconds);
        application.replyToTerminateRequest(true);
        return;
    }
    if (editor)
        m_unsavedDesign = UnsavedDesign{editor, editor->designFingerprint(), editor->succeededSaves()};
    ui::ProgressHUD::showErrorWithStatus(
        quitSaveMessage(error, savedBefore, SCBProjectsManager::isWritingToDisk()));
    application.replyToTerminateRequest(false);
}

void SCBAppDelegate::applicationWillTerminate(ui::Application&) {
    SCBSynchronizeAllUserDefaults();
}

void SCBAppDelegate::applicationDidBecomeActive(ui::Application&) {
    services::SocialKit::shared().activateApp();
    auto& push = services::PushClient::shared();
    if (core::SystemInfo::shared().systemVersionAtLeast(10, 0)) {
        push.removeAllPendingNotificationRequests();
    } else {
        push.setApplicationIconBadgeNumber(0);
        push.cancelAllLocalNotifications();
    }
}

// Opening through a URL ---------------------------------------------------------------------------

bool SCBAppDelegate::takeHandedOverText(core::UserDefaults& suite) {
    const core::Value entry = suite.objectForKey("inputText");
    const std::string* text = entry["text"].string();
    std::optional<std::string> found = text ? std::optional<std::string>(*text) : std::nullopt;
    // Only what the text entry accepts is kept: a text of any size would be written out whole at
    // every later save of the settings.
    if (found) {
        std::string kept = cutAtGraphemeBoundary(*found, kMaxHandedOverTextLength);
        if (kept.size() != found->size()) {
            core::log("The text handed over was cut from ", found->size(), " to ", kept.size(),
                      " bytes: the text entry takes at most ", kMaxHandedOverTextLength, " characters");
            found = std::move(kept);
        }
    }
    storeOrRemove(core::UserDefaults::standard(), found, kSCBInputTextDefaultsKey);
    suite.remove("inputText");
    SCBSynchronizeUserDefaults(suite);
    if (found) core::NotificationCenter::defaultCenter().post(kInputTextNotification);
    return found.has_value();
}

std::optional<SCBAppDelegate::HandedOverImage> SCBAppDelegate::takeHandedOverImage(core::UserDefaults& suite,
                                                                                   const std::string& url) {
    gfx::DecodeLimits limits;
    limits.maxBytes = kMaxHandedOverBytes;
    limits.maxPixels = kMaxHandedOverPixels;
    std::optional<HandedOverImage> found;
    const core::Value entry = suite.objectForKey("inputImage");
    if (const core::Data* data = entry["imgData"].data()) {
        // Only the header is read here; the pixels are decoded on a worker.
        if (auto info = gfx::readImageInfo(*data, limits); info.ok())
            found = HandedOverImage{*data, {}};
        else
            core::log("The picture handed over cannot be read: ", info.error().description);
    }
    suite.remove("inputImage");
    SCBSynchronizeUserDefaults(suite);
    if (found) return found;

    // A picture file (dropped on the window, or given on the command line).
    std::filesystem::path path = pathOfFileURL(url);
    if (path.empty()) return std::nullopt;
    auto bytes = readHandedOverPictureFile(path);
    if (!bytes.ok()) {
        core::log("The picture handed over cannot be read: ", describeOpeningFailure(path, bytes.error()));
        showOpeningFailure(describeOpeningFailure(path, bytes.error(), PathShown::Readable));
        return std::nullopt;
    }
    return HandedOverImage{std::move(*bytes), std::move(path)};
}

std::filesystem::path SCBAppDelegate::pathOfFileURL(const std::string& url) {
    if (url.rfind(kFileScheme, 0) != 0) return {};
    std::string encoded = url.substr(sizeof kFileScheme - 1), path;
    if (encoded.empty() || encoded[0] != '/') return {}; // a host part is not this machine's file
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%' && i + 2 < encoded.size() && std::isxdigit((unsigned char)encoded[i + 1]) &&
            std::isxdigit((unsigned char)encoded[i + 2])) {
            path += char(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += encoded[i];
        }
    }
    if (path.find('\0') != std::string::npos) return {};
    return path;
}

core::Result<core::Data> SCBAppDelegate::readHandedOverPictureFile(const std::filesystem::path& path) {
    gfx::DecodeLimits limits;
    limits.maxBytes = kMaxHandedOverBytes;
    limits.maxPixels = kMaxHandedOverPixels;
    auto bytes = core::readFileData(path, kMaxHandedOverBytes);
    if (!bytes.ok()) return bytes.error();
    // Only the header is read here; the pixels are decoded on a worker.
    if (auto info = gfx::readImageInfo(*bytes, limits); !info.ok()) return info.error();
    return std::move(*bytes);
}

core::Result<gfx::ImagePtr> SCBAppDelegate::decodeHandedOverPicture(const core::Data& bytes,
                                                                    int maxPixelSize) {
    gfx::DecodeOptions options;
    options.limits.maxBytes = kMaxHandedOverBytes;
    options.limits.maxPixels = kMaxHandedOverPixels;
    options.maxPixelSize = maxPixelSize;
    return gfx::decodeImage(bytes, options);
}

std::string SCBAppDelegate::describeOpeningFailure(const std::filesystem::path& path,
                                                   const core::Error& error, PathShown shown) {
    if (path.empty()) return error.description;
    const std::string whole = path.string();
    const std::string named = shown == PathShown::Whole ? whole : readablePath(whole);
    // A file's own errors name it already; a picture's do not.
    std::string text = error.description;
    if (const std::size_t at = text.find(whole); at != std::string::npos)
        return text.replace(at, whole.size(), named);
    return named + ": " + text;
}

void SCBAppDelegate::showOpeningFailure(const std::string& text) {
    if (auto alert = m_openingFailureAlert.lock(); alert && alert->presentingViewController()) {
        alert->addMessageParagraph(text);
        return;
    }
    ui::Window* shownIn = window ? window : ui::Window::keyWindow();
    // A screen on its way in or out (a question at start) would refuse the alert: it waits for it.
    if (shownIn && shownIn->isTransitioning()) {
        std::weak_ptr<SCBAppDelegate> weak = weak_from_this();
        core::dispatchMainAfter(kSettlingScreenRetrySeconds, [weak, text] {
            if (auto self = weak.lock()) self->showOpeningFailure(text);
        });
        return;
    }
    ui::ViewController* top = shownIn ? topMostController(*shownIn) : nullptr;
    if (!top) return;
    // An alert stays until it is read: a message that went by itself could go before anyone looked,
    // or be taken down by the next progress indicator.
    auto alert = ui::AlertController::create(SCBConstants::getLocalizedString("Cannot Open"), text,
                                             ui::AlertControllerStyle::Alert);
    auto ok = ui::AlertAction::create(SCBConstants::getLocalizedString("OK"), ui::AlertActionStyle::Cancel);
    alert->addAction(ok);
    alert->setPreferredAction(ok);
    if (top->presentViewController(alert, true)) m_openingFailureAlert = alert;
}

void SCBAppDelegate::decodeAndDeliverImage(HandedOverImage image) {
    // Decoded on a worker, already scaled to the size the crop screen takes, while the progress
    // indicator shows and the window goes on drawing and taking input.
    ui::ProgressHUD::show();
    const gfx::Size output = SCBConstants::getOutPutResolutionSize();
    auto home = backgroundSelectViewController;
    std::weak_ptr<SCBAppDelegate> weak = weak_from_this();
    core::WorkerPool::shared().submit([weak, home, output, image = std::move(image)] {
        auto decoded = std::make_shared<core::Result<gfx::ImagePtr>>(
            decodeHandedOverPicture(image.bytes, int(std::max(output.width, output.height))));
        core::dispatchMain([weak, home, output, decoded, file = image.file] {
            if (!decoded->ok()) {
                ui::ProgressHUD::dismiss();
                core::log("The picture handed over cannot be read: ",
                          describeOpeningFailure(file, decoded->error()));
                if (auto self = weak.lock())
                    self->showOpeningFailure(
                        describeOpeningFailure(file, decoded->error(), PathShown::Readable));
                return;
            }
            ui::ProgressHUD::dismiss();
            gfx::ImagePtr image = qrv_imageWithNewSizeRespectToLongerSide(**decoded, output, true);
            if (home && image) home->processHandedOverImage(image);
        });
    });
}

bool SCBAppDelegate::applicationOpenURL(ui::Application&, const std::string& url,
                                        const ui::OpenURLOptions& options) {
    auto& kits = services::SocialKit::shared();
    bool handled = kits.openURL(url, options.sourceApplication);
    if (!handled) handled = kits.tweetKitOpenURL(url);

    auto& suite = core::UserDefaults::suite(kApplicationGroupSuite, kMaxApplicationGroupSuiteBytes);
    SCBSynchronizeUserDefaults(suite); // what another program wrote since
    bool text = takeHandedOverText(suite);
    std::optional<HandedOverImage> image = takeHandedOverImage(suite, url);
    if (image) decodeAndDeliverImage(std::move(*image));
    // A file that cannot be opened has said why already.
    if (!handled && !text && !image && pathOfFileURL(url).empty())
        core::log("Opening ", url, ": nothing here opens it");
    return handled || text || image;
}

// Push messages ----------------------------------------------------------------------------------

void SCBAppDelegate::handleNotification(const core::Value& payload) {
    services::PushClient::shared().setApplicationIconBadgeNumber(0);
    // Every step is type-checked: a payload is outside input.
    const core::Value& alert = payload["aps"]["alert"];
    const std::string* body = alert["body"].string();
    const std::string* title = alert["title"].string();
    const std::string* link = payload["url"].string();

    auto controller = ui::AlertController::create(title ? std::optional<std::string>(*title) : std::nullopt,
                                                  body ? std::optional<std::string>(*body) : std::nullopt,
                                                  ui::AlertControllerStyle::Alert);
    if (link)
        controller->addAction(ui::AlertAction::create(SCBConstants::getLocalizedString("Cancel"),
                                                      ui::AlertActionStyle::Cancel));
    std::string target = link ? *link : std::string();
    controller->addAction(ui::AlertAction::create(
        SCBConstants::getLocalizedString("OK"), ui::AlertActionStyle::Default, [target](ui::AlertAction&) {
            if (!target.empty() && isStoreLink(target))
                services::UrlOpener::openURLInBackground(target, services::OpenOrigin::UserTap);
        }));
    ui::Window* shown = window ? window : ui::Window::keyWindow();
    if (!shown) return;
    if (ui::ViewController* top = topMostController(*shown)) top->presentViewController(controller, true);
}

std::string SCBAppDelegate::deviceTokenAsString(const core::Data& token) {
    std::string text;
    char digits[3];
    for (std::uint8_t byte : token) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

std::optional<double> SCBAppDelegate::getOldDeviceQuality() const {
    return remoteConfig ? remoteConfig->numberForKey("quality_old_device") : std::nullopt;
}

std::optional<double> SCBAppDelegate::getNewDeviceQuality() const {
    return remoteConfig ? remoteConfig->numberForKey("quality_new_device") : std::nullopt;
}
