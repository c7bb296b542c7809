// The application delegate on an offscreen screen: start-up and its defaults, the hand-over of a
// text or picture through the application-group container, push messages, and the lifecycle.

#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextElementView.h"
#include "app/SCBAppDelegate.h"
#include "app/SCBArchiveClasses.h"
#include "editor/SCBProjectEditViewController.h"
#include "foundation/QRVErrors.h"
#include "foundation/SCBClipvistaAdViewController.h"
#include "foundation/SCBConstants.h"
#include "foundation/UIImageExtension.h"
#include "home/SCBBackgroundSelectViewController.h"
#include "home/SCBCropViewController.h"
#include "model/SCBProject.h"
#include "model/SCBProjectsManager.h"
#include "model/SCBSharedObject.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Clock.h"
#include "platform/core/Config.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageEncoder.h"
#include "platform/host/InstanceChannel.h"
#include "platform/host/OffscreenHost.h"
#include "platform/media/Player.h"
#include "platform/services/PushClient.h"
#include "platform/services/SocialKit.h"
#include "platform/services/UrlOpener.h"
#include "platform/text/ShapedText.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/screens/Application.h"
#include "platform/ui/screens/Window.h"
#include "tests/support/ArchiveEditor.h"
#include "tests/support/ScreenSupport.h"
#include "tests/support/StreamedPng.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

using Log = std::vector<std::string>;

struct FakeKits : services::SocialKit {
    bool socialTakes = false, tweetTakes = false;
    Log calls;
    void applicationDidFinishLaunching() override { calls.push_back("launch"); }
    void activateApp() override { calls.push_back("activate"); }
    bool openURL(const std::string&, const std::string&) override {
        calls.push_back("social url");
        return socialTakes;
    }
    void startTweetKit(const std::string& key, const std::string& secret) override {
        calls.push_back("tweet kit " + std::to_string(key.size()) + "/" + std::to_string(secret.size()));
    }
    bool tweetKitOpenURL(const std::string&) override {
        calls.push_back("tweet url");
        return tweetTakes;
    }
};

struct FakePush : services::PushClient {
    Log calls;
    void start(const std::string& appId, ReceivedHandler received, OpenedHandler opened,
               const services::PushStartSettings& settings) override {
        calls.push_back("start " + appId + (settings.autoPrompt ? " prompt" : "") +
                        (settings.inFocusDisplay == services::PushInFocusDisplay::None ? " silent" : ""));
        services::PushClient::start(appId, std::move(received), std::move(opened), settings);
    }
    void setApplicationIconBadgeNumber(int number) override {
        calls.push_back("badge " + std::to_string(number));
    }
    void removeAllPendingNotificationRequests() override { calls.push_back("remove pending"); }
    void cancelAllLocalNotifications() override { calls.push_back("cancel local"); }
};

struct FakeOpener : services::UrlOpener {
    Log opened;
    bool canOpenURL(std::string_view) override { return true; }
    bool openURL(std::string_view url, services::OpenOrigin) override {
        opened.emplace_back(url);
        return true;
    }
    bool openFile(const std::filesystem::path&) override { return false; }
};

// The picture a hand-over brought to the crop screen the home screen shows; none without one.
gfx::ImagePtr handedPicture(SCBBackgroundSelectViewController& home) {
    auto* crop = dynamic_cast<SCBCropViewController*>(home.presentedViewController());
    return crop ? crop->initialImage : nullptr;
}

class AppDelegateTest : public ::testing::Test {
protected:
    core::ManualClockScope clock;
    host::OffscreenHost screen{host::ScreenProfile::phone()};
    std::shared_ptr<FakeKits> kits = std::make_shared<FakeKits>();
    std::shared_ptr<FakePush> push = std::make_shared<FakePush>();
    std::shared_ptr<FakeOpener> opener = std::make_shared<FakeOpener>();
    std::shared_ptr<SCBAppDelegate> delegate = std::make_shared<SCBAppDelegate>();
    core::UserDefaults& defaults = core::UserDefaults::standard();
    core::UserDefaults& suite = core::UserDefaults::suite(SCBAppDelegate::kApplicationGroupSuite);
    ui::Application& application = ui::Application::shared();

    AppDelegateTest() {
        for (const char* key : {"OpeningBackgroundOption", "numberOfTimesAppOpened", "inputText"})
            defaults.remove(key);
        suite.remove("inputText");
        suite.remove("inputImage");
        services::SocialKit::setShared(kits);
        services::PushClient::setShared(push);
        services::UrlOpener::setShared(opener);
        application.setWindow(screen.window());
        application.setDelegate(delegate);
    }
    ~AppDelegateTest() override {
        screen.window()->setRootViewController(nullptr);
        application.reset();
        services::SocialKit::setShared(nullptr);
        services::PushClient::setShared(nullptr);
        services::UrlOpener::setShared(nullptr);
        SCBBaseViewController::setClipvistaAdFactory(nullptr);
        background_picker::setFactory(nullptr);
        core::SystemInfo::shared().setSystemVersion(std::nullopt);
        core::RunLoop::main().cancelAllTimers();
    }

    // The launch, its first frame and what waits for that frame.
    void launch() {
        ASSERT_TRUE(delegate->applicationDidFinishLaunchingWithOptions(application));
        screen.drawIfNeeded();
        runScreenFor(0.1);
    }
    // Real work (decoding and renders on the workers, the store's writes, which run there too, and
    // what they post back) to its end, with the clock standing. A write that an AtomicWriteHoldScope
    // stops counts as ended.
    void finishRealWork() {
        using namespace std::chrono;
        do {
            while (!core::WorkerPool::shared().waitIdleUntil(steady_clock::now() + milliseconds(5)))
                if (core::AtomicWriteHoldScope::heldWrites() > 0) break;
        } while (core::RunLoop::main().runUntilIdle() > 0);
    }
    // The screen's time: the clock moves from one timer to the next, each time once the real work
    // before it has ended, so that no timer (a quit's bound on its save) runs ahead of work that a
    // loaded machine is slow over.
    void runScreenFor(double seconds) {
        auto& loop = core::RunLoop::main();
        const double end = clock.clock().now() + seconds;
        finishRealWork();
        for (auto next = loop.nextFireTime(); next && *next <= end; next = loop.nextFireTime()) {
            clock.advance(std::max(0.0, *next - clock.clock().now()));
            finishRealWork();
        }
        clock.advance(std::max(0.0, end - clock.clock().now()));
        finishRealWork();
    }
    // A handed-over picture is decoded on a worker: waits for it and for what the screen does next.
    void settle() { runScreenFor(1); }
    static core::Data png(int width, int height) {
        auto image = imageFromColor(gfx::Color{0.2, 0.4, 0.6}, {double(width), double(height)});
        auto bytes = gfx::encodePNG(*image);
        EXPECT_TRUE(bytes.ok());
        return bytes.ok() ? *bytes : core::Data{};
    }
    // A small PNG whose header claims the size given.
    static core::Data pngClaiming(std::uint32_t width, std::uint32_t height) {
        core::Data bytes = png(10, 10);
        const size_t ihdr = 12; // the chunk type after the signature and the chunk length
        for (auto [at, value] : {std::pair{ihdr + 4, width}, std::pair{ihdr + 8, height}}) {
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = std::uint8_t(value >> (24 - 8 * i));
        }
        uLong crc = crc32(0, bytes.data() + ihdr, 4 + 13);
        for (int i = 0; i < 4; ++i)
            bytes[ihdr + 17 + i] = std::uint8_t(crc >> (24 - 8 * i));
        return bytes;
    }
    // The program that hands a text or picture over writes the container's file itself, as any
    // program of the user may, bound by nothing of ours; what this one had to write goes first.
    void handOver(std::optional<std::string> text, std::optional<core::Data> image) {
        ASSERT_TRUE(suite.synchronize().ok());
        core::UserDefaults other(suite.file(), SIZE_MAX);
        if (text) other.setDictionary({{"text", core::Value(*text)}}, "inputText");
        if (image) other.setDictionary({{"imgData", core::Value(*image)}}, "inputImage");
        ASSERT_TRUE(other.synchronize().ok());
    }
    ui::AlertController* shownAlert() {
        return dynamic_cast<ui::AlertController*>(
            delegate->backgroundSelectViewController->presentedViewController());
    }
    Log buttons() { return testing_support::alertActionTitles(shownAlert()); }
    // The editor of a new design, opened from the home screen with no projects.
    std::shared_ptr<SCBProjectEditViewController> openEditor() {
        auto home = delegate->backgroundSelectViewController;
        home->tappedNoProjectsButton();
        runScreenFor(0.5);                 // the canvas
        screen.window()->layoutIfNeeded(); // as the host's next frame would
        runScreenFor(1);
        auto* shown = home->presentedViewController();
        auto editor = shown
                          ? std::dynamic_pointer_cast<SCBProjectEditViewController>(shown->shared_from_this())
                          : nullptr;
        EXPECT_TRUE(editor);
        return editor;
    }
    // A fresh projects folder, the launch, quits counted in `quits` instead of made, and the editor
    // of a new design.
    std::shared_ptr<SCBProjectEditViewController> openEditorCountingQuits(int& quits) {
        registerArchiveClasses();
        for (const auto& id : SCBProjectsManager::getProjectIDs())
            SCBProjectsManager::deleteProjectWithID(id);
        launch();
        application.onQuitRequested = [&quits] { ++quits; };
        return openEditor();
    }
    // The same with the design saved once, and saved later only where the test saves it (its
    // autosave stopped).
    std::shared_ptr<SCBProjectEditViewController> openSavedDesignCountingQuits(int& quits) {
        auto editor = openEditorCountingQuits(quits);
        if (!editor) return nullptr;
        editor->autoSaveTimer->invalidate();
        editor->saveCurrentDesignAsProjectUpdatingThumbnail(true, {});
        waitForSaves();
        return editor;
    }
    void waitForSaves() { runScreenFor(2); }
};

TEST_F(AppDelegateTest, FirstLaunchWritesItsDefaultsAndShowsTheHomeScreen) {
    launch();
    EXPECT_EQ(defaults.integerForKey("OpeningBackgroundOption"), 3);
    EXPECT_EQ(defaults.integerForKey("numberOfTimesAppOpened"), 1);
    auto home = delegate->backgroundSelectViewController;
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->mode, 1);
    EXPECT_EQ(home->selectedBackgroundOption, 3);
    EXPECT_EQ(screen.window()->rootViewController(), home.get());
    EXPECT_TRUE(screen.window()->isKeyWindow());
    EXPECT_EQ(delegate->window, screen.window().get());
    // The tweet kit gets the configured key (25) and secret (50); the social kit's launch is last.
    EXPECT_EQ(kits->calls, (Log{"tweet kit 25/50", "launch"}));
    EXPECT_EQ(push->calls, (Log{"start 4b7f02de-91ac-4c5e-8d37-f6a0b2c9e418 silent"}));
    // The render-quality numbers come from the remote configuration's defaults.
    EXPECT_EQ(delegate->getOldDeviceQuality(), 4);
    EXPECT_EQ(delegate->getNewDeviceQuality(), 8);
    EXPECT_EQ(SCBConstants::getRenderImageQuality(), 8);
    // The shared appearance takes the pictures the build draws.
    ASSERT_NE(ui::Slider::appearance().thumbImage, nullptr);
    EXPECT_EQ(ui::Slider::appearance().thumbImage->size(), (gfx::Size{28, 28}));
    // Written through to the file at once.
    core::UserDefaults fromDisk(defaults.file());
    EXPECT_EQ(fromDisk.integerForKey("numberOfTimesAppOpened"), 1);
    // The applications it hands over to may be opened; others still may not.
    for (const char* url : {"instagram://user?username=a", "twitter://user?screen_name=a", "fb://profile/1",
                            "whatsapp://app", "clipvista://scriblo"})
        EXPECT_TRUE(opener->isAllowed(url, services::OpenOrigin::Program)) << url;
    EXPECT_FALSE(opener->isAllowed("file:///etc/passwd", services::OpenOrigin::UserTap));
}

// The steps that show nothing (cloud, remote configuration, analytics, social kits, quotes, push,
// legacy watermark) run after the first frame, in their order; what the frame shows is ready.
TEST_F(AppDelegateTest, TheFirstFrameWaitsForNoneOfTheStepsThatShowNothing) {
    ASSERT_TRUE(delegate->applicationDidFinishLaunchingWithOptions(application));
    EXPECT_EQ(screen.window()->rootViewController(), delegate->backgroundSelectViewController.get());
    EXPECT_EQ(defaults.integerForKey("numberOfTimesAppOpened"), 1);
    ASSERT_NE(ui::Slider::appearance().thumbImage, nullptr);
    ASSERT_TRUE(screen.drawIfNeeded());
    EXPECT_EQ(kits->calls, Log{});
    EXPECT_EQ(push->calls, Log{});
    EXPECT_EQ(delegate->getNewDeviceQuality(), std::nullopt);
    EXPECT_FALSE(opener->isAllowed("instagram://user?username=a", services::OpenOrigin::Program));

    core::RunLoop::main().runUntilIdle();
    EXPECT_EQ(kits->calls, (Log{"tweet kit 25/50", "launch"}));
    EXPECT_EQ(push->calls, (Log{"start 4b7f02de-91ac-4c5e-8d37-f6a0b2c9e418 silent"}));
    EXPECT_EQ(delegate->getNewDeviceQuality(), 8);
    EXPECT_TRUE(opener->isAllowed("instagram://user?username=a", services::OpenOrigin::Program));
}

TEST_F(AppDelegateTest, StartUpInstallsThePromotionFactoryOfTheBaseScreen) {
    media::setUsesFakeSinks(true);
    launch();
    auto home = delegate->backgroundSelectViewController;
    home->showClipvistaAdWithShowRemindMeLaterAlert(false);
    screen.runFor(1);
    auto* card = dynamic_cast<SCBClipvistaAdViewController*>(home->presentedViewController());
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->delegate.lock() == home);
    EXPECT_FALSE(card->showRemindMeLaterAlert);
    card->dismissViewController();
    screen.runFor(1);
    EXPECT_EQ(home->presentedViewController(), nullptr);
}

// The editor opens the home screen as its background picker through the factory start-up installs.
TEST_F(AppDelegateTest, StartUpInstallsTheBackgroundPickerFactoryOfTheEditor) {
    EXPECT_EQ(background_picker::make(2, nullptr, {}), nullptr);
    launch();
    struct Receiver : SCBBackgroundSelectViewControllerDelegate {};
    auto receiver = std::make_shared<Receiver>();
    auto sharedObject = std::make_shared<SCBSharedObject>();
    auto made = background_picker::make(4, sharedObject, receiver);
    auto* picker = dynamic_cast<SCBBackgroundSelectViewController*>(made.get());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->mode, 2);
    EXPECT_EQ(picker->selectedBackgroundOption, 4);
    EXPECT_EQ(picker->sharedObject, sharedObject);
    EXPECT_TRUE(picker->delegate.lock() == receiver);
    background_picker::setFactory(nullptr);
}

TEST_F(AppDelegateTest, LaunchCounterAndTheOpeningTab) {
    struct Case {
        int stored, expected;
    };
    const Case cases[] = {{1, 2}, {119, 120}, {120, 120}, {150, 150}};
    for (const auto& c : cases) {
        defaults.setInteger(c.stored, "numberOfTimesAppOpened");
        defaults.setInteger(2, "OpeningBackgroundOption");
        delegate = std::make_shared<SCBAppDelegate>();
        launch();
        EXPECT_EQ(defaults.integerForKey("numberOfTimesAppOpened"), c.expected) << c.stored;
        EXPECT_EQ(delegate->backgroundSelectViewController->selectedBackgroundOption, 2);
    }
}

TEST_F(AppDelegateTest, HandOverTable) {
    launch();
    auto home = delegate->backgroundSelectViewController;
    int textPosts = 0;
    gfx::ImagePtr imageAtPost;
    auto observation = core::NotificationCenter::defaultCenter().addObserver(
        SCBAppDelegate::kInputTextNotification, nullptr, [&](const core::Notification&) {
            ++textPosts;
            imageAtPost = handedPicture(*home);
        });
    struct Case {
        const char* what;
        bool socialTakes, tweetTakes;
        std::optional<std::string> text;
        std::optional<core::Data> image;
        bool expected;
        std::optional<gfx::Size> delivered; // pixel size reaching the home screen
    };
    const Case cases[] = {
        {"empty suite, kits say no", false, false, {}, {}, false, {}},
        {"empty suite, the social kit takes it", true, false, {}, {}, true, {}},
        {"empty suite, the tweet kit takes it", false, true, {}, {}, true, {}},
        {"text and picture", false, false, "Hello world", png(4000, 3000), true, gfx::Size{1600, 1200}},
        {"small picture scaled up", false, false, {}, png(800, 600), true, gfx::Size{1600, 1200}},
        {"not a picture", false, false, {}, core::Data{'n', 'o', 'p', 'e'}, false, {}},
        {"text only", false, false, "Quote", {}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kits->socialTakes = c.socialTakes;
        kits->tweetTakes = c.tweetTakes;
        kits->calls.clear();
        home->dismissViewControllerAnimated(false);
        screen.runFor(0.5);
        imageAtPost = nullptr;
        textPosts = 0;
        defaults.setString("left over", "inputText");
        handOver(c.text, c.image);

        EXPECT_EQ(delegate->applicationOpenURL(application, "scriblo://open", {"other"}), c.expected);
        // The tweet kit is asked only when the social kit says no.
        EXPECT_EQ(kits->calls, c.socialTakes ? Log{"social url"} : (Log{"social url", "tweet url"}));
        EXPECT_EQ(defaults.stringForKey("inputText"), c.text);
        EXPECT_EQ(textPosts, c.text ? 1 : 0);
        EXPECT_EQ(imageAtPost, nullptr); // the text is announced before the picture is handed on
        // The entries are taken out of the container in every case.
        core::UserDefaults container(suite.file());
        EXPECT_FALSE(container.has("inputText"));
        EXPECT_FALSE(container.has("inputImage"));
        settle();
        if (c.delivered) {
            ASSERT_NE(handedPicture(*home), nullptr);
            EXPECT_EQ(handedPicture(*home)->pixelWidth(), c.delivered->width);
            EXPECT_EQ(handedPicture(*home)->pixelHeight(), c.delivered->height);
        } else {
            EXPECT_EQ(handedPicture(*home), nullptr);
        }
    }
}

// A text of any size handed over keeps what the text entry takes (350 UTF-16 code units), cut
// where a reader sees a character end; the settings file stays small.
TEST_F(AppDelegateTest, AHandedOverTextIsCutToWhatTheTextEntryTakes) {
    launch();
    const std::string family =
        "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // 8 units
    const std::string accented = "e\xCC\x81";                                       // 2 units
    struct Case {
        const char* what;
        std::string text, kept;
    } cases[] = {
        {"10 MB", std::string(10 << 20, 'q'), std::string(350, 'q')},
        {"an emoji across the limit", std::string(346, 'a') + family + std::string(1000, 'b'),
         std::string(346, 'a')},
        {"a letter and its mark across the limit", std::string(349, 'a') + accented + "z",
         std::string(349, 'a')},
        {"exactly the limit", std::string(348, 'a') + accented, std::string(348, 'a') + accented},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        handOver(c.text, {});
        EXPECT_TRUE(delegate->applicationOpenURL(application, "scriblo://open", {}));
        EXPECT_EQ(defaults.stringForKey("inputText"), c.kept);
        EXPECT_LT(std::filesystem::file_size(defaults.file()), 64u << 10);
    }
}

TEST_F(AppDelegateTest, APictureWaitsForWhatTheHomeScreenPresents) {
    launch();
    auto home = delegate->backgroundSelectViewController;
    auto shown = std::make_shared<ui::ViewController>();
    ASSERT_TRUE(home->presentViewController(shown, false));
    handOver({}, png(1200, 1600));
    EXPECT_TRUE(delegate->applicationOpenURL(application, "scriblo://open", {}));
    EXPECT_EQ(handedPicture(*home), nullptr);
    EXPECT_EQ(home->presentedViewController(), shown.get());
    settle();
    // What was shown is gone; the crop screen shows the picture.
    EXPECT_NE(home->presentedViewController(), shown.get());
    ASSERT_NE(handedPicture(*home), nullptr);
    EXPECT_EQ(handedPicture(*home)->pixelWidth(), 1200);
    EXPECT_EQ(handedPicture(*home)->pixelHeight(), 1600);
}

// A picture handed over while the editor shows unsaved edits under a screen of its own: the design
// is saved and listed, the editor closes through its closing steps with what it presents, then the
// crop screen shows the picture with its hint. A save that fails keeps the editor and its edits.
TEST_F(AppDelegateTest, AnOpenEditorIsSavedAndClosedBeforeTheCropScreen) {
    registerArchiveClasses();
    for (const auto& id : SCBProjectsManager::getProjectIDs())
        SCBProjectsManager::deleteProjectWithID(id);
    launch();
    auto home = delegate->backgroundSelectViewController;
    // Decoding, the editor's render and write, then the screens' moves, a step at a time.
    auto handOverAndWaitUntil = [&](const std::function<bool()>& done) {
        handOver({}, png(1200, 1600));
        EXPECT_TRUE(delegate->applicationOpenURL(application, "scriblo://open", {}));
        for (int i = 0; i < 40 && !done(); ++i)
            runScreenFor(0.1);
        EXPECT_TRUE(done());
    };

    // A save that cannot be written: the error shows, the editor stays with its timer, no crop.
    const auto projects = SCBConstants::getApplicationProjectsDirectory();
    std::filesystem::create_directories(projects.parent_path());
    std::ofstream(projects) << "in the way";
    auto editor = openEditor();
    ASSERT_TRUE(editor);
    editor->beganEditing = true;
    handOverAndWaitUntil([] {
        return ui::ProgressHUD::isVisible() && ui::ProgressHUD::shared()->statusLabel()->text() ==
                                                   "The folder of a new project cannot be made";
    });
    EXPECT_EQ(home->presentedViewController(), editor.get());
    EXPECT_TRUE(editor->autoSaveTimer->isValid());
    ui::ProgressHUD::dismiss();
    screen.runFor(1);

    // Written this time.
    std::filesystem::remove(projects);
    editor->sharedObject->filterName = "Sunny";
    auto above = std::make_shared<ui::ViewController>();
    ASSERT_TRUE(editor->presentViewController(above, false));
    handOverAndWaitUntil([&] { return handedPicture(*home) != nullptr; });
    const auto ids = SCBProjectsManager::getProjectIDs();
    ASSERT_EQ(ids.size(), 1u);
    auto stored = SCBProjectsManager::loadProjectWithID(ids[0]);
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ((*stored)->sharedObject->filterName, "Sunny");
    ASSERT_EQ(home->projectsArray.size(), 1u);
    EXPECT_EQ(home->projectsArray[0]->projectID, ids[0]);
    EXPECT_FALSE(editor->autoSaveTimer->isValid());
    EXPECT_EQ(editor->presentingViewController(), nullptr);
    EXPECT_EQ(above->presentingViewController(), nullptr);
    auto* crop = dynamic_cast<SCBCropViewController*>(home->presentedViewController());
    ASSERT_NE(crop, nullptr);
    EXPECT_TRUE(crop->showExplanationLabel);
    EXPECT_EQ(crop->initialImage->pixelHeight(), 1600);
}

// A quit with a design open saves it first, with the progress indicator up. One whose save fails
// says so in plain words (no path) and keeps the window; the next quit goes ahead without trying
// again.
TEST_F(AppDelegateTest, AQuitSavesTheDesignFirstAndStaysWhenTheSaveFails) {
    int quits = 0;
    auto editor = openEditorCountingQuits(quits);
    ASSERT_TRUE(editor);

    // Saved, then gone.
    application.requestQuit();
    application.requestQuit(); // while the save runs: waits for it
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(ui::ProgressHUD::isVisible());
    EXPECT_EQ(ui::ProgressHUD::shared()->statusLabel()->text(), "Saving...");
    waitForSaves();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(SCBProjectsManager::getProjectIDs().size(), 1u);

    // A save that cannot be written: its error, the window stays; asked again, it quits.
    editor->startingProject = nullptr; // a new project, whose folder cannot be made
    const auto projects = SCBConstants::getApplicationProjectsDirectory();
    std::filesystem::rename(projects, projects.string() + "-kept");
    std::ofstream(projects) << "in the way";
    application.requestQuit();
    waitForSaves();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(ui::ProgressHUD::isVisible());
    EXPECT_EQ(ui::ProgressHUD::shared()->statusLabel()->text(),
              "The design could not be saved: its folder cannot be written.\nQuit again to quit without "
              "saving: the design will be lost.");
    EXPECT_EQ(delegate->backgroundSelectViewController->presentedViewController(), editor.get());
    application.requestQuit();
    EXPECT_EQ(quits, 2);
    std::filesystem::remove(projects);
    std::filesystem::rename(projects.string() + "-kept", projects);
    ui::ProgressHUD::dismiss();
    screen.runFor(1);
}

// Only the quit right after a failed save goes ahead without saving, as the failure's message says:
// a save that succeeds, an edit (of any kind, also one the autosave does not count) or another
// design in between make the quit save again, and leaving the window still saves. A quit of the
// system (SIGTERM, the session ending) is not that quit: it tries the save once more, and ends
// after it whatever comes of it.
TEST_F(AppDelegateTest, OnlyTheQuitRightAfterAFailedSaveGoesWithoutSaving) {
    int quits = 0;
    auto editor = openSavedDesignCountingQuits(quits);
    ASSERT_TRUE(editor && editor->startingProject);
    const std::string id = editor->startingProject->projectID;
    auto storedOpacity = [&] {
        auto stored = SCBProjectsManager::loadProjectWithID(id);
        EXPECT_TRUE(stored.ok() && !(*stored)->slabTextItems.empty());
        return stored.ok() && !(*stored)->slabTextItems.empty()
                   ? (*stored)->slabTextItems[0]->designData->opacity
                   : -1.0;
    };
    auto changeOpacity = [&](double opacity) {
        editor->colorSettingsViewChangedOpacity(*editor->textColorSettingsView, opacity);
    };
    // A quit whose save cannot be written (a full disk): the window stays, with the message.
    auto failAQuit = [&] {
        core::AtomicWriteFailureScope full(core::AtomicWriteFailureScope::Step::Write);
        const int before = quits;
        application.requestQuit();
        waitForSaves();
        EXPECT_EQ(quits, before);
        EXPECT_EQ(ui::ProgressHUD::shared()->statusLabel()->text(),
                  "The design could not be saved: its folder cannot be written.\nQuit again to quit "
                  "without saving: the changes since the last save will be lost.");
        ui::ProgressHUD::dismiss();
        screen.runFor(1);
    };

    struct Case {
        const char* between;
        std::function<void()> step;
        double opacitySaved;
    };
    const Case cases[] = {
        {"an edit", [&] { changeOpacity(0.4); }, 0.4},
        // Made on the element itself, as the eraser and the 3-D reset change a design without
        // marking it edited.
        {"an unmarked change", [&] { editor->selectedSlabTextElementView()->setOpacity(0.3); }, 0.3},
        // The design as it failed, written by the autosave once the disk takes it again.
        {"a save that succeeded",
         [&] {
             editor->triggerAutoSaveCurrentDesignAsProject();
             waitForSaves();
         },
         0.5},
        {"leaving the window",
         [&] {
             changeOpacity(0.55);
             delegate->applicationDidEnterBackground(application);
             waitForSaves();
             EXPECT_NEAR(storedOpacity(), 0.55, 1e-6);
         },
         0.55},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.between);
        changeOpacity(0.5);
        failAQuit();
        c.step();
        const int before = quits;
        application.requestQuit();
        EXPECT_EQ(quits, before); // saving first
        waitForSaves();
        EXPECT_EQ(quits, before + 1);
        EXPECT_NEAR(storedOpacity(), c.opacitySaved, 1e-6);
    }

    for (bool failsAgain : {false, true}) {
        SCOPED_TRACE(failsAgain ? "SIGTERM, whose save fails too" : "SIGTERM");
        changeOpacity(failsAgain ? 0.35 : 0.3);
        failAQuit();
        std::optional<core::AtomicWriteFailureScope> full;
        if (failsAgain) full.emplace(core::AtomicWriteFailureScope::Step::Write);
        const int before = quits;
        application.requestQuit(ui::QuitOrigin::System);
        EXPECT_EQ(quits, before); // saving first
        EXPECT_EQ(ui::ProgressHUD::shared()->statusLabel()->text(), "Saving...");
        waitForSaves();
        EXPECT_EQ(quits, before + 1);
        EXPECT_NEAR(storedOpacity(), 0.3, 1e-6);
    }

    // Nothing in between: the quit goes without a save.
    changeOpacity(0.2);
    failAQuit();
    const int quitsBefore = quits;
    application.requestQuit();
    EXPECT_EQ(quits, quitsBefore + 1);
    EXPECT_FALSE(ui::ProgressHUD::isVisible());
    waitForSaves();

    // Another design: its quit saves it.
    failAQuit();
    editor->dismissViewController();
    screen.runFor(1);
    auto another = openEditor();
    ASSERT_TRUE(another && another != editor);
    application.requestQuit();
    EXPECT_EQ(quits, quitsBefore + 1);
    waitForSaves();
    EXPECT_EQ(quits, quitsBefore + 2);
    EXPECT_TRUE(another->startingProject);
}

// A quit waits for its save with the progress indicator up, for kQuitSaveWaitSeconds at most. A
// save that has not ended by then (a disk that stalls) is given up on: a quit of the user says so
// and keeps the window, a quit of the system (SIGTERM) ends anyway; the project keeps its last
// complete save meanwhile, and the save given up on still ends.
TEST_F(AppDelegateTest, AQuitGivesUpOnASaveThatDoesNotEnd) {
    int quits = 0;
    auto editor = openSavedDesignCountingQuits(quits);
    ASSERT_TRUE(editor && editor->startingProject);
    const auto projects = SCBConstants::getApplicationProjectsDirectory();
    const std::string id = editor->startingProject->projectID;
    const auto archive = projects / id / "project.SCB";
    auto stagingFolders = [&] {
        int found = 0;
        for (const auto& entry : std::filesystem::directory_iterator(projects))
            found += entry.path().filename().string().starts_with(".saving-");
        return found;
    };

    for (auto origin : {ui::QuitOrigin::User, ui::QuitOrigin::System}) {
        SCOPED_TRACE(origin == ui::QuitOrigin::User ? "Ctrl+Q" : "SIGTERM");
        editor->colorSettingsViewChangedOpacity(*editor->textColorSettingsView,
                                                origin == ui::QuitOrigin::User ? 0.4 : 0.6);
        const std::string saved = testing_support::readFile(archive);
        const int before = quits;
        core::AtomicWriteHoldScope stalled(projects);
        application.requestQuit(origin);
        // The render of the thumbnail (after a short delay of its own), then the write, which
        // stalls; the clock moves only while none of that runs.
        for (int i = 0; i < 100 && core::AtomicWriteHoldScope::heldWrites() == 0; ++i)
            runScreenFor(0.005);
        ASSERT_EQ(core::AtomicWriteHoldScope::heldWrites(), 1);
        EXPECT_TRUE(ui::ProgressHUD::isVisible());
        EXPECT_EQ(ui::ProgressHUD::shared()->statusLabel()->text(), "Saving...");
        screen.runFor(SCBAppDelegate::kQuitSaveWaitSeconds - 1);
        EXPECT_EQ(quits, before);
        screen.runFor(1.5);
        if (origin == ui::QuitOrigin::User) {
            EXPECT_EQ(quits, before);
            EXPECT_EQ(
                ui::ProgressHUD::shared()->statusLabel()->text(),
                "Saving is taking too long: the disk may be slow.\nQuit again to quit without saving: the "
                "changes since the last save will be lost.");
            EXPECT_EQ(delegate->backgroundSelectViewController->presentedViewController(), editor.get());
        } else {
            EXPECT_EQ(quits, before + 1);
        }
        // What a quit now would leave: the project as its last complete save made it, and a folder
        // under construction that the next start removes.
        EXPECT_EQ(testing_support::readFile(archive), saved);
        EXPECT_EQ(stagingFolders(), 1);
        stalled.release();
        waitForSaves();
        EXPECT_NE(testing_support::readFile(archive), saved);
        EXPECT_EQ(stagingFolders(), 0);
        ui::ProgressHUD::dismiss();
        screen.runFor(1);
    }
    // The save given up on ended well: the next quit saves again rather than dropping anything.
    const int before = quits;
    application.requestQuit();
    EXPECT_EQ(quits, before);
    waitForSaves();
    EXPECT_EQ(quits, before + 1);
}

// A quit's save that has not ended after its bound says what it waits for: the disk once the
// design's files are being written (above), else the design, still drawn or encoded for saving
// (here every worker that encodes and writes it is busy, as with a large design). Before, both
// blamed the disk.
TEST_F(AppDelegateTest, AQuitSaveStillPreparingTheDesignDoesNotBlameTheDisk) {
    int quits = 0;
    auto editor = openSavedDesignCountingQuits(quits);
    ASSERT_TRUE(editor && editor->startingProject);
    const auto archive =
        SCBConstants::getApplicationProjectsDirectory() / editor->startingProject->projectID / "project.SCB";
    const std::string saved = testing_support::readFile(archive);
    editor->colorSettingsViewChangedOpacity(*editor->textColorSettingsView, 0.4);
    auto& pool = core::WorkerPool::shared();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto busy = std::make_shared<std::atomic<unsigned>>(0);
    for (unsigned i = 0; i < pool.threadCount(); ++i)
        pool.submit(
            [busy, released] {
                ++*busy;
                released.wait();
            },
            core::WorkerPool::Priority::Low);
    while (*busy < pool.threadCount())
        std::this_thread::yield();
    application.requestQuit();
    screen.runFor(SCBAppDelegate::kQuitSaveWaitSeconds + 0.5);
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(SCBProjectsManager::isWritingToDisk());
    EXPECT_EQ(ui::ProgressHUD::shared()->statusLabel()->text(),
              "Saving is taking too long: the design is still being prepared for saving.\nQuit again to quit "
              "without saving: the changes since the last save will be lost.");
    EXPECT_EQ(testing_support::readFile(archive), saved);
    release.set_value();
    waitForSaves();
    EXPECT_NE(testing_support::readFile(archive), saved);
    ui::ProgressHUD::dismiss();
    screen.runFor(1);
}

// Archives of which one part cannot be read as what it must be: a text item, its laid-out text, its
// design or the design's record of another record's class, or with a class reference to data, to
// itself, to nothing, or none at all; a string where the list of text items belongs or in it; a
// line's data of another class; a picture that is not one: an erase mask that is not a PNG, one cut
// short, an overlay's picture wider than a picture can be. Each is refused as a damaged archive
// is, saying which part: left out of the list (a picture cut short shows only when it is decoded,
// which the list does not do), and refused by an Edit from a list read while it was sound. After
// that Edit and a quit its file is byte for byte as it was. (Most of them opened with the part
// left out, and the quit wrote the archive again without it.)
TEST_F(AppDelegateTest, AProjectWithAPartThatCannotBeReadIsRefusedAndNeverWrittenOver) {
    using testing_support::ArchiveEditor;
    registerArchiveClasses();
    for (const auto& id : SCBProjectsManager::getProjectIDs())
        SCBProjectsManager::deleteProjectWithID(id);
    launch();
    int quits = 0;
    application.onQuitRequested = [&quits] { ++quits; };
    auto home = delegate->backgroundSelectViewController;
    const core::Data sound = testing_support::archiveFixture("project-full.archive");

    using Edit = std::function<void(ArchiveEditor&)>;
    auto first = [](const ArchiveEditor& archive, const char* name) {
        return archive.entriesOfClass(name).front();
    };
    auto memberOf = [](const ArchiveEditor& archive, std::uint64_t uid, const char* key) {
        return ArchiveEditor::uidOf(plist_dict_get_item(archive.entry(uid), key)).value_or(0);
    };
    // The entry whose class is damaged, and the part of the project that holds it.
    struct Target {
        const char* what;
        const char* part;
        std::function<std::uint64_t(const ArchiveEditor&)> entry;
    };
    const Target targets[] = {
        {"a text item", "slabTextItems", [&](const auto& a) { return first(a, "SCBSlabTextItem"); }},
        {"a text item's laid-out text", "slabText",
         [&](const auto& a) { return memberOf(a, first(a, "SCBSlabTextItem"), "slabText"); }},
        {"a text item's design", "designData",
         [&](const auto& a) { return memberOf(a, first(a, "SCBSlabTextItem"), "designData"); }},
        {"the design's record", "sharedObject", [&](const auto& a) { return first(a, "SCBSharedObject"); }},
    };
    auto setClass = [](ArchiveEditor& archive, std::uint64_t uid, std::optional<std::uint64_t> classUID) {
        if (classUID)
            plist_dict_set_item(archive.entry(uid), "$class", plist_new_uid(*classUID));
        else
            plist_dict_remove_item(archive.entry(uid), "$class");
    };
    const std::pair<const char*, std::function<std::optional<std::uint64_t>(ArchiveEditor&, std::uint64_t)>>
        classDamages[] = {
            {"has the class of another record",
             [&](ArchiveEditor& a, std::uint64_t) { return memberOf(a, first(a, "SCBFilter"), "$class"); }},
            {"has a class reference to data",
             [](ArchiveEditor& a, std::uint64_t) { return a.add(plist_new_data("SCB", 3)); }},
            {"has a class reference to itself", [](ArchiveEditor&, std::uint64_t self) { return self; }},
            {"has a class reference to nothing", [](ArchiveEditor&, std::uint64_t) { return 0; }},
            {"has no class", [](ArchiveEditor&, std::uint64_t) { return std::nullopt; }},
        };
    struct Damage {
        std::string what;
        std::string part;
        Edit edit;
        bool listed = false; // by a list, which decodes no picture
    };
    std::vector<Damage> damages;
    for (const Target& target : targets)
        for (const auto& [what, classUID] : classDamages)
            damages.push_back({std::string(target.what) + " " + what, target.part, [&](ArchiveEditor& a) {
                                   const std::uint64_t uid = target.entry(a);
                                   setClass(a, uid, classUID(a, uid));
                               }});
    auto setItems = [&](ArchiveEditor& a, plist_t value) {
        a.setMember(first(a, "SCBProject"), "slabTextItems", value);
    };
    damages.push_back({"a string where the list of text items belongs", "slabTextItems",
                       [&](ArchiveEditor& a) { setItems(a, plist_new_string("SCBSlabTextItem")); }});
    damages.push_back({"a string in the list of text items", "slabTextItems", [&](ArchiveEditor& a) {
                           const auto list = memberOf(a, first(a, "SCBProject"), "slabTextItems");
                           auto items = a.collectionMembers(list);
                           items.front() = a.add(plist_new_string("SCBSlabTextItem"));
                           a.setCollection(list, "NS.objects", items);
                       }});
    damages.push_back({"a line's data of another class", "linesData", [&](ArchiveEditor& a) {
                           setClass(a, first(a, "NSMutableDictionary"),
                                    memberOf(a, first(a, "SCBFilter"), "$class"));
                       }});
    auto setPicture = [&](ArchiveEditor& a, const char* record, const char* key,
                          const std::function<core::Data(core::Data)>& change) {
        plist_t entry = a.entry(memberOf(a, first(a, record), key));
        char* bytes = nullptr;
        std::uint64_t length = 0;
        plist_get_data_val(entry, &bytes, &length);
        const core::Data changed = change(core::Data(bytes, bytes + length));
        std::free(bytes);
        plist_set_data_val(entry, reinterpret_cast<const char*>(changed.data()), changed.size());
    };
    const char* design = "SCBSlabTextElementViewDesignData";
    damages.push_back({"an erase mask that is not a PNG", "eraseMaskImage", [&](ArchiveEditor& a) {
                           setPicture(a, design, "eraseMaskImage",
                                      [](core::Data) { return core::Data{'n', 'o', ' ', 'P', 'N', 'G'}; });
                       }});
    damages.push_back({"a high-resolution erase mask cut short", "highResolutionEraseMaskImage",
                       [&](ArchiveEditor& a) {
                           setPicture(a, design, "highResolutionEraseMaskImage", [](core::Data png) {
                               png.resize(png.size() / 2);
                               return png;
                           });
                       },
                       true});
    damages.push_back({"an overlay's picture wider than a picture can be", "image", [&](ArchiveEditor& a) {
                           setPicture(a, "SCBOverlayItem", "image", [](core::Data) {
                               return testing_support::streamedPng(gfx::kMaxImageDimension + 1, 1);
                           });
                       }});

    const auto projects = SCBConstants::getApplicationProjectsDirectory();
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        auto project = SCBProjectsManager::createProject();
        ASSERT_TRUE(project);
        const std::string id = project->projectID;
        const auto archive = projects / id / "project.SCB";
        for (const auto& [name, bytes] : {std::pair{"project.SCB", sound},
                                          {"backgroundImage.png", png(300, 375)},
                                          {"thumbnailImage.png", png(240, 300)}})
            ASSERT_TRUE(core::writeFileAtomically(projects / id / name, bytes).ok());
        home->loadAndShowProjects();
        waitForSaves();
        auto listed = std::find_if(home->projectsArray.begin(), home->projectsArray.end(),
                                   [&](const SCBProjectPtr& p) { return p->projectID == id; });
        ASSERT_NE(listed, home->projectsArray.end()) << "the sound archive is listed";

        ArchiveEditor editor(sound);
        ASSERT_TRUE(editor.ok());
        damage.edit(editor);
        const core::Data damaged = editor.data();
        ASSERT_TRUE(core::writeFileAtomically(archive, damaged).ok());
        auto loaded = SCBProjectsManager::loadProjectWithID(id);
        EXPECT_FALSE(loaded.ok()) << "read";
        if (!loaded.ok()) {
            EXPECT_EQ(loaded.error().code, int(SCBStoreErrorCode::DamagedArchive));
            EXPECT_NE(loaded.error().description.find("\"" + damage.part + "\""), std::string::npos)
                << loaded.error().description;
        }
        const auto list = SCBProjectsManager::loadProjects();
        EXPECT_EQ(std::count_if(list.begin(), list.end(), [&](const auto& p) { return p->projectID == id; }),
                  damage.listed ? 1 : 0)
            << "listed";

        // Edit, from the list read while the archive was sound, then a quit.
        home->collectionViewDidSelectItemAtIndexPath(
            *home->projectsCollectionView,
            ui::IndexPath::forItem(int(listed - home->projectsArray.begin()), 0));
        screen.runFor(1);
        auto* sheet = shownAlert();
        ASSERT_TRUE(sheet);
        sheet->chooseAction(sheet->actions().front()); // Edit
        waitForSaves();
        EXPECT_EQ(home->presentedViewController(), nullptr) << "an editor opened";
        EXPECT_TRUE(ui::ProgressHUD::isVisible());
        EXPECT_NE(ui::ProgressHUD::shared()->statusLabel()->text().find("cannot be read"), std::string::npos)
            << ui::ProgressHUD::shared()->statusLabel()->text();
        const int before = quits;
        application.requestQuit();
        waitForSaves();
        EXPECT_EQ(quits, before + 1);
        EXPECT_TRUE(testing_support::readFile(archive) == std::string(damaged.begin(), damaged.end()))
            << "written over";

        if (home->presentedViewController()) home->dismissViewControllerAnimated(false);
        ui::ProgressHUD::dismiss();
        screen.runFor(1);
        SCBProjectsManager::deleteProjectWithID(id);
    }
}

TEST_F(AppDelegateTest, APictureFileTakesThePictureRoad) {
    launch();
    testing_support::TempDir folder;
    auto file = folder.path() / "a photo.png";
    ASSERT_TRUE(core::writeFileAtomically(file, png(320, 160)).ok());
    EXPECT_TRUE(
        delegate->applicationOpenURL(application, "file://" + folder.path().string() + "/a%20photo.png", {}));
    settle();
    auto home = delegate->backgroundSelectViewController;
    ASSERT_NE(handedPicture(*home), nullptr);
    EXPECT_EQ(handedPicture(*home)->pixelWidth(), 1600);
    EXPECT_EQ(handedPicture(*home)->pixelHeight(), 800);
    // A picture in the container comes first; a file that is not a picture opens nothing.
    handOver({}, png(100, 100));
    EXPECT_TRUE(delegate->applicationOpenURL(application, "file://" + file.string(), {}));
    settle();
    ASSERT_NE(handedPicture(*home), nullptr);
    EXPECT_EQ(handedPicture(*home)->pixelHeight(), 1600);
    // A link to a pipe named like a picture: refused at once, nothing waits for a writer.
    ASSERT_EQ(::mkfifo((folder.path() / "pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink(folder.path() / "pipe", folder.path() / "link.png");
    struct Unblock {
        std::filesystem::path path;
        ~Unblock() {
            int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        }
    } unblock{folder.path() / "pipe"};
    home->dismissViewControllerAnimated(false);
    screen.runFor(0.5);
    EXPECT_FALSE(
        delegate->applicationOpenURL(application, "file://" + (folder.path() / "link.png").string(), {}));
    testing_support::writeFile(folder.path() / "notes.png", "not a picture");
    home->dismissViewControllerAnimated(false);
    screen.runFor(0.5);
    EXPECT_FALSE(
        delegate->applicationOpenURL(application, "file://" + (folder.path() / "notes.png").string(), {}));
    settle();
    EXPECT_EQ(handedPicture(*home), nullptr);
}

// A file handed over that cannot be opened says why in the window, in an alert that stays until it
// is read (the next progress indicator cannot take it down): what is there in its place, the error
// of its header, or the decoder's own error for its pixels, each naming the file. A file whose
// name is not UTF-8 text opens as any other.
TEST_F(AppDelegateTest, AFileThatCannotBeOpenedShowsWhyInAnAlert) {
    namespace fs = std::filesystem;
    launch();
    auto home = delegate->backgroundSelectViewController;
    testing_support::TempDir folder;
    const fs::path at = folder.path();
    const core::Data whole = png(320, 160);
    auto write = [&](const char* name, const core::Data& bytes) {
        ASSERT_TRUE(core::writeFileAtomically(at / name, bytes).ok());
    };
    write("truncated.png", core::Data(whole.begin(), whole.begin() + long(whole.size() / 2)));
    write("half-written.png", core::Data(whole.begin(), whole.begin() + 20));
    write("huge.png", pngClaiming(20000, 20000));
    write("tall.png", pngClaiming(1, 40000));
    write("random.bin", core::Data(5000, 0x5a));
    write("unreadable.png", whole);
    fs::permissions(at / "unreadable.png", fs::perms::none);
    fs::create_directory(at / "photo.jpg");
    ASSERT_EQ(::mkfifo((at / "pipe.jpg").c_str(), 0600), 0);
    fs::create_symlink(at / "loop2.jpg", at / "loop1.jpg");
    fs::create_symlink(at / "loop1.jpg", at / "loop2.jpg");
    struct Case {
        const char* name;
        std::string shown; // the start of the alert's message
    };
    std::vector<Case> cases = {
        {"truncated.png", (at / "truncated.png").string() + ": The image is damaged: "},
        {"half-written.png", (at / "half-written.png").string() + ": The image is damaged"},
        {"huge.png", (at / "huge.png").string() + ": The image is too large"},
        {"tall.png", (at / "tall.png").string() + ": The image is too large"},
        {"random.bin", (at / "random.bin").string() + ": The file is not an image this program can read"},
        {"missing.jpg", "Cannot open " + (at / "missing.jpg").string() + ": No such file or directory"},
        {"photo.jpg", "Cannot read " + (at / "photo.jpg").string() + ": it is a folder, not a file"},
        {"pipe.jpg", "Cannot read " + (at / "pipe.jpg").string() + ": it is a pipe, not a file"},
        {"loop1.jpg", "Cannot open " + (at / "loop1.jpg").string() + ": Too many levels of symbolic links"},
    };
    if (::geteuid() != 0) // permissions hold for anyone but root
        cases.push_back(
            {"unreadable.png", "Cannot open " + (at / "unreadable.png").string() + ": Permission denied"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->applicationOpenURL(application, "file://" + (at / c.name).string(), {});
        settle();
        auto* alert = shownAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->alertTitle(), "Cannot Open");
        EXPECT_EQ(alert->message().value_or("").rfind(c.shown, 0), 0u) << alert->message().value_or("");
        EXPECT_FALSE(ui::ProgressHUD::isVisible());
        // The stock photos' indicator coming and going leaves it where it is.
        ui::ProgressHUD::show();
        ui::ProgressHUD::dismiss();
        screen.runFor(1);
        ASSERT_EQ(shownAlert(), alert);
        EXPECT_EQ(buttons(), Log{"OK"});
        alert->chooseAction(alert->actions().front());
        screen.runFor(1);
        EXPECT_EQ(home->presentedViewController(), nullptr);
    }
    // A second failure while the alert is up is added to it.
    delegate->applicationOpenURL(application, "file://" + (at / "missing.jpg").string(), {});
    delegate->applicationOpenURL(application, "file://" + (at / "photo.jpg").string(), {});
    settle();
    ASSERT_NE(shownAlert(), nullptr);
    EXPECT_EQ(shownAlert()->message(), "Cannot open " + (at / "missing.jpg").string() +
                                           ": No such file or directory\n\nCannot read " +
                                           (at / "photo.jpg").string() + ": it is a folder, not a file");
    shownAlert()->chooseAction(shownAlert()->actions().front());
    screen.runFor(1);
    // A failure told while another alert is on its way in (the questions asked at start) waits for
    // it and shows over it.
    auto question =
        ui::AlertController::create("Hello there!", std::nullopt, ui::AlertControllerStyle::Alert);
    question->addAction(ui::AlertAction::create("OK", ui::AlertActionStyle::Cancel));
    ASSERT_TRUE(home->presentViewController(question, true));
    delegate->applicationOpenURL(application, "file://" + (at / "missing.jpg").string(), {});
    settle();
    ASSERT_EQ(shownAlert(), question.get());
    auto* failure = dynamic_cast<ui::AlertController*>(question->presentedViewController());
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->alertTitle(), "Cannot Open");
    failure->chooseAction(failure->actions().front());
    screen.runFor(1);
    question->chooseAction(question->actions().front());
    screen.runFor(1);
    // A picture under a name that is not UTF-8 text opens on the crop screen.
    write("latin\xe9.png", whole);
    auto url = host::InstanceChannel::argumentToMessage((at / "latin\xe9.png").string());
    ASSERT_TRUE(url.ok());
    EXPECT_TRUE(delegate->applicationOpenURL(application, *url, {}));
    settle();
    ASSERT_NE(handedPicture(*home), nullptr);
    EXPECT_EQ(handedPicture(*home)->pixelWidth(), 1600);
}

// A file handed over by a name of any length that cannot be opened: the alert names it by its
// start and end around an ellipsis, the log names it whole, and laying out and drawing the alert
// costs little, however many such names come: a 60,000-character name, a message of the largest
// size the instance socket carries, three of 20,000 characters. Ctrl+Q is answered at once.
// Before, the alert held each name whole and laying it out took gigabytes.
TEST_F(AppDelegateTest, ALongFileNameIsShortenedInTheAlertAndKeptWholeInTheLog) {
    launch();
    int quits = 0;
    application.onQuitRequested = [&quits] { ++quits; };
    testing_support::TempDir folder;
    auto named = [&](size_t length, char letter) {
        const std::string start = folder.path().string() + "/";
        return start + std::string(length - start.size(), letter);
    };
    const std::string names[] = {
        named(60000, 'a'), named(host::InstanceChannel::kMaximumMessage - 1 - std::strlen("file://"), 'b'),
        named(20000, 'c'), named(20000, 'd'), named(20000, 'e')};
    const testing_support::PeakResidentGrowth peak;
    testing::internal::CaptureStderr();
    for (const std::string& name : names) {
        delegate->applicationOpenURL(application, "file://" + name, {});
        settle();
        screen.window()->layoutIfNeeded();
        screen.drawIfNeeded();
    }
    const std::string log = testing::internal::GetCapturedStderr();
    const std::size_t grown = peak.grown();
    EXPECT_LT(grown, std::size_t(300) << 20) << "peak grew by " << (grown >> 20) << " MB";
    ASSERT_NE(shownAlert(), nullptr);
    const std::string message = shownAlert()->message().value_or("");
    EXPECT_LT(message.size(), 1500u) << message.size() << " bytes";
    for (const std::string& name : names) {
        SCOPED_TRACE(name.substr(name.size() - 1));
        EXPECT_NE(log.find("Cannot open " + name + ": File name too long"), std::string::npos);
        const std::string shown = "Cannot open " + name.substr(0, 50) + "\u2026" +
                                  name.substr(name.size() - 50) + ": File name too long";
        EXPECT_NE(message.find(shown), std::string::npos) << message;
    }
    screen.input().keyDown({ui::Key::Character, U'q', ui::KeyModifiers::Control});
    EXPECT_EQ(quits, 1);
}

// Failures gathered in the one alert each cost the same, however many came before: the text of
// each is laid out once, and the frame after it draws only what changed. Counted as the text shaped
// for one more failure and its frame, nothing kept from before, with 20 gathered and with 400.
// Before, each failure laid out the whole message again, and the 400th cost twenty times the 20th.
TEST_F(AppDelegateTest, EachFailureGatheredInTheAlertCostsTheSame) {
    launch();
    testing_support::TempDir folder;
    int count = 0;
    auto fail = [&] {
        const auto missing = folder.path() / ("missing-" + std::to_string(count++) + ".png");
        delegate->applicationOpenURL(application, "file://" + missing.string(), {});
    };
    auto frame = [&] {
        screen.window()->layoutIfNeeded();
        screen.drawIfNeeded();
    };
    // The text shaped for the next five failures, each with its frame.
    auto costOfFive = [&] {
        std::size_t shaped = 0;
        for (int i = 0; i < 5; ++i) {
            txt::clearShapingCache();
            const std::size_t before = txt::shapedTextUnits();
            fail();
            frame();
            shaped += txt::shapedTextUnits() - before;
        }
        return shaped;
    };
    fail();
    settle(); // the alert has come in
    while (count < 20)
        fail();
    frame();
    const std::size_t early = costOfFive();
    while (count < 400)
        fail();
    frame();
    const std::size_t late = costOfFive();
    ASSERT_NE(shownAlert(), nullptr);
    EXPECT_EQ(std::count(shownAlert()->message()->begin(), shownAlert()->message()->end(), '\n'), 2 * 404);
    EXPECT_GT(early, 0u);
    EXPECT_LT(late, early * 3 / 2) << "20 gathered: " << early << ", 400 gathered: " << late;
}

// A picture of 49 million pixels (a few hundred kilobytes stored) handed over is decoded on a
// worker, scaled to the output size as it is read: the main thread goes on with the progress
// indicator up, and memory stays far below the picture's full size (196 MB).
TEST_F(AppDelegateTest, ALargeHandedOverPictureIsDecodedOnTheWorkers) {
    launch();
    auto home = delegate->backgroundSelectViewController;
    const std::vector<uint8_t> large = testing_support::streamedPng(7000, 7000);
    handOver({}, core::Data(large.begin(), large.end()));
    const testing_support::PeakResidentGrowth peak;
    EXPECT_TRUE(delegate->applicationOpenURL(application, "scriblo://open", {}));
    // Back on the main thread before the picture is decoded, with the indicator showing.
    EXPECT_EQ(handedPicture(*home), nullptr);
    EXPECT_TRUE(ui::ProgressHUD::isVisible());
    bool ran = false;
    core::dispatchMain([&] { ran = true; });
    core::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(ran);
    settle();
    ASSERT_NE(handedPicture(*home), nullptr);
    EXPECT_EQ(handedPicture(*home)->pixelWidth(), 1600);
    EXPECT_EQ(handedPicture(*home)->pixelHeight(), 1600);
    EXPECT_FALSE(ui::ProgressHUD::isVisible());
    const std::size_t grown = peak.grown();
    EXPECT_LT(grown, std::size_t(150) << 20) << "peak grew by " << (grown >> 20) << " MB";
    std::printf("peak resident memory grew by %zu MB\n", grown >> 20);
}

// Another program leaves a picture of several megabytes in the container: far larger than a
// settings file may be, but within what the container is read up to, so it arrives.
TEST_F(AppDelegateTest, APictureLargerThanASettingsFileArrivesThroughTheContainer) {
    launch();
    auto home = delegate->backgroundSelectViewController;
    const std::vector<uint8_t> noise =
        testing_support::streamedPng(1400, 1400, false, [](uint32_t x, uint32_t y) {
            return (x * 2654435761u) ^ (y * 40503u * 2246822519u);
        });
    ASSERT_GT(noise.size(), core::UserDefaults::kMaximumFileSize);
    handOver({}, core::Data(noise.begin(), noise.end()));
    EXPECT_TRUE(delegate->applicationOpenURL(application, "scriblo://open", {}));
    settle();
    ASSERT_NE(handedPicture(*home), nullptr);
    EXPECT_EQ(handedPicture(*home)->pixelWidth(), handedPicture(*home)->pixelHeight());
}

TEST_F(AppDelegateTest, AnOversizedPictureIsRefusedBeforeItIsDecoded) {
    launch();
    // A small picture whose header claims 8000 x 8000, 64 million pixels: more than a handed-over
    // picture may have. It must be refused from the header, before anything is allocated.
    handOver({}, pngClaiming(8000, 8000));
    EXPECT_FALSE(delegate->applicationOpenURL(application, "scriblo://open", {}));
    settle();
    EXPECT_EQ(handedPicture(*delegate->backgroundSelectViewController), nullptr);
}

TEST_F(AppDelegateTest, PushMessageTable) {
    core::Config::shared().set("store.webHost", core::Value("apps.store.example"));
    launch();
    auto home = delegate->backgroundSelectViewController;
    using V = core::Value;
    using D = core::Value::Dictionary;
    auto message = [](V alert, std::optional<std::string> url) {
        D payload{{"aps", V(D{{"alert", std::move(alert)}})}};
        if (url) payload["url"] = V(*url);
        return V(payload);
    };
    const V news(D{{"title", V("New styles")}, {"body", V("Ten new styles are in")}});
    struct Case {
        const char* what;
        V payload;
        std::optional<std::string> title, body;
        Log buttons;
        Log opened; // after OK
    };
    const Case cases[] = {
        {"no url", message(news, {}), "New styles", "Ten new styles are in", {"OK"}, {}},
        {"store link",
         message(news, "https://apps.store.example/app/id1"),
         "New styles",
         "Ten new styles are in",
         {"Cancel", "OK"},
         {"https://apps.store.example/app/id1"}},
        {"not a store link",
         message(news, "https://example.org/"),
         "New styles",
         "Ten new styles are in",
         {"Cancel", "OK"},
         {}},
        {"store host in the query",
         message(news, "https://evil.example/?apps.store.example"),
         "New styles",
         "Ten new styles are in",
         {"Cancel", "OK"},
         {}},
        {"store host as a prefix",
         message(news, "https://apps.store.example.evil.example/x"),
         "New styles",
         "Ten new styles are in",
         {"Cancel", "OK"},
         {}},
        {"plain http",
         message(news, "http://apps.store.example/app/id1"),
         "New styles",
         "Ten new styles are in",
         {"Cancel", "OK"},
         {}},
        {"no aps", V(D{{"url", V(7)}}), {}, {}, {"OK"}, {}},
        {"alert as text", message(V("Hello"), {}), {}, {}, {"OK"}, {}},
        {"title a number", message(V(D{{"title", V(3)}, {"body", V("b")}}), {}), {}, "b", {"OK"}, {}},
        {"not a dictionary", V("garbage"), {}, {}, {"OK"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        push->calls.clear();
        opener->opened.clear();
        push->deliverReceived(c.payload);
        EXPECT_EQ(push->calls, Log{"badge 0"});
        auto* alert = shownAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->alertTitle(), c.title);
        EXPECT_EQ(alert->message(), c.body);
        EXPECT_EQ(buttons(), c.buttons);
        alert->chooseAction(alert->actions().back());
        screen.runFor(1);
        testing_support::runBackgroundAndMain();
        EXPECT_EQ(opener->opened, c.opened);
        EXPECT_EQ(home->presentedViewController(), nullptr);
    }

    // An opened notification without title and body: an empty alert with OK only.
    push->deliverOpened(std::nullopt, std::nullopt);
    ASSERT_NE(shownAlert(), nullptr);
    EXPECT_EQ(shownAlert()->alertTitle(), std::optional<std::string>(""));
    EXPECT_EQ(shownAlert()->message(), std::optional<std::string>(""));
    EXPECT_EQ(buttons(), Log{"OK"});

    // It goes on top of whatever is presented.
    shownAlert()->chooseAction(shownAlert()->actions().back());
    screen.runFor(1);
    auto card = std::make_shared<ui::ViewController>();
    card->modalPresentationStyle = ui::ModalPresentationStyle::OverFullScreen;
    ASSERT_TRUE(home->presentViewController(card, false));
    push->deliverOpened("Hi", "There");
    EXPECT_NE(dynamic_cast<ui::AlertController*>(card->presentedViewController()), nullptr);
    screen.runFor(1);
    home->dismissViewControllerAnimated(false);
    core::Config::shared().set("store.webHost", core::Value("apps.apple.com"));
}

// The appearance the start-up sets leaves an alert's message whole, however many lines it takes.
TEST_F(AppDelegateTest, AnAlertShowsItsWholeMessage) {
    launch();
    const std::string body = "We would love to inform you of new features and content. If you're OK with "
                             "this, please allow Scriblo to send you push notifications in the next prompt.";
    push->deliverReceived(core::Value(core::Value::Dictionary{
        {"aps", core::Value(core::Value::Dictionary{
                    {"alert", core::Value(core::Value::Dictionary{{"title", core::Value("Hello there!")},
                                                                  {"body", core::Value(body)}})}})}}));
    ASSERT_NE(shownAlert(), nullptr);
    screen.runFor(1);
    std::vector<ui::View*> stack{shownAlert()->view().get()};
    const ui::Label* message = nullptr;
    while (!stack.empty()) {
        ui::View* v = stack.back();
        stack.pop_back();
        if (auto* label = dynamic_cast<ui::Label*>(v); label && label->text() == body) message = label;
        for (auto& sub : v->subviews())
            stack.push_back(sub.get());
    }
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->numberOfLines(), 0);
    EXPECT_GT(message->frame().height(), 3 * message->font()->metrics().lineHeight);
    shownAlert()->chooseAction(shownAlert()->actions().back());
    screen.runFor(1);
}

TEST_F(AppDelegateTest, LifecycleMessages) {
    launch();
    // Becoming active on both sides of system 10.0.
    struct Case {
        const char* version;
        Log push;
    };
    const Case cases[] = {
        {"13.0", {"remove pending"}}, {"10.0", {"remove pending"}}, {"9.3", {"badge 0", "cancel local"}}};
    for (const auto& c : cases) {
        core::SystemInfo::shared().setSystemVersion(std::string(c.version));
        push->calls.clear();
        kits->calls.clear();
        delegate->applicationDidBecomeActive(application);
        EXPECT_EQ(push->calls, c.push) << c.version;
        EXPECT_EQ(kits->calls, Log{"activate"});
    }

    // Entering the background asks the editor to save and writes the settings out.
    int saves = 0;
    auto observation = core::NotificationCenter::defaultCenter().addObserver(
        SCBAppDelegate::kAutoSaveCurrentProjectNotification, nullptr,
        [&](const core::Notification&) { ++saves; });
    defaults.setInteger(77, "numberOfTimeShared");
    delegate->applicationDidEnterBackground(application);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(core::UserDefaults(defaults.file()).integerForKey("numberOfTimeShared"), 77);
    defaults.setInteger(78, "numberOfTimeShared");
    delegate->applicationWillTerminate(application);
    EXPECT_EQ(core::UserDefaults(defaults.file()).integerForKey("numberOfTimeShared"), 78);
    defaults.remove("numberOfTimeShared");
}

TEST(AppDelegate, DeviceTokenAsText) {
    EXPECT_EQ(SCBAppDelegate::deviceTokenAsString({}), "");
    EXPECT_EQ(SCBAppDelegate::deviceTokenAsString({0x00, 0x0f, 0xa0, 0xff}), "000fa0ff");
}

} // namespace
