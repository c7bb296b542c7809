// The share panel, its targets and the share events, with the desktop's services replaced by
// fakes: an editor that hands over a prepared final image, a photo library that keeps what it is
// given, and openers, clipboard, mail and social kits with set answers.

#include "editor/SCBShareEvents.h"
#include "editor/SCBShareImages.h"
#include "editor/SCBSharingOptionsView.h"

#include "content/SCBAnalyticsManager.h"
#include "content/SCBSearchAdsAttribution.h"
#include "foundation/SCBBaseViewController.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBLabel.h"
#include "foundation/SCBRemoteQualitySource.h"
#include "model/SCBSharedObject.h"
#include "platform/core/Clock.h"
#include "platform/core/Config.h"
#include "platform/core/Dispatch.h"
#include "platform/core/KeychainStore.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/host/OffscreenHost.h"
#include "platform/net/Reachability.h"
#include "platform/services/ClipboardImage.h"
#include "platform/services/MailComposer.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/services/ShareSheet.h"
#include "platform/services/SocialKit.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/alerts/PickerWheel.h"
#include "platform/ui/alerts/StringPickerSheet.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/screens/Window.h"
#include "platform/ui/scroll/ScrollView.h"
#include "tests/editor/ShareFakes.h"
#include "tests/support/HeldMouseDrag.h"
#include "tests/support/ScreenSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

namespace fs = std::filesystem;
using Panel = SCBSharingOptionsView;

// Builds an opaque picture whose pixels differ along both axes: the high byte is the alpha and the
// low bits hold x * 7 + y * 3. At 64 x 40 the largest value is 63 * 7 + 39 * 3 = 558, far below
// the alpha byte.
gfx::ImagePtr picture(int width, int height) {
    auto image = *gfx::Image::create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->setPixel(x, y, 0xff000000u | uint32_t(x * 7 + y * 3));
    return image;
}

// Every record as the JSON-lines sink writes it.
struct LinesSink : SCBJsonAnalyticsSink {
    std::shared_ptr<std::vector<std::string>> lines = std::make_shared<std::vector<std::string>>();
    // Each record arrives as one JSON string and is kept in arrival order; the tests parse it back
    // with core::Value::fromJson.
    void writeRecord(std::string json) override { lines->push_back(std::move(json)); }
};

// Answers from a set of URL schemes: a URL opens only if its scheme is in handlers. openURL also
// needs the base isAllowed check to pass, which the fixture arranges for five app schemes, and it
// refuses everything while programsFail is set. Only successful opens are recorded, in order.
struct FakeOpener : services::UrlOpener {
    std::mutex mutex;
    std::set<std::string> handlers;
    std::vector<std::string> opened;
    bool programsFail = false; // a handler is registered but its program cannot start
    bool canOpenURL(std::string_view url) override {
        std::lock_guard lock(mutex);
        return handlers.count(services::urlScheme(url)) > 0;
    }
    bool openURL(std::string_view url, services::OpenOrigin origin) override {
        std::lock_guard lock(mutex);
        if (!isAllowed(url, origin) || !handlers.count(services::urlScheme(url)) || programsFail)
            return false;
        opened.emplace_back(url);
        return true;
    }
    bool openFile(const fs::path&) override { return false; }
};

// Always available, it keeps the last PNG it is given, which the tests compare with the album and
// documents copies to show that one encoding is shared.
struct FakeClipboard : services::ClipboardImage {
    std::mutex mutex;
    std::vector<uint8_t> copied;
    bool isAvailable() override { return true; }
    core::Result<void> setPNG(const std::vector<uint8_t>& bytes) override {
        std::lock_guard lock(mutex);
        copied = bytes;
        return {};
    }
    core::Result<std::vector<uint8_t>> png() override { return copied; }
};

// Reports canSend and keeps the last message. The answer is posted to the main queue instead of
// given inside compose, so a test sees the outcome only after the run loop turns, as settle does.
struct FakeMail : services::MailComposer {
    bool canSend = true;
    services::ComposeResult answer = services::ComposeResult::Sent;
    std::optional<core::Error> error;
    std::optional<services::MailMessage> message;
    bool canSendMail() override { return canSend; }
    void compose(const services::MailMessage& sent, Completion completion) override {
        message = sent;
        core::dispatchMain([this, completion] { completion(answer, error); });
    }
};

// Each flag is the kit's set answer. Every presenting call counts itself, keeps the image it was
// handed and completes at once: the share dialog always with false and no error, the log-in with
// logInUser and logInError, and the composer with tweetResult.
struct FakeKit : services::SocialKit {
    bool share = false;
    bool tweetKit = false;
    bool sessionUsers = false;
    std::optional<std::string> logInUser;
    std::optional<core::Error> logInError;
    TweetResult tweetResult = TweetResult::Posted;
    gfx::ImagePtr shared;
    int dialogs = 0, logIns = 0, composers = 0;
    bool canShare() override { return share; }
    bool hasTweetKit() override { return tweetKit; }
    bool tweetSessionHasUsers() override { return sessionUsers; }
    void showShareDialog(const gfx::ImagePtr& image, ShareCompletion completion) override {
        ++dialogs;
        shared = image;
        completion(false, std::nullopt);
    }
    void logInToTweetKit(TweetLogInCompletion completion) override {
        ++logIns;
        completion(logInUser, logInError);
    }
    void presentTweetComposer(const std::string&, const gfx::ImagePtr& image,
                              TweetCompletion completion) override {
        ++composers;
        shared = image;
        completion(tweetResult, std::nullopt);
    }
};

// Adds nothing to the base message composer.
struct FakeMessages : services::MessageComposer {};

// The editor's part: the final image, rendered into the summary, handed over before the block.
class FakeEditor : public SCBBaseViewController, public SCBSharingOptionsEditor {
public:
    // This is weak because the panel holds this editor as its projectEditViewController; the
    // hand-over is skipped once the panel is gone.
    std::weak_ptr<Panel> panel;
    SCBSharedObjectPtr sharedObject = std::make_shared<SCBSharedObject>();
    gfx::ImagePtr finalImage;
    int exports = 0;
    // Stands in for the real render. It counts the call, shows the progress indicator, puts
    // finalImage (null in some tests) into the summary and hands the summary to the panel. Only
    // then does it run the block, synchronously, so the panel has the image before its
    // continuation runs.
    void setFinalImageToSaveWithCompletionBlock(std::function<void()> block) override {
        ++exports;
        ui::ProgressHUD::show();
        sharedObject->imageToSave = finalImage;
        if (auto target = panel.lock()) target->setSharedObject(sharedObject);
        block();
    }
};

class ShareTest : public ::testing::Test {
protected:
    core::ManualClockScope clock;
    std::unique_ptr<host::OffscreenHost> screen;
    std::shared_ptr<FakeEditor> editor = std::make_shared<FakeEditor>();
    std::shared_ptr<share_testing::FakeLibrary> library = std::make_shared<share_testing::FakeLibrary>();
    std::shared_ptr<FakeOpener> opener = std::make_shared<FakeOpener>();
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<FakeMail> mail = std::make_shared<FakeMail>();
    std::shared_ptr<FakeKit> kit = std::make_shared<FakeKit>();
    // Declared before keychain, whose path it supplies, because members are initialised in
    // declaration order.
    testing_support::TempDir temp;
    core::KeychainStore keychain{temp.path() / "keychain"};
    // Points into the sink the analytics manager owns, so it is valid only while analytics is.
    LinesSink* sink = nullptr;
    std::unique_ptr<SCBAnalyticsManager> analytics;
    std::shared_ptr<Panel> panel;
    // The standard defaults persist between tests, so the constructor removes every key these
    // tests read.
    core::UserDefaults& defaults = core::UserDefaults::standard();

    // The profile picks the phone or the tablet screen; the tablet fixture passes its own.
    explicit ShareTest(host::ScreenProfile profile = host::ScreenProfile::phone())
        : screen(std::make_unique<host::OffscreenHost>(profile)) {
        auto lines = std::make_unique<LinesSink>();
        // The raw pointer is taken before the sink moves into the manager, which from then on is
        // its only owner.
        sink = lines.get();
        analytics = std::make_unique<SCBAnalyticsManager>(
            std::move(lines), "user-1", std::make_unique<SCBNoAttributionProvider>(), keychain);
        services::PhotoLibrary::setShared(library);
        services::UrlOpener::setShared(opener);
        services::ClipboardImage::setShared(clipboard);
        services::MailComposer::setShared(mail);
        services::MessageComposer::setShared(std::make_shared<FakeMessages>());
        services::SocialKit::setShared(kit);
        // The fake opener's isAllowed check passes only for the schemes allowed here; handlers,
        // set per test, decide whether an app is present.
        for (const char* scheme : {"instagram", "twitter", "fb", "whatsapp", "clipvista"})
            opener->allowAppScheme(scheme);
        net::Reachability::shared().setStatusProvider([] { return net::ReachableViaWiFi; });
        // The support address set here ends the missing-image message that one test expects.
        core::Config::shared().set("support.email", core::Value("help@scriblo.example"));
        for (const char* key : {"allow_quality_change", "user_selected_quality",
                                "quality_disclaimer_accepted", "numberOfTimeShared", "numberOfTimeSharedMod"})
            defaults.remove(key);
        // A documents copy left by an earlier test would otherwise satisfy the readFile checks.
        fs::remove(Panel::savedImagePath());
        // Every export hands over this 64 x 40 picture unless a test replaces it.
        editor->finalImage = picture(64, 40);
        editor->sharedObject->overlayName = "No Overlay";
        editor->sharedObject->filterName = "#NoFilter";
        screen->setRootViewController(editor);
    }
    // Undoes the constructor's global changes so nothing reaches the next test. That means the
    // progress indicator, the window's root, timers still scheduled on the main run loop, the
    // shared services, reachability, the support address, the memory override and the quality
    // source.
    ~ShareTest() override {
        ui::ProgressHUD::dismiss();
        screen->window()->setRootViewController(nullptr);
        core::RunLoop::main().cancelAllTimers();
        services::PhotoLibrary::setShared(nullptr);
        services::UrlOpener::setShared(nullptr);
        services::ClipboardImage::setShared(nullptr);
        services::MailComposer::setShared(nullptr);
        services::MessageComposer::setShared(nullptr);
        services::SocialKit::setShared(nullptr);
        net::Reachability::shared().setStatusProvider({});
        core::Config::shared().set("support.email", core::Value(""));
        core::SystemInfo::shared().setPhysicalMemory(std::nullopt);
        SCBConstants::setRemoteQualitySource(nullptr);
    }

    // Wires the panel to analytics and to the editor in both directions and frames it 375 wide at
    // y 100. A full constraint and layout pass follows so button frames are final before tests
    // read them.
    void build() {
        panel = Panel::create();
        panel->analyticsManager = analytics.get();
        panel->projectEditViewController = editor;
        editor->panel = panel;
        panel->setFrame({0, 100, 375, Panel::kHeight});
        editor->view()->addSubview(panel);
        screen->window()->updateConstraintsIfNeeded();
        screen->window()->layoutIfNeeded();
    }
    // Lets background work and the main-queue answers it posts run out.
    void settle() {
        // Eight rounds, each waiting for the worker pool and then turning the run loop 20 ms, so
        // each round completes one more hop from background encoding or album write to its
        // main-queue answer.
        for (int i = 0; i < 8; ++i) {
            core::WorkerPool::shared().waitIdle();
            screen->runFor(0.02);
        }
    }
    // Looks targets up by tag, not position, because the tablet panel leaves WhatsApp out and
    // later positions shift; it throws if no target has the tag.
    ui::Button& button(int tag) {
        for (const auto& b : panel->shareButtons)
            if (b->tag() == tag) return *b;
        throw std::runtime_error("no button");
    }
    void share(int tag) {
        // Calls the panel's handler directly, then lets the work it started finish.
        panel->shareButtonTapped(button(tag));
        settle();
    }
    std::string hudStatus() {
        // An empty string stands for no visible indicator, so expecting "" covers both never shown
        // and already dismissed.
        return ui::ProgressHUD::isVisible() ? ui::ProgressHUD::shared()->statusLabel()->text()
                                            : std::string();
    }
    ui::AlertController* alert() {
        // Null both when nothing is presented and when the presented screen is not an alert, such
        // as a share sheet.
        return dynamic_cast<ui::AlertController*>(editor->presentedViewController());
    }
    void dismissPresented() {
        // The half second lets any dismissal or presentation animation finish before the next
        // case.
        if (editor->presentedViewController()) editor->dismissViewControllerAnimated(false);
        screen->runFor(0.5);
    }
    // The sharing types of the events sent so far.
    std::vector<std::string> sharingTypes() {
        std::vector<std::string> types;
        // Lines that fail to parse are skipped, and a record without a sharing type counts as an
        // empty string.
        for (const auto& line : *sink->lines) {
            auto record = core::Value::fromJson(line);
            if (record && (*record)["event"].stringOr("") == "Share Screen Sharing Type Parameters")
                types.push_back((*record)["parameters"]["Sharing Type"].stringOr(""));
        }
        return types;
    }
    // Escape and Return on the OTHER sheet and the quality picker (below).
    void expectThePanelsSheetsToAnswerKeys();
    std::vector<uint8_t> albumFile(size_t index) {
        // Reads under the library's mutex because album saves append from a worker thread; an
        // index past the end gives an empty vector instead of throwing.
        std::lock_guard lock(library->mutex);
        return index < library->saved.size() ? library->saved[index] : std::vector<uint8_t>{};
    }
};

// One share logs six records in order: the type, the media summary, one record per text object,
// the bundle background and the background options. Records are compared as parsed values, so key
// order in the JSON does not matter.
TEST_F(ShareTest, EventsCarryTheSummaryInOrder) {
    SCBSharedObject summary;
    summary.stockImagesSource = SCBStockImagesSourcePixabay;
    summary.overlayName = "Rain";
    summary.filterName = "Sepia";
    summary.hasCustomWatermark = true;
    for (const char* name : {"Bold", "Script"}) {
        auto text = std::make_shared<SCBSharedTextObject>();
        text->textStyleName = name;
        text->hasShadow = std::string(name) == "Bold";
        text->hasThreeDimension = true;
        summary.sharedTextObjectsArray.push_back(text);
    }
    summary.bundleBackgroundObjectId = ""; // present though empty
    // Options 1 and 3 are reported by name, as Canvas and StockImages in the last expected record.
    summary.startingBackgroundOption = 1;
    summary.editingBackgroundOption = 3;
    SCBLogShareEvents("Mail", summary, *analytics);
    std::vector<std::string> expected{
        R"({"event":"Share Screen Sharing Type Parameters","parameters":{"Sharing Type":"Mail"}})",
        R"({"event":"Share Screen Shared Media Parameters","parameters":{"Filter Name":"Sepia","Media From":"Pixabay","Overlay Name":"Rain","Slab Text Count":2,"Watermark Used":"YES"}})",
        R"({"event":"Share Screen Shared Media Text Parameters","parameters":{"3D Used":"YES","Erasing Used":"NO","Gradient Used":"NO","Shadow Used":"YES","Text Style Name":"Bold"}})",
        R"({"event":"Share Screen Shared Media Text Parameters","parameters":{"3D Used":"YES","Erasing Used":"NO","Gradient Used":"NO","Shadow Used":"NO","Text Style Name":"Script"}})",
        R"({"event":"Share Screen Shared Media Bundle Background Parameters","parameters":{"Bundle Background ObjectId":""}})",
        R"({"event":"Share Screen Shared Media Background Option Parameters","parameters":{"Editing Background Option":"StockImages","Starting Background Option":"Canvas"}})"};
    ASSERT_EQ(sink->lines->size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        auto record = core::Value::fromJson((*sink->lines)[i]);
        ASSERT_TRUE(record.ok());
        auto want = core::Value::fromJson(expected[i]);
        EXPECT_EQ((*record)["event"], (*want)["event"]) << i;
        EXPECT_EQ((*record)["parameters"], (*want)["parameters"]) << (*sink->lines)[i];
    }

    // Option 5 (or any name left empty) sends no option event; the others still go.
    struct Case {
        std::int32_t starting, editing;
        bool sent;
    };
    // With two text objects every run writes five records, plus the option record when both
    // options have names. Pairs 0/4 and 2/2 get it; a starting 5 or an editing -1 does not.
    for (Case c : {Case{0, 4, true}, Case{5, 1, false}, Case{2, -1, false}, Case{2, 2, true}}) {
        sink->lines->clear();
        summary.startingBackgroundOption = c.starting;
        summary.editingBackgroundOption = c.editing;
        SCBLogShareEvents("Other", summary, *analytics);
        // The option record, when written, is always the last one.
        bool sent = sink->lines->back().find("Background Option Parameters") != std::string::npos;
        EXPECT_EQ(sent, c.sent) << c.starting << "/" << c.editing;
        EXPECT_EQ(sink->lines->size(), c.sent ? 6u : 5u);
    }
}

// imageUnderLimit measures the image with the given function and, while the measure exceeds the
// limit in kilobytes, scales the previous result down a fixed ladder of longer sides. It stops at
// 400 even if that still does not fit.
TEST(ShareImages, LadderScalesThePreviousStepUntilUnderTheLimit) {
    auto image = picture(3000, 2000);
    struct Case {
        const char* what;
        std::function<std::size_t(const gfx::Image&)> size;
        float limit;
        double longerSide;
    };
    // 12'288'000 is 12000 x 1024, matching kilobytes dividing by 1024 as checked at the end.
    const std::size_t kLimitBytes = 12'288'000; // exactly 12000 KB
    std::vector<Case> cases{
        {"exactly the limit stays", [&](const gfx::Image&) { return kLimitBytes; }, 12000, 3000},
        {"30 MB: the first step under the limit",
         [](const gfx::Image& i) { return std::size_t(i.pixelWidth() >= 1400 ? 30'000'000 : 4'000'000); },
         12000, 1200},
        {"twitter's 5000 KB", [](const gfx::Image& i) { return std::size_t(i.pixelWidth() * 4000); }, 5000,
         1200},
        {"nothing fits: 400", [](const gfx::Image&) { return std::size_t(30'000'000); }, 12000, 400},
    };
    // A measure equal to the limit is accepted, so 3000 stays. With 30 MB from width 1400 up,
    // 1800, 1600 and 1400 fail and 1200 gets 4 MB. At 4000 bytes per pixel of width against 5000
    // KB = 5,120,000 bytes, 1400 gives 5,600,000 and fails, while 1200 gives 4,800,000 and fits.
    for (const auto& c : cases) {
        auto result = SCBShareImages::imageUnderLimit(image, c.limit, c.size);
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(std::max(result->size().width, result->size().height), c.longerSide) << c.what;
    }
    // Each step scales the previous result, keeping the aspect.
    auto steps = std::make_shared<std::vector<double>>();
    // A measure that never fits records the width of every image it is asked about: the original
    // 3000, then each rung down to 400. The width is the longer side here, so these are the rung
    // values.
    SCBShareImages::imageUnderLimit(image, 12000, [steps](const gfx::Image& i) {
        steps->push_back(i.size().width);
        return std::size_t(30'000'000);
    });
    EXPECT_EQ(*steps, (std::vector<double>{3000, 1800, 1600, 1400, 1200, 1000, 800, 600, 400}));
    // 1536 / 1024 = 1.5.
    EXPECT_FLOAT_EQ(SCBShareImages::kilobytes(1536), 1.5f);
}

TEST_F(ShareTest, PanelButtonsQualityLineAndCounters) {
    build();
    // On the phone every target's tag equals its index, with ten targets from 0 to 9.
    ASSERT_EQ(panel->shareButtons.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(panel->shareButtons[i]->tag(), i);
        EXPECT_EQ(panel->shareButtons[i]->frame().size, (gfx::Size{70, 70}));
    }
    EXPECT_EQ(panel->shareButtons[1]->frame().minX(), 90); // 10 + 70 + 10
    EXPECT_EQ(panel->optionsScrollView->frame().height(), 65);
    // Without allow_quality_change, which the fixture removed, the quality line is not created.
    EXPECT_FALSE(panel->lblQuality);
    EXPECT_FALSE(panel->qualityValue);
    testing_support::saveScreenshot(*screen->window(), "share-panel");

    // Counters: from absent, every fifth share raises the flag unless it holds another value,
    // and the count stops at 120.
    struct Case {
        std::optional<int> shared, mod;
        int sharedAfter;
        std::optional<int> modAfter;
    };
    // Absent counts start at 0, so the first share stores 1 and leaves the flag absent. 4 becomes
    // 5, a multiple of five, so the absent flag becomes 1. 14 with flag 2 becomes 15 but the flag
    // keeps 2. At 120 the count stays 120 and the flag 0 is left as it is.
    for (Case c : {Case{std::nullopt, std::nullopt, 1, std::nullopt}, Case{4, std::nullopt, 5, 1},
                   Case{9, 0, 10, 1}, Case{14, 2, 15, 2}, Case{119, 0, 120, 1}, Case{120, 0, 120, 0}}) {
        defaults.remove("numberOfTimeShared");
        defaults.remove("numberOfTimeSharedMod");
        if (c.shared) defaults.setInteger(*c.shared, "numberOfTimeShared");
        if (c.mod) defaults.setInteger(*c.mod, "numberOfTimeSharedMod");
        // Other is used because its sheet can simply be dismissed before the next case.
        share(Panel::Other);
        dismissPresented();
        EXPECT_EQ(defaults.integerForKey("numberOfTimeShared"), c.sharedAfter);
        EXPECT_EQ(defaults.has("numberOfTimeSharedMod")
                      ? std::optional<int>(int(defaults.integerForKey("numberOfTimeSharedMod")))
                      : std::nullopt,
                  c.modAfter);
    }
}

// The row of targets scrolls under a drag that begins on a target pressed a moment before the
// pointer moves, as a mouse's press usually is, and nothing is shared; a click on the target shares.
TEST_F(ShareTest, TheTargetRowScrollsUnderADragThatBeginsOnAHeldTarget) {
    build();
    // Only WhatsApp is installed, so the final click on it opens its URL.
    opener->handlers = {"whatsapp"};
    const ui::Button& whatsapp = button(Panel::Whatsapp);
    const auto centre = [&] {
        return whatsapp.convertPointTo(whatsapp.bounds().center(), screen->window().get());
    };

    // Pressed for a third of a second, then dragged 150 points to the left.
    testing_support::heldMouseDrag(*screen, centre(), {-150, 0});
    settle();
    screen->runFor(1);
    // The row has moved by most of the 150-point drag, more than 100 points.
    EXPECT_GT(panel->optionsScrollView->contentOffset().x, 100);
    EXPECT_TRUE(sharingTypes().empty()) << "the drag shared";

    testing_support::mouseClick(*screen, centre());
    settle();
    EXPECT_EQ(opener->opened, std::vector<std::string>{"whatsapp://app"});
    EXPECT_EQ(sharingTypes(), std::vector<std::string>{"Whatsapp"});
}

TEST_F(ShareTest, QualityLinePickerAndOldDeviceWarning) {
    // Quality changes are allowed only with this default, which makes the panel build its quality
    // line.
    defaults.setBool(true, "allow_quality_change");
    build();
    ASSERT_TRUE(panel->lblQuality && panel->qualityValue);
    // The line sits inside the strip under the targets, wholly inside the panel.
    for (const auto& line : {panel->lblQuality, panel->qualityValue}) {
        const gfx::Rect frame = line->frame();
        EXPECT_GT(frame.height(), 10);
        EXPECT_GE(frame.minY(), Panel::kHeight - Panel::kQualityStripHeight);
        EXPECT_LE(frame.maxY(), Panel::kHeight);
        EXPECT_NEAR(frame.midY(), Panel::kHeight - Panel::kQualityStripHeight / 2, 0.5);
    }
    // The shown value starts as the render quality the constants report.
    EXPECT_EQ(panel->qualityValue->text(), std::to_string(SCBConstants::getRenderImageQuality()));

    // The picker starts on the render quality's row: a configured quality of 1, below the rows,
    // starts on the first ("2"); a chosen 7 on "7".
    struct ConfiguredOne : SCBRemoteQualitySource {
        // Old and new devices both get a configured quality of 1, below the picker's lowest row.
        std::optional<double> getOldDeviceQuality() override { return 1; }
        std::optional<double> getNewDeviceQuality() override { return 1; }
    };
    SCBConstants::setRemoteQualitySource(std::make_shared<ConfiguredOne>());
    // The rows start at 2 and go up by one, so the row index is quality minus 2: quality 7 is row
    // 5, and 1 falls to row 0.
    const struct {
        std::optional<int> chosen;
        int row;
        const char* shown;
    } cases[] = {{std::nullopt, 0, "2"}, {7, 5, "7"}};
    ui::StringPickerSheet* sheet = nullptr;
    for (const auto& c : cases) {
        // Closes the previous round's picker; the sheet pointer kept after the loop is the second
        // picker, still presented.
        dismissPresented();
        if (c.chosen) defaults.setInteger(*c.chosen, "user_selected_quality");
        panel->changeQuality();
        screen->runFor(0.5);
        sheet = dynamic_cast<ui::StringPickerSheet*>(editor->presentedViewController());
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->selectedIndex(), c.row);
        EXPECT_EQ(sheet->rows()[size_t(sheet->selectedIndex())], c.shown);
    }
    // Row 2 is quality 4, which Done stores and the line then shows.
    sheet->wheel().selectRow(2, false);
    sheet->done();
    screen->runFor(0.5);
    EXPECT_EQ(defaults.integerForKey("user_selected_quality"), 4);
    EXPECT_EQ(panel->qualityValue->text(), "4");
    dismissPresented();

    // An old device with a quality from 6 up: the warning at every tap; Cancel stores 5 and shares
    // nothing, OK accepts and shares.
    core::SystemInfo::shared().setPhysicalMemory(std::uint64_t(1) << 30);
    // Quality 8 is set before the rounds and again after Cancel lowers it to 5, so both taps meet
    // the warning's condition.
    defaults.setInteger(8, "user_selected_quality");
    for (int round = 0; round < 2; ++round) {
        panel->shareButtonTapped(button(Panel::Save));
        ASSERT_NE(alert(), nullptr);
        EXPECT_EQ(alert()->alertTitle(), "Warning!");
        const char* choice = round == 0 ? "Cancel" : "OK";
        // Chooses the action by its title, so the order of the actions does not matter.
        for (const auto& action : alert()->actions())
            if (action->title() == choice) alert()->chooseAction(action);
        screen->runFor(0.5);
        settle();
        if (round == 0) {
            EXPECT_EQ(defaults.integerForKey("user_selected_quality"), 5);
            EXPECT_EQ(editor->exports, 0);
            defaults.setInteger(8, "user_selected_quality");
        }
    }
    // Only OK sets the accepted flag, and only the OK round rendered an export.
    EXPECT_TRUE(defaults.boolForKey("quality_disclaimer_accepted"));
    EXPECT_EQ(editor->exports, 1);
}

// The panel's sheets take the keys as the window sends them, by the rules of every alert and sheet:
// Escape answers Cancel; Return the button drawn in bold (the quality picker's Done), and nothing
// on the OTHER sheet, which draws none so; a key's auto-repeat answers nothing. On a tablet the
// OTHER sheet is a card without its Cancel button, which Escape answers still. (The OTHER sheet
// took no key at all: only a click on Cancel closed it.)
void ShareTest::expectThePanelsSheetsToAnswerKeys() {
    defaults.setBool(true, "allow_quality_change");
    build();
    enum class Sheet { Other, Quality };
    // Escape closes both sheets, Return only the picker, and Tab and Backspace neither.
    const struct {
        Sheet sheet;
        ui::Key key;
        bool closes;
    } cases[] = {
        {Sheet::Other, ui::Key::Escape, true},   {Sheet::Other, ui::Key::Return, false},
        {Sheet::Other, ui::Key::Tab, false},     {Sheet::Quality, ui::Key::Escape, true},
        {Sheet::Quality, ui::Key::Return, true}, {Sheet::Quality, ui::Key::Backspace, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sheet == Sheet::Other ? "OTHER" : "quality") + ", key " +
                     std::to_string(int(c.key)));
        // Reset to 5 each round, so a stored 7 can only come from this round's Done.
        defaults.setInteger(5, "user_selected_quality");
        if (c.sheet == Sheet::Other)
            panel->shareButtonTapped(button(Panel::Other));
        else
            panel->changeQuality();
        settle();
        screen->runFor(0.5);
        ui::ViewController* sheet = editor->presentedViewController();
        auto* picker = dynamic_cast<ui::StringPickerSheet*>(sheet);
        ASSERT_TRUE(c.sheet == Sheet::Other ? dynamic_cast<services::ShareSheet*>(sheet) != nullptr
                                            : picker != nullptr);
        // Row 5 is quality 7, the value Return should store.
        if (picker) picker->wheel().selectRow(5, false);
        if (auto* other = dynamic_cast<services::ShareSheet*>(sheet))
            EXPECT_EQ(other->isPopover(), core::SystemInfo::shared().idiom() == core::Idiom::Pad);
        // The fourth field marks the key as an auto-repeat; three such presses must leave the same
        // sheet presented.
        for (int repeat = 0; repeat < 3; ++repeat)
            screen->input().keyDown({c.key, 0, ui::KeyModifiers::None, true});
        settle();
        ASSERT_EQ(editor->presentedViewController(), sheet) << "a key's auto-repeat answers no sheet";
        // The real press reports itself handled in every case, including keys that close nothing.
        EXPECT_TRUE(screen->input().keyDown({c.key}));
        settle();
        screen->runFor(0.5);
        EXPECT_EQ(editor->presentedViewController() == nullptr, c.closes);
        // Done chose the wheel's row ("7"); Cancel and the other keys chose nothing.
        EXPECT_EQ(defaults.integerForKey("user_selected_quality"),
                  c.sheet == Sheet::Quality && c.key == ui::Key::Return ? 7 : 5);
        dismissPresented();
    }
    // No key path copies to the clipboard or sends a sharing event.
    EXPECT_TRUE(clipboard->copied.empty());
    EXPECT_TRUE(sharingTypes().empty()) << "nothing was shared";
}

TEST_F(ShareTest, EscapeAndReturnOnThePanelsSheets) {
    expectThePanelsSheetsToAnswerKeys();
}

// Runs the same fixture on the tablet screen profile.
class TabletShareTest : public ShareTest {
protected:
    TabletShareTest()
        : ShareTest(host::ScreenProfile::tablet()) {}
};

TEST_F(TabletShareTest, EscapeAndReturnOnThePanelsSheets) {
    expectThePanelsSheetsToAnswerKeys();
}

TEST_F(TabletShareTest, NoWhatsappButtonAndOtherKeepsItsTag) {
    build();
    // The tablet panel has nine targets, yet the last still carries tag 9, so tags are not
    // renumbered when WhatsApp is left out.
    ASSERT_EQ(panel->shareButtons.size(), 9u);
    EXPECT_EQ(panel->shareButtons.back()->tag(), 9);
    for (const auto& b : panel->shareButtons)
        EXPECT_NE(b->tag(), Panel::Whatsapp);
}

TEST_F(ShareTest, SaveWritesOneEncodingToTheAlbumAndTheDocuments) {
    build();
    share(Panel::Save);
    EXPECT_EQ(hudStatus(), "Saved");
    EXPECT_EQ(sharingTypes(), std::vector<std::string>{"Gallery"});
    ASSERT_EQ(library->saved.size(), 1u);
    std::string kept = testing_support::readFile(Panel::savedImagePath());
    // The documents copy and the album's file must be byte-identical, which shows that one
    // encoding feeds both.
    EXPECT_EQ(kept, std::string(library->saved[0].begin(), library->saved[0].end()));
    // Finds the PNG pHYs chunk by its type name; the four bytes after the name are the big-endian
    // pixels per unit along X.
    auto phys = kept.find("pHYs");
    ASSERT_NE(phys, std::string::npos);
    auto* p = reinterpret_cast<const unsigned char*>(kept.data() + phys + 4);
    // 11811 pixels per metre is 300 / 0.0254 = 11811.02 truncated, that is, 300 dpi.
    EXPECT_EQ((p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3], 11811);

    // An album that cannot be written: its error, no event.
    sink->lines->clear();
    // Now the album refuses the write, the indicator shows the platform error after a fixed
    // prefix, and no sharing event is sent.
    library->fails = true;
    editor->finalImage = picture(30, 30); // a new render: encoded again
    share(Panel::Save);
    EXPECT_EQ(hudStatus(), "Error creating or adding to album: disk full");
    EXPECT_TRUE(sharingTypes().empty());
}

// Save without access to the Pictures folder: the base screen's alert, once. The question asked
// after it answers at once, and does not try to present the alert a second time.
TEST_F(ShareTest, SaveWithoutAccessShowsItsAlertOnce) {
    build();
    using Status = services::PhotoAuthorizationStatus;
    const std::pair<Status, const char*> cases[] = {{Status::Restricted, "GALLERY ACCESS RESTRICTED"},
                                                    {Status::Denied, "GALLERY ACCESS DENIED"}};
    for (const auto& [status, title] : cases) {
        // The fake library reports this authorization status to the panel.
        library->status = status;
        // Standard error is captured to catch a second, refused presentation of the alert, which
        // would log Cannot present.
        testing::internal::CaptureStderr();
        share(Panel::Save);
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_NE(alert(), nullptr) << title;
        EXPECT_EQ(alert()->alertTitle(), title);
        EXPECT_EQ(log.find("Cannot present"), std::string::npos) << log;
        // A refused save leaves no progress indicator up.
        EXPECT_EQ(hudStatus(), "");
        dismissPresented();
    }
    EXPECT_TRUE(library->saved.empty());
    EXPECT_TRUE(sharingTypes().empty());
}

TEST_F(ShareTest, EveryTargetRefusesAMissingImage) {
    build();
    // Every export now hands over a null image.
    editor->finalImage = nullptr;
    // Handlers and the kit are all present, so each refusal comes from the missing image, not from
    // an absent application.
    opener->handlers = {"instagram", "whatsapp", "twitter", "clipvista"};
    kit->share = true;
    for (int tag = 0; tag < 10; ++tag) {
        share(tag);
        // The message ends with the configured support address.
        EXPECT_EQ(hudStatus(), "Image can't be saved, please report this error to help@scriblo.example")
            << tag;
        EXPECT_EQ(alert(), nullptr) << tag;
        dismissPresented();
    }
    EXPECT_TRUE(opener->opened.empty());
    EXPECT_TRUE(clipboard->copied.empty());
    EXPECT_TRUE(library->saved.empty());
    EXPECT_FALSE(mail->message);
    EXPECT_EQ(kit->dialogs, 0);
    // Not one analytics record was written, not only no sharing type.
    EXPECT_TRUE(sink->lines->empty());
}

TEST_F(ShareTest, TargetsWithoutTheirApplication) {
    build();
    library->status = services::PhotoAuthorizationStatus::NotDetermined; // the silent save skips
    mail->canSend = false;
    net::Reachability::shared().setStatusProvider([] { return net::NotReachable; });
    struct Case {
        int tag;
        std::optional<std::string> title, message, hud;
        std::vector<std::string> buttons;
    };
    // Instagram and Facebook offer Cancel and OK, while WhatsApp and Message offer only OK; Mail
    // and offline Twitter answer in the progress indicator instead of an alert.
    std::vector<Case> cases{
        {Panel::Instagram,
         "Instagram not installed",
         "You don't have Instagram on your device, download it from the App Store",
         std::nullopt,
         {"Cancel", "OK"}},
        {Panel::Facebook,
         "Facebook not installed",
         "You don't have the Facebook app on your device, download it from the App Store",
         std::nullopt,
         {"Cancel", "OK"}},
        {Panel::Whatsapp,
         "Whatsapp not installed",
         "You don't have Whatsapp installed on your device, download it from the App Store",
         std::nullopt,
         {"OK"}},
        {Panel::Mail, std::nullopt, std::nullopt, "Please setup an email account in Settings", {}},
        {Panel::Message,
         "Sorry",
         "You can't send a message right now, make sure you have set-up SMS / iMessage properly",
         std::nullopt,
         {"OK"}},
        {Panel::Twitter, std::nullopt, std::nullopt, "Internet Connection Required", {}},
    };
    for (const auto& c : cases) {
        share(c.tag);
        if (c.title) {
            ASSERT_NE(alert(), nullptr) << c.tag;
            EXPECT_EQ(alert()->alertTitle(), c.title);
            EXPECT_EQ(alert()->message(), c.message);
            EXPECT_EQ(testing_support::alertActionTitles(alert()), c.buttons);
        } else {
            EXPECT_EQ(hudStatus(), *c.hud);
        }
        dismissPresented();
    }
    // Online without a twitter handler: the tweet sheet is not there.
    net::Reachability::shared().setStatusProvider([] { return net::ReachableViaWiFi; });
    // Online now but without a twitter handler, Twitter answers with an alert instead of the
    // connection message.
    share(Panel::Twitter);
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->message(),
              "You can't send a tweet right now, make sure you have at least one Twitter account setup");
    dismissPresented();
    // None of these refusals sent an event, opened a URL or saved to the album.
    EXPECT_TRUE(sink->lines->empty());
    EXPECT_TRUE(opener->opened.empty());
    EXPECT_TRUE(library->saved.empty());
}

TEST_F(ShareTest, HandOffsSendTheirEventsAndSaveSilently) {
    build();
    opener->handlers = {"instagram", "whatsapp", "twitter", "clipvista"};
    share(Panel::Instagram);
    // The Instagram hand-off also put the image on the clipboard, as the next check relies on.
    EXPECT_EQ(opener->opened, std::vector<std::string>{"instagram://app"});
    // The clipboard, the silent album save and the documents' copy share one encoding.
    ASSERT_FALSE(clipboard->copied.empty());
    // albumFile locks the library because the silent save runs on a worker.
    EXPECT_EQ(albumFile(0), clipboard->copied);
    EXPECT_EQ(testing_support::readFile(Panel::savedImagePath()),
              std::string(clipboard->copied.begin(), clipboard->copied.end()));

    share(Panel::Whatsapp);
    share(Panel::Clipvista);
    share(Panel::Twitter);
    EXPECT_EQ(hudStatus(), "Post Successful");
    EXPECT_EQ(opener->opened, (std::vector<std::string>{"instagram://app", "whatsapp://app",
                                                        "clipvista://scriblo", "twitter://post"}));
    EXPECT_EQ(sharingTypes(), (std::vector<std::string>{"Instagram", "Whatsapp", "Clipvista", "Twitter"}));
    // Four hand-offs made four silent album saves.
    EXPECT_EQ(library->saved.size(), 4u);
    // The silent save keeps a failure to the log: Facebook's dialog ends the progress indicator,
    // and the album's answer, which comes after it, shows nothing.
    library->fails = true;
    // With the album failing, the failure must not surface: the Facebook dialog has already ended
    // the progress indicator by the time the album answers.
    kit->share = true;
    share(Panel::Facebook);
    EXPECT_EQ(kit->dialogs, 1);
    EXPECT_EQ(hudStatus(), "");
    library->fails = false;

    // Mail: a hand-off counts as sent; a cancelled one sends nothing.
    share(Panel::Mail);
    ASSERT_TRUE(mail->message);
    EXPECT_EQ(mail->message->subject, "Check this out! - I've created with Scriblo");
    EXPECT_EQ(mail->message->attachment->fileName, "scriblo.png");
    EXPECT_EQ(mail->message->attachment->mimeType, "image/png");
    // The attachment is the same PNG the last hand-off put on the clipboard, since the render did
    // not change.
    EXPECT_EQ(mail->message->attachment->data, clipboard->copied);
    mail->answer = services::ComposeResult::Cancelled;
    share(Panel::Mail);
    EXPECT_EQ(sharingTypes().back(), "Mail");
    // The six types are the four hand-offs, Facebook and the first Mail; the cancelled Mail added
    // none.
    EXPECT_EQ(sharingTypes().size(), 6u);

    // Messenger: its own events at once, and Other's when the sheet completes.
    share(Panel::Messenger);
    auto* sheet = dynamic_cast<services::ShareSheet*>(editor->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    // Messenger's type is logged at once, before the sheet completes.
    EXPECT_EQ(sharingTypes().back(), "Facebook Messenger");
    screen->runFor(0.5);
    // Completing the sheet with copy-to-pasteboard adds Other's type, making eight.
    sheet->performActivity(services::kActivityTypeCopyToPasteboard);
    settle();
    screen->runFor(0.5);
    EXPECT_EQ(sharingTypes().back(), "Other");
    EXPECT_EQ(sharingTypes().size(), 8u);
    dismissPresented();
}

// A hand-off whose program cannot start says so in the window: in the panel's own words where it
// has some (WhatsApp), else in a plain sentence.
TEST_F(ShareTest, HandOffsThatCannotStartSaySo) {
    build();
    opener->handlers = {"instagram", "whatsapp", "twitter", "clipvista"};
    // Handlers exist, so canOpenURL passes, but every openURL fails as if the program could not
    // start.
    opener->programsFail = true;
    mail->answer = services::ComposeResult::Failed;
    // The mail fake answers Failed with this error, whose text the panel shows unchanged.
    mail->error = core::platformError(43, "The mail program could not be started");
    const struct {
        int tag;
        const char* said;
    } cases[] = {
        {Panel::Instagram, "The link could not be opened"},
        {Panel::Whatsapp, "Whatsapp not installed"},
        {Panel::Clipvista, "The link could not be opened"},
        {Panel::Twitter, "The link could not be opened"},
        {Panel::Mail, "The mail program could not be started"},
    };
    for (const auto& c : cases) {
        share(c.tag);
        EXPECT_EQ(hudStatus(), c.said) << c.tag;
        // Dismissed so that the next case's status cannot be the previous one left on screen.
        ui::ProgressHUD::dismiss();
        dismissPresented();
    }
    // The share sheet's viewer (no viewer here).
    share(Panel::Other);
    auto* sheet = dynamic_cast<services::ShareSheet*>(editor->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    screen->runFor(0.5);
    // The fake opener cannot open files, so the viewer activity fails; the sheet closes and the
    // panel says so.
    sheet->performActivity(services::kActivityTypeOpenInViewer);
    settle();
    screen->runFor(0.5);
    EXPECT_EQ(editor->presentedViewController(), nullptr);
    EXPECT_EQ(hudStatus(), "No picture viewer could open the picture");
    EXPECT_TRUE(opener->opened.empty());
    // Only Instagram and Clipvista logged their type despite failing to open; WhatsApp, Twitter
    // and Mail logged nothing.
    EXPECT_EQ(sharingTypes(), (std::vector<std::string>{"Instagram", "Clipvista"}));
}

TEST_F(ShareTest, SocialKitRoads) {
    build();
    // Facebook with a kit: the picture decoded from the one PNG; events whatever the outcome.
    kit->share = true;
    share(Panel::Facebook);
    EXPECT_EQ(kit->dialogs, 1);
    ASSERT_TRUE(kit->shared);
    // The kit was handed a decoded picture 64 pixels wide, the width of the fixture's render.
    EXPECT_EQ(kit->shared->pixelWidth(), 64);

    // Tweet kit without a session: log-in at once; no user and no error gives its alert.
    kit->tweetKit = true;
    // With no session users the panel logs in without asking; the fake log-in returns neither a
    // user nor an error.
    share(Panel::Twitter);
    EXPECT_EQ(kit->logIns, 1);
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->message(), "You must login with an account to share via Twitter");
    dismissPresented();
    // With a session: Continue posts.
    kit->sessionUsers = true;
    share(Panel::Twitter);
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(testing_support::alertActionTitles(alert()),
              (std::vector<std::string>{"Continue", "Login with different account", "Cancel"}));
    // Continue is the first action.
    alert()->chooseAction(alert()->actions()[0]);
    screen->runFor(0.5);
    EXPECT_EQ(kit->composers, 1);
    EXPECT_EQ(hudStatus(), "Post Successful");
    // The failed log-in sent no event, so only Facebook and the posted tweet appear.
    EXPECT_EQ(sharingTypes(), (std::vector<std::string>{"Facebook", "Twitter"}));
}

} // namespace
