/*
 * Screen tests for the picture picker and the share sheet, presented in a real window and driven
 * by synthesized touches under a manual clock. The fixture points the home variable at a temporary
 * folder and installs a folder-backed photo library as the shared one. Its destructor resets the
 * shared clipboard, opener, library, device idiom and timers, so that no test leaks into the next.
 * settle alternates waiting on workers, running the main loop, stepping the clock and laying out,
 * which lets decoding and animations finish before assertions. Fake clipboard and opener classes
 * record what the share activities hand them, while one test runs a scripted launcher program
 * instead.
 */
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/ImageEncoder.h"
#include "platform/services/ClipboardImage.h"
#include "platform/services/FolderPhotoLibrary.h"
#include "platform/services/PicturePicker.h"
#include "platform/services/ShareSheet.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/TouchSynthesizer.h"
#include "platform/ui/collection/CollectionView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/screens/Window.h"
#include "tests/platform/services/FakePrograms.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ScreenSupport.h"
#include "tests/support/StreamedPng.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using namespace services;

// Creates missing parent folders, so fixtures can be written straight into album subfolders such
// as Holidays.
void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Keeps the PNG bytes in memory; setting available to false makes setPNG fail with a platform
// error, which the share sheet must report as a failed activity.
class FakeClipboard final : public ClipboardImage {
public:
    bool isAvailable() override { return available; }
    core::Result<void> setPNG(const std::vector<uint8_t>& bytes) override {
        if (!available) return core::platformError(1, "no clipboard");
        png_ = bytes;
        return {};
    }
    core::Result<std::vector<uint8_t>> png() override { return png_; }
    bool available = true;
    std::vector<uint8_t> png_;
};

// Records each file it is asked to open, and whether the file existed at that moment, so the test
// can see the file was written before opening and removed later; URLs are refused.
class FakeOpener final : public UrlOpener {
public:
    bool canOpenURL(std::string_view) override { return false; }
    bool openURL(std::string_view, OpenOrigin) override { return false; }
    bool openFile(const fs::path& file) override {
        opened.push_back(file);
        // Checked at call time, because the sheet deletes the file afterwards.
        existedWhenOpened = fs::exists(file);
        return true;
    }
    std::vector<fs::path> opened;
    bool existedWhenOpened = false;
};

class ServiceScreensTest : public testing::Test {
protected:
    core::ManualClockScope clock;
    testing_support::TempDir temp;
    // Members are built in declaration order, so the temporary folder and the home variable exist
    // before the library and window that follow.
    testing_support::ScopedEnv home{"SCRIBLO_HOME", (temp.path() / "home").string()};
    core::UserDefaults defaults{temp.path() / "defaults.plist"};
    std::shared_ptr<FolderPhotoLibrary> library;
    ui::WindowPtr window = ui::Window::create({0, 0, 375, 812});
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    // The router is made from the window and the synthesizer from the router, so these three must
    // stay in this order.
    std::shared_ptr<ui::TouchRouter> router = ui::TouchRouter::create(window);
    ui::TouchSynthesizer fingers{router};

    ServiceScreensTest() {
        fs::create_directories(pictures());
        library = std::make_shared<FolderPhotoLibrary>(pictures(), defaults);
        // Installed as the shared library so that screens looking it up find this one; the
        // destructor clears it again.
        PhotoLibrary::setShared(library);
        // Phone-like insets, 44 at the top and 34 at the bottom, for the 375 by 812 window.
        window->setWindowSafeAreaInsets({44, 0, 34, 0});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        root->view()->setBackgroundColor(gfx::Color::fromBytes(40, 90, 160));
    }
    ~ServiceScreensTest() override {
        // Presented screens go first, then the shared state and pending timers, so nothing carries
        // over into the next test.
        window->setRootViewController(nullptr);
        core::SystemInfo::shared().setIdiom(std::nullopt);
        core::RunLoop::main().cancelAllTimers();
        PhotoLibrary::setShared(nullptr);
        ClipboardImage::setShared(nullptr);
        UrlOpener::setShared(nullptr);
    }
    fs::path pictures() const { return temp.path() / "Pictures"; }

    // Lets animations end and thumbnails arrive.
    void settle() {
        // Three passes, because work can chain: a worker job posts to the main loop, which may
        // start an animation or another worker job that needs the next pass.
        for (int i = 0; i < 3; ++i) {
            core::WorkerPool::shared().waitIdle();
            core::RunLoop::main().runUntilIdle();
            // One-second steps let animations that run on the manual clock reach their end.
            clock.advance(1);
            window->layoutIfNeeded();
        }
    }
    gfx::Rect frameOfButton(const std::string& title) {
        // Depth-first walk of the view tree from the window; the first visible button with that
        // title wins, and an empty rect means none was found.
        std::vector<ui::View*> stack{window.get()};
        while (!stack.empty()) {
            ui::View* v = stack.back();
            stack.pop_back();
            if (auto* b = dynamic_cast<ui::Button*>(v); b && b->currentTitle() == title && !b->isHidden())
                return b->convertRectTo(b->bounds(), window.get());
            for (auto& s : v->subviews())
                stack.push_back(s.get());
        }
        return {};
    }
    void tapButton(const std::string& title) {
        gfx::Rect frame = frameOfButton(title);
        // An ASSERT inside a helper returns only from the helper, so the test goes on after this
        // failure, but without the tap.
        ASSERT_FALSE(frame.isEmpty()) << title;
        fingers.tap(frame.center());
        settle();
    }
    // Writes a screenshot when SCRIBLO_SCREENSHOTS names a folder (to look at by eye).
    void screenshot(const std::string& name) { testing_support::saveScreenshot(*window, name); }
};

TEST_F(ServiceScreensTest, PickerBrowsesAlbumsAndHandsBackThePicture) {
    const uint32_t colours[] = {0xffe04040, 0xff40a040, 0xff4060e0, 0xffe0a020, 0xff8040c0};
    for (int i = 0; i < 5; ++i)
        writeBytes(pictures() / ("p" + std::to_string(i) + ".png"),
                   *gfx::encodePNG(*picture_fixtures::plainImage(90, 60, colours[i])));
    // The root holds five PNGs, Holidays holds one JPEG, and Empty holds nothing, which keeps it
    // out of the album list.
    writeBytes(pictures() / "Holidays" / "beach.jpg", picture_fixtures::jpeg(120, 80));
    fs::create_directories(pictures() / "Empty");

    auto picker = PicturePicker::create(*library);
    std::vector<std::optional<PickedPicture>> results;
    picker->completion = [&](std::optional<PickedPicture> picked) { results.push_back(picked); };
    ASSERT_TRUE(root->presentViewController(picker, true));
    settle();
    // The whole library first, then albums with pictures.
    ASSERT_EQ(picker->albums().size(), 2u);
    EXPECT_EQ(picker->albums()[0].title, "All Pictures");
    EXPECT_EQ(picker->albums()[1].title, "Holidays");
    screenshot("picker-albums");

    picker->showAlbum(0);
    settle();
    // Six pictures: the whole library counts the five top-level PNGs plus the JPEG in Holidays.
    ASSERT_EQ(picker->pictures()->count(), 6u);
    screenshot("picker-all-pictures");
    // Four to a row; the short second row stays under the first two columns.
    {
        // Assumes the picture grid is the second subview of the picker's view.
        auto* grid = dynamic_cast<ui::CollectionView*>(picker->view()->subviews()[1].get());
        ASSERT_TRUE(grid);
        auto frame = [&](int item) {
            auto cell = grid->cellForItemAtIndexPath({0, item});
            return cell ? cell->frame() : gfx::Rect{};
        };
        // Items 0 to 3 share the first row; item 4 starts the second row in column 0 and item 5
        // follows in column 1.
        EXPECT_EQ(frame(3).y(), frame(0).y());
        EXPECT_GT(frame(4).y(), frame(0).y());
        EXPECT_EQ(frame(4).x(), frame(0).x());
        EXPECT_EQ(frame(5).x(), frame(1).x());
        EXPECT_EQ(frame(5).y(), frame(4).y());
    }

    tapButton("Albums");
    // The Albums button goes back to the album list, so no album is shown.
    EXPECT_FALSE(picker->shownAlbum().has_value());
    picker->showAlbum(1);
    settle();
    ASSERT_EQ(picker->pictures()->count(), 1u);
    // Tapping the first cell picks it.
    auto* collection = dynamic_cast<ui::CollectionView*>(picker->view()->subviews()[1].get());
    ASSERT_TRUE(collection);
    auto cell = collection->cellForItemAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    fingers.tap(cell->convertRectTo(cell->bounds(), window.get()).center());
    settle();
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].has_value());
    // Identifiers are paths relative to the pictures folder.
    EXPECT_EQ(results[0]->asset.localIdentifier, "Holidays/beach.jpg");
    EXPECT_EQ(results[0]->image->pixelWidth(), 120);
    // Picking a picture also dismisses the picker.
    EXPECT_FALSE(root->presentedViewController());

    // Cancel hands back nothing.
    auto second = PicturePicker::create(*library);
    second->completion = [&](std::optional<PickedPicture> picked) { results.push_back(picked); };
    ASSERT_TRUE(root->presentViewController(second, true));
    settle();
    tapButton("Cancel");
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[1].has_value());
}

// A tapped picture is read and decoded on the workers with the progress indicator showing; a large
// one comes back scaled to the size asked for, and one swapped for a pipe since it was listed
// leaves the picker open, with a log line, instead of freezing the window.
TEST_F(ServiceScreensTest, PickerReadsTheTappedPictureOnTheWorkers) {
    // At 7000 by 7000 a full-size decode is heavy; with maximumPixelSize 1600 the square picture
    // comes back at 1600 by 1600.
    const std::vector<uint8_t> large = testing_support::streamedPng(7000, 7000);
    writeBytes(pictures() / "large.png", large);
    // Starts as a real PNG so that it is listed; the pipe replaces it only after the listing.
    writeBytes(pictures() / "swapped.png", picture_fixtures::png(20, 20));
    auto picker = PicturePicker::create(*library);
    picker->maximumPixelSize = 1600;
    std::vector<std::optional<PickedPicture>> results;
    picker->completion = [&](std::optional<PickedPicture> picked) { results.push_back(picked); };
    ASSERT_TRUE(root->presentViewController(picker, true));
    settle();
    picker->showAlbum(0);
    settle();
    ASSERT_EQ(picker->pictures()->count(), 2u);
    auto indexOf = [&](const std::string& id) {
        for (size_t i = 0; i < picker->pictures()->count(); ++i)
            if (picker->pictures()->objectAtIndex(i).localIdentifier == id) return i;
        // 99 marks a name not found, since only two pictures are listed.
        return size_t(99);
    };
    const fs::path fifo = pictures().parent_path() / "fifo";
    // The FIFO is made outside the folder and renamed over the listed file, so the picker's path
    // now names a pipe, whose open for reading waits for a writer that never comes.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::rename(fifo, pictures() / "swapped.png");

    // pick returns at once with the progress indicator up, while the read runs on the workers.
    picker->pick(indexOf("swapped.png"));
    EXPECT_TRUE(ui::ProgressHUD::isVisible());
    settle();
    EXPECT_TRUE(results.empty());
    // The failure is said, and the picker stays for another choice.
    EXPECT_TRUE(ui::ProgressHUD::isVisible());
    EXPECT_NE(ui::ProgressHUD::shared()->statusLabel()->text().find("pipe"), std::string::npos);
    EXPECT_EQ(root->presentedViewController(), picker.get());

    picker->pick(indexOf("large.png"));
    EXPECT_TRUE(ui::ProgressHUD::isVisible());
    EXPECT_TRUE(results.empty()); // nothing decoded on the main thread
    // The clock moves half a second before the screenshot, and the decode is still unfinished
    // because the workers have not been waited on.
    clock.advance(0.5);
    screenshot("picker-opening-a-picture");
    settle();
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].has_value());
    // 7000 by 7000 scaled to fit 1600 keeps the square shape.
    EXPECT_EQ(results[0]->image->pixelWidth(), 1600);
    EXPECT_EQ(results[0]->image->pixelHeight(), 1600);
    EXPECT_FALSE(ui::ProgressHUD::isVisible());
}

TEST_F(ServiceScreensTest, ShareSheetPerformsTheChosenActivity) {
    auto clipboard = std::make_shared<FakeClipboard>();
    ClipboardImage::setShared(clipboard);
    auto opener = std::make_shared<FakeOpener>();
    UrlOpener::setShared(opener);
    // An export at twice the points' resolution: written at 144 pixels to the inch.
    auto image = picture_fixtures::plainImage(600, 400, 0xffd04060)->withScale(2);

    struct Outcome {
        std::optional<std::string> type;
        bool completed;
        bool failed;
    };
    std::vector<Outcome> outcomes;
    // Each call builds a new sheet with the given excluded types; its handler appends to outcomes,
    // so outcomes.back() is the latest sheet's report.
    auto present = [&](std::vector<std::string> excluded = {}) {
        auto sheet = std::make_shared<ShareSheet>("", image);
        sheet->excludedActivityTypes = std::move(excluded);
        sheet->completionWithItemsHandler = [&](std::optional<std::string> type, bool completed,
                                                std::optional<core::Error> error) {
            outcomes.push_back({type, completed, error.has_value()});
        };
        EXPECT_TRUE(root->presentViewController(sheet, true));
        settle();
        return sheet;
    };

    auto sheet = present({kActivityTypePostToVimeo});
    // With one type excluded, three activities remain.
    EXPECT_EQ(sheet->activities().size(), 3u);
    screenshot("share-sheet-phone");
    tapButton("Save to Pictures");
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].type, std::string(kActivityTypeSaveToCameraRoll));
    EXPECT_TRUE(outcomes[0].completed);
    auto saved = library->fetchAssets({"Scriblo", true});
    ASSERT_EQ(saved->count(), 1u);
    const std::string file = testing_support::readFile(saved->objectAtIndex(0).path);
    const size_t phys = file.find("pHYs");
    ASSERT_NE(phys, std::string::npos);
    // The four bytes after the chunk type are the horizontal pixels per unit, big-endian; 144 /
    // 0.0254 is 5669.29 pixels per metre, stored as 5669.
    const auto* ppm = reinterpret_cast<const unsigned char*>(file.data() + phys + 4);
    EXPECT_EQ((ppm[0] << 24) | (ppm[1] << 16) | (ppm[2] << 8) | ppm[3], 5669); // 144 / 0.0254

    present();
    tapButton("Copy Picture");
    EXPECT_TRUE(outcomes.back().completed);
    // The copied bytes equal a fresh encode of the same image at 144 dots per inch.
    EXPECT_EQ(clipboard->png_, *gfx::encodePNG(*image, {.dotsPerInch = 144}));

    // Without a clipboard the activity reports not completed, with the reason.
    clipboard->available = false;
    present();
    tapButton("Copy Picture");
    EXPECT_FALSE(outcomes.back().completed);
    EXPECT_TRUE(outcomes.back().failed);

    // The viewer gets a private file that is gone once it had time to read it.
    present();
    tapButton("Open in Picture Viewer");
    EXPECT_TRUE(outcomes.back().completed);
    ASSERT_EQ(opener->opened.size(), 1u);
    EXPECT_TRUE(opener->existedWhenOpened);
    // 61 seconds pass and the main loop runs its due timers, after which the file handed to the
    // viewer is gone.
    clock.advance(61);
    core::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(fs::exists(opener->opened[0]));

    present({kActivityTypeOpenInViewer});
    // Excluding the viewer type leaves no button for it.
    EXPECT_TRUE(frameOfButton("Open in Picture Viewer").isEmpty());
    tapButton("Cancel");
    EXPECT_FALSE(outcomes.back().type.has_value());
    EXPECT_FALSE(outcomes.back().completed);
    // Cancel reports no activity type, not completed, and dismisses the sheet.
    EXPECT_FALSE(root->presentedViewController());
}

// The viewer is another program, and the launcher may wait for it: it runs off the main thread.
// While it runs the window keeps turning and the sheet's Cancel answers; a launcher still running
// after its moment to fail has opened the picture; one that fails says why.
TEST_F(ServiceScreensTest, ShareSheetHandsThePictureToTheViewerOffTheMainThread) {
    testing_support::FakePrograms fakes;
    // A marker file the fake launcher writes only after it passes the gate, so its absence means
    // the launcher is still running.
    const fs::path ended = fakes.log().string() + ".ended";
    // The fake launcher logs its arguments, exits at once with XDG_OPEN_STATUS when that is set,
    // and otherwise waits at the gate before writing the marker.
    fakes.add("xdg-open", fakes.logArguments() +
                              "[ -n \"$XDG_OPEN_STATUS\" ] && exit \"$XDG_OPEN_STATUS\"\n" +
                              fakes.waitForGate() + "echo >> '" + ended.string() + "'\n");
    // The desktop opener runs the launcher program, which here is the fake one.
    UrlOpener::setShared(std::make_shared<DesktopUrlOpener>());
    auto image = picture_fixtures::plainImage(300, 200, 0xff2080c0);
    struct Outcome {
        std::optional<std::string> type;
        bool completed;
        std::optional<core::Error> error;
    };
    std::vector<Outcome> outcomes;
    auto present = [&] {
        auto sheet = std::make_shared<ShareSheet>("", image);
        sheet->completionWithItemsHandler = [&](std::optional<std::string> type, bool completed,
                                                std::optional<core::Error> error) {
            outcomes.push_back({type, completed, error});
        };
        EXPECT_TRUE(root->presentViewController(sheet, true));
        settle();
    };
    // Taps without waiting for the background queue, which the launcher may hold.
    auto tapOnly = [&](const std::string& title) {
        gfx::Rect frame = frameOfButton(title);
        ASSERT_FALSE(frame.isEmpty()) << title;
        fingers.tap(frame.center());
    };
    // The main loop turns (and the clock moves the sheet's animations) until the condition holds.
    auto turnUntil = [&](const std::function<bool()>& condition) {
        return testing_support::runMainUntil([&] {
            clock.advance(0.05);
            return condition();
        });
    };

    present();
    tapOnly("Open in Picture Viewer");
    // The log appears once the launcher process has started.
    ASSERT_TRUE(turnUntil([&] { return fs::exists(fakes.log()); })) << "the launcher started";
    // Five round trips through the main queue show the main thread is not held by the waiting
    // launcher.
    for (int turn = 0; turn < 5; ++turn) {
        bool ran = false;
        core::dispatchMain([&] { ran = true; });
        ASSERT_TRUE(turnUntil([&] { return ran; }));
    }
    screenshot("share-sheet-opening-the-viewer");
    EXPECT_TRUE(outcomes.empty());
    EXPECT_TRUE(root->presentedViewController());
    tapOnly("Cancel");
    ASSERT_TRUE(turnUntil([&] { return !outcomes.empty() && !root->presentedViewController(); }));
    EXPECT_FALSE(outcomes[0].type.has_value());
    EXPECT_FALSE(fs::exists(ended)) << "the launcher still runs: cancelling waited for nothing";
    // Releasing the gate lets the first launcher end; its cancelled sheet must not report a second
    // time.
    fakes.openGate();
    settle();
    EXPECT_EQ(outcomes.size(), 1u) << "the cancelled sheet reports once";

    // A launcher that keeps running (it waits for the viewer it started) has opened the picture.
    fakes.closeGate();
    fs::remove(ended);
    present();
    tapOnly("Open in Picture Viewer");
    // The report arrives while the launcher still waits at the closed gate, so the sheet counts a
    // launcher still running as success.
    ASSERT_TRUE(turnUntil([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes[1].type, std::string(kActivityTypeOpenInViewer));
    EXPECT_TRUE(outcomes[1].completed);
    EXPECT_FALSE(outcomes[1].error);
    EXPECT_FALSE(fs::exists(ended));
    // Lets the second launcher end before the failing case.
    fakes.openGate();

    // One that fails: not completed, and why.
    testing_support::ScopedEnv failing("XDG_OPEN_STATUS", "4");
    present();
    tapOnly("Open in Picture Viewer");
    ASSERT_TRUE(turnUntil([&] { return outcomes.size() == 3; }));
    EXPECT_FALSE(outcomes[2].completed);
    ASSERT_TRUE(outcomes[2].error);
    EXPECT_EQ(outcomes[2].error->description, "No picture viewer could open the picture");
}

TEST_F(ServiceScreensTest, ShareSheetIsAPopoverOnATablet) {
    // The tablet idiom and a 1024 by 768 window without insets make the sheet appear as a popover.
    core::SystemInfo::shared().setIdiom(core::Idiom::Pad);
    window->setFrame({0, 0, 1024, 768});
    window->setWindowSafeAreaInsets({});
    settle();
    auto source = ui::View::create();
    source->setFrame({600, 500, 300, 80});
    source->setBackgroundColor(gfx::Color::white());
    root->view()->addSubview(source);
    auto sheet = std::make_shared<ShareSheet>("", picture_fixtures::plainImage(300, 300, 0xff30a0a0));
    sheet->popoverSourceView = source;
    // In the source view's coordinates, a one-point rect at the middle of its bottom edge (the
    // source is 300 by 80).
    sheet->popoverSourceRect = gfx::Rect{150, 80, 1, 1};
    ASSERT_TRUE(root->presentViewController(sheet, true));
    settle();
    EXPECT_TRUE(sheet->isPopover());
    gfx::Rect frame = sheet->view()->convertRectTo(sheet->view()->bounds(), window.get());
    EXPECT_DOUBLE_EQ(frame.width(), ShareSheet::kPopoverWidth);
    // The popover must end above the window's bottom edge.
    EXPECT_LT(frame.maxY(), 768);
    // A popover shows no Cancel button, so the test calls cancel() directly.
    EXPECT_TRUE(frameOfButton("Cancel").isEmpty());
    screenshot("share-sheet-tablet");
    bool reported = false;
    sheet->completionWithItemsHandler = [&](std::optional<std::string> type, bool,
                                            std::optional<core::Error>) { reported = !type.has_value(); };
    sheet->cancel();
    settle();
    EXPECT_TRUE(reported);
}

} // namespace
