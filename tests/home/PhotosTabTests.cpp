// MY PHOTOS on a photo library held in memory (access states, the grid's contents, its changes, the
// cloud road) and on a Pictures folder on disk (one question for two requests, a turned JPEG, a
// damaged file).

#include "foundation/SCBButton.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBLabel.h"
#include "home/SCBBackgroundSelectViewController.h"
#include "home/SCBCropViewController.h"
#include "home/SCBHomeCells.h"
#include "model/SCBProject.h"
#include "model/SCBSharedObject.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/Image.h"
#include "platform/host/OffscreenHost.h"
#include "platform/services/FolderPhotoLibrary.h"
#include "platform/services/PicturePicker.h"
#include "platform/ui/alerts/AlertAction.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/collection/CollectionView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/screens/Window.h"
#include "tests/home/FakePhotoLibrary.h"
#include "tests/home/HomeTestSupport.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ScreenSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using Home = SCBBackgroundSelectViewController;
using Status = services::PhotoAuthorizationStatus;
using home_testing::FakePhotoLibrary;
using services::PhotoAsset;

constexpr const char* kEmptyTitle = "No photos in your camera roll.\nTap here to browse all your albums";

// A home screen that counts how often it is about to appear.
class CountingHome : public Home {
public:
    explicit CountingHome(std::int32_t mode = 1)
        : Home(mode, 2, nullptr) {}
    int appearances = 0;
    void viewWillAppear(bool animated) override {
        ++appearances;
        Home::viewWillAppear(animated);
    }
};

class PhotosTabTest : public ::testing::Test {
protected:
    testing_support::TempDir folder;
    testing_support::ScopedEnv env{"SCRIBLO_HOME", folder.path().string()};
    core::ManualClockScope clock;
    std::shared_ptr<FakePhotoLibrary> library = std::make_shared<FakePhotoLibrary>();
    std::unique_ptr<host::OffscreenHost> screen;
    std::shared_ptr<CountingHome> home;

    PhotosTabTest() { services::PhotoLibrary::setShared(library); }
    void SetUp() override { registerModelArchiveClasses(); }
    ~PhotosTabTest() override {
        ui::ProgressHUD::dismiss();
        if (screen) screen->window()->setRootViewController(nullptr);
        core::RunLoop::main().cancelAllTimers();
        services::PhotoLibrary::setShared(nullptr);
    }

    // The home screen (or, in mode 2, the editor's picker) opened on MY PHOTOS.
    void start(std::int32_t mode = 1) {
        home_testing::replaceScreen(screen, host::ScreenProfile::phone());
        home = std::make_shared<CountingHome>(mode);
        screen->setRootViewController(home);
        settle();
    }
    void settle() {
        home_testing::settle(*screen);
        screen->window()->layoutIfNeeded();
    }
    ui::CollectionView& grid() { return *home->myPhotosCollectionView; }
    std::string buttonTitle() {
        return home->myPhotosErrorButton->titleForState(ui::ControlState::Normal).value_or("");
    }
    std::shared_ptr<ui::AlertController> alert() {
        auto* shown = home->presentedViewController();
        return shown ? std::dynamic_pointer_cast<ui::AlertController>(shown->shared_from_this()) : nullptr;
    }
    void choose(const std::string& title) {
        auto shown = alert();
        ASSERT_TRUE(shown);
        for (const auto& action : shown->actions())
            if (action->title() == title) {
                shown->chooseAction(action);
                screen->runFor(0.5);
                return;
            }
        ADD_FAILURE() << "no action " << title;
    }
    std::shared_ptr<SCBCropViewController> crop() {
        auto* shown = home->presentedViewController();
        return shown ? std::dynamic_pointer_cast<SCBCropViewController>(shown->shared_from_this()) : nullptr;
    }
    // What the grid shows, item by item after the album tile: the asset of each cell's picture
    // ("?" for a picture of no asset, "" for none, "(not shown)" off screen); the tile is item 0.
    std::vector<std::string> shown() {
        screen->window()->layoutIfNeeded();
        std::vector<std::string> names;
        const int items = grid().numberOfItemsInSection(0);
        for (int item = 0; item < items; ++item) {
            auto cell = grid().cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0));
            if (item == 0) {
                if (cell) {
                    EXPECT_TRUE(std::dynamic_pointer_cast<SCBImageTextCell>(cell));
                }
                continue;
            }
            auto photo = std::dynamic_pointer_cast<SCBBackgroundImageCell>(cell);
            if (!photo) {
                names.push_back("(not shown)");
                continue;
            }
            std::string name = photo->imageView->image() ? "?" : "";
            for (const auto& asset : library->assets())
                if (photo->imageView->image() == library->thumbnailOf(asset.localIdentifier))
                    name = asset.localIdentifier;
            names.push_back(name);
        }
        return names;
    }
    // Newest first, as a fresh fetch lists them.
    std::vector<std::string> listing() {
        auto assets = library->assets();
        services::sortAssets(assets, false);
        std::vector<std::string> names;
        for (const auto& asset : assets)
            names.push_back(asset.localIdentifier);
        return names;
    }
    void select(int item) {
        home->collectionViewDidSelectItemAtIndexPath(grid(), ui::IndexPath::forItem(item, 0));
    }
};

// Consent status x library content -> the page's button or grid, and the base screen's alert.
TEST_F(PhotosTabTest, AccessStatesAndContent) {
    const struct {
        Status status;
        std::optional<Status> answer; // of the question, when one is asked
        int assets;
        std::string title;      // of the button; empty: the grid shows
        std::string alertTitle; // of the base screen's warning
    } cases[] = {
        {Status::Authorized, {}, 3, "", ""},
        {Status::Authorized, {}, 0, kEmptyTitle, ""},
        {Status::Denied, {}, 2, "PHOTOS ACCESS DENIED", "GALLERY ACCESS DENIED"},
        {Status::Restricted, {}, 2, "PHOTOS ACCESS RESTRICTED", "GALLERY ACCESS RESTRICTED"},
        // A grant fills the grid without another tap.
        {Status::NotDetermined, Status::Authorized, 2, "", ""},
        {Status::NotDetermined, Status::Denied, 2, "PHOTOS ACCESS DENIED", ""},
        // Restricted only by the answer to the question: a refusal like any other.
        {Status::NotDetermined, Status::Restricted, 2, "PHOTOS ACCESS DENIED", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.status));
        library->status = c.status;
        std::vector<PhotoAsset> assets;
        for (int i = 0; i < c.assets; ++i)
            assets.push_back(FakePhotoLibrary::asset("p" + std::to_string(i), 100 + i));
        library->setAssets(assets);
        start();
        if (c.answer) {
            ASSERT_EQ(library->consentWaiting.size(), 1u);
            library->answerConsent(*c.answer);
            settle();
        }
        auto warning = alert();
        EXPECT_EQ(warning ? warning->alertTitle().value_or("") : "", c.alertTitle);
        if (warning) {
            home->dismissViewControllerAnimated(false);
            screen->runFor(0.1);
        }
        EXPECT_EQ(home->myPhotosErrorButton->isHidden(), c.title.empty());
        EXPECT_EQ(grid().isHidden(), !c.title.empty());
        if (c.title.empty()) {
            EXPECT_EQ(shown(), listing());
        } else {
            EXPECT_EQ(buttonTitle(), c.title);
        }
    }
}

// Library changes while the tab is open: applied in place with work in proportion to the change,
// a whole reload only where the grid cannot follow, and the grid then equals a fresh listing.
TEST_F(PhotosTabTest, LibraryChangesUpdateTheGridInPlace) {
    auto at = [](const std::string& name, double date) { return FakePhotoLibrary::asset(name, date); };
    const std::vector<PhotoAsset> five = {at("a", 1), at("b", 2), at("c", 3), at("d", 4), at("e", 5)};
    PhotoAsset changedD = at("d", 4);
    changedD.modificationDate = core::Date{40};
    const struct {
        const char* name;
        std::vector<PhotoAsset> start, gone, come;
        bool incremental;
        int newThumbnails; // -1: every cell asks again (whole reload)
        bool refetched;
        std::string title; // of the button afterwards; empty: the grid shows
    } cases[] = {
        {"newest added", five, {}, {at("f", 6)}, true, 1, false, ""},
        {"newest deleted", five, {at("e", 5)}, {}, true, 0, false, ""},
        {"middle deleted", five, {at("c", 3)}, {}, true, 0, false, ""},
        {"only photo deleted", {at("a", 1)}, {at("a", 1)}, {}, true, 0, false, kEmptyTitle},
        {"changed beside a removal", five, {at("e", 5), at("d", 4)}, {changedD}, true, -1, false, ""},
        {"changed",
         five,
         {at("c", 3)},
         {[&] {
             auto c = at("c", 3);
             c.fileSize = 9;
             return c;
         }()},
         true,
         1,
         false,
         ""},
        {"moved to the top", five, {at("b", 2)}, {at("b", 10)}, true, 2, false, ""},
        {"no incremental details", five, {at("a", 1)}, {at("g", 7)}, false, -1, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        library->setAssets(c.start);
        start();
        ASSERT_EQ(shown(), listing());
        const size_t requests = library->imageRequests.size();
        const int fetches = library->fetches, drops = library->cacheDrops;
        library->change(c.gone, c.come, c.incremental);
        settle();
        const int asked = int(library->imageRequests.size() - requests);
        if (c.newThumbnails >= 0)
            EXPECT_EQ(asked, c.newThumbnails);
        else
            EXPECT_GE(asked, int(library->assets().size()));
        EXPECT_EQ(library->fetches - fetches, c.refetched ? 1 : 0);
        EXPECT_EQ(home->myPhotosErrorButton->isHidden(), c.title.empty());
        EXPECT_EQ(grid().isHidden(), !c.title.empty());
        if (!c.title.empty()) {
            EXPECT_EQ(buttonTitle(), c.title);
        }
        if (c.incremental) {
            EXPECT_EQ(library->cacheDrops - drops, 1);
        }
        EXPECT_EQ(shown(), c.title.empty() ? listing() : std::vector<std::string>{});
    }

    // A photo arriving in an empty library brings the grid back.
    library->change({}, {at("n", 1)});
    settle();
    EXPECT_TRUE(home->myPhotosErrorButton->isHidden());
    EXPECT_EQ(shown(), listing());

    // A change that comes while the previous batch still moves the cells: the changed items of the
    // previous one are reloaded after the new batch, never inside it, so nothing is reloaded
    // wholly (a whole reload would clear the selection).
    library->setAssets(five);
    start();
    grid().selectItemAtIndexPath(ui::IndexPath::forItem(5, 0), false, ui::CollectionViewScrollPosition::None);
    library->change({at("c", 3)}, {[&] {
                        auto c = at("c", 3);
                        c.fileSize = 9;
                        return c;
                    }()});
    library->change({}, {at("f", 6)});
    settle();
    EXPECT_EQ(grid().indexPathsForSelectedItems(), std::vector<ui::IndexPath>{ui::IndexPath::forItem(6, 0)});
    EXPECT_EQ(shown(), listing());

    // A change in the same turn as a fetch finds a grid whose counts are already the new ones: it
    // refuses the batch and reloads wholly, and still shows the library as it is.
    library->setAssets(five);
    home->fetchLibraryAssetsForImageType();
    library->change({}, {at("f", 6), at("g", 7)});
    settle();
    EXPECT_EQ(shown(), listing());
    EXPECT_EQ(grid().numberOfItemsInSection(0), 8);
}

// A cell reused for another asset drops the request it made before, and a late answer of that
// request leaves its new picture alone.
TEST_F(PhotosTabTest, AReusedCellDropsItsStaleThumbnail) {
    std::vector<PhotoAsset> assets;
    for (int i = 0; i < 90; ++i)
        assets.push_back(FakePhotoLibrary::asset("p" + std::to_string(100 + i), 1000 - i));
    library->setAssets(assets);
    library->answerThumbnails = false;
    start();
    const size_t first = library->imageRequests.size();
    ASSERT_GT(first, 6u);
    // The thumbnails are asked at the cell's pixel size.
    const double side = std::ceil(home->cellDimensionSize * 2);
    EXPECT_EQ(library->imageRequests[0].size, (gfx::Size{side, side}));

    grid().setContentOffset({0, grid().contentSize().height - grid().bounds().height()});
    screen->window()->layoutIfNeeded();
    std::vector<FakePhotoLibrary::ImageRequest> reused;
    for (size_t i = 0; i < first; ++i)
        if (library->imageRequests[i].cancelled) reused.push_back(library->imageRequests[i]);
    ASSERT_FALSE(reused.empty());
    // The new requests are answered, then the old ones arrive late.
    for (size_t i = first; i < library->imageRequests.size(); ++i)
        library->answer(library->imageRequests[i]);
    const auto now = shown();
    for (const auto& request : reused)
        library->answer(request);
    EXPECT_EQ(shown(), now);
    for (const auto& name : now)
        if (name != "(not shown)") {
            EXPECT_NE(name, "");
        }
}

// The picker reads the library again each time it positions MY PHOTOS, and the grid's reload hands
// its cells out in another order. A cell that comes back for another photo draws nothing until its
// own thumbnail comes: what is drawn under the pointer is always what a tap opens.
TEST_F(PhotosTabTest, AReloadDrawsNoPhotoInAnotherPlace) {
    std::vector<PhotoAsset> assets;
    for (int i = 0; i < 10; ++i)
        assets.push_back(FakePhotoLibrary::asset("IMG_0" + std::to_string(i), 100 + i));
    library->setAssets(assets);
    library->answerThumbnails = false;
    auto answerWaiting = [&] {
        for (size_t i = 0; i < library->imageRequests.size(); ++i)
            if (!library->imageRequests[i].cancelled) {
                library->imageRequests[i].cancelled = true; // answered once
                library->answer(library->imageRequests[i]);
            }
    };
    start(2);
    answerWaiting();
    ASSERT_EQ(shown(), listing());

    const int fetches = library->fetches;
    home->tappedBackgroundOptionButton(home->myPhotosButton);
    settle();
    ASSERT_GT(library->fetches, fetches);
    const auto order = listing();
    const auto drawn = shown();
    ASSERT_EQ(drawn.size(), order.size());
    for (size_t i = 0; i < drawn.size(); ++i)
        EXPECT_TRUE(drawn[i] == order[i] || drawn[i].empty()) << "item " << i + 1 << " draws " << drawn[i];
    answerWaiting();
    EXPECT_EQ(shown(), listing());
}

// A photo only in the cloud: the alert, then the download's progress, its failures and its success.
TEST_F(PhotosTabTest, TheCloudRoad) {
    const auto picture = picture_fixtures::plainImage(40, 20);
    library->setAssets({FakePhotoLibrary::asset("cloud", 1)});
    library->cloudOnly.insert("cloud");
    start();

    // Dismiss leaves everything as it was.
    select(1);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->alertTitle().value_or(""), "Asset on iCloud");
    choose("Dismiss");
    EXPECT_FALSE(alert());
    EXPECT_EQ(home->currentContentDownloadType, 0);
    EXPECT_TRUE(library->downloadedAsset.empty());

    auto download = [&] {
        select(1);
        choose("Download");
        EXPECT_EQ(library->downloadedAsset, "cloud");
        EXPECT_EQ(home->currentContentDownloadType, 2);
        EXPECT_EQ(ui::ProgressHUD::shared()->statusLabel()->text(), "0% Downloading...");
        library->downloadProgress(0.999);
        screen->runFor(0.05);
        EXPECT_EQ(ui::ProgressHUD::shared()->statusLabel()->text(), "99% Downloading...");
    };
    auto error = [](int code) { return core::Error(core::kPlatformErrorDomain, code, "The fetch failed"); };
    const struct {
        services::PhotoDataAnswer answer;
        std::string shown;
    } failures[] = {
        {{.error = error(1), .cancelled = true}, "Cancelled"},
        {{.error = error(services::kPhotoDiskFullErrorCode)},
         "You’re running very low on disk space. Scriblo might not work properly. Consider opening up some "
         "space before continuing"},
        {{.error = error(7), .underlyingError = error(services::kPhotoNetworkUnavailableErrorCode)},
         "Can't connect to iCloud at this moment, please check your connection or settings"},
        {{.error = error(7), .underlyingError = error(4)}, "The fetch failed"},
        {{.error = error(7)}, "The fetch failed"},
        {{}, "Download cannot be completed"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.shown);
        download();
        library->downloadCompletion(f.answer);
        screen->runFor(0.05);
        EXPECT_EQ(home->currentContentDownloadType, 0);
        EXPECT_TRUE(ui::ProgressHUD::isVisible());
        EXPECT_EQ(ui::ProgressHUD::shared()->statusLabel()->text(), f.shown);
        EXPECT_FALSE(crop());
        ui::ProgressHUD::dismiss();
        screen->runFor(0.5);
    }

    // A tap on the indicator only forgets the download: its picture still reaches the crop screen.
    download();
    core::NotificationCenter::defaultCenter().post(ui::ProgressHUD::kDidTouchDownInsideNotification,
                                                   ui::ProgressHUD::shared().get());
    EXPECT_EQ(home->currentContentDownloadType, 0);
    library->downloadCompletion(
        {.data = services::PhotoImageData{*gfx::encodePNG(*picture), gfx::ImageOrientation::Up}});
    screen->runFor(0.05);
    ASSERT_TRUE(crop());
    EXPECT_EQ(crop()->initialImage->pixelWidth(), 1600);
    EXPECT_EQ(crop()->initialImage->pixelHeight(), 800);
    EXPECT_TRUE(crop()->showExplanationLabel);
}

// The album browser comes over the home screen, which stays as it is (no appearance runs again);
// a picture chosen there reaches the crop screen upright at the output size, and Cancel closes it.
TEST_F(PhotosTabTest, TheAlbumBrowser) {
    library->setAssets({FakePhotoLibrary::asset("a", 1)});
    auto stored = *gfx::Image::create(30, 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 30; ++x)
            stored->setPixel(x, y, y < 30 ? 0xffff0000 : 0xff0000ff);
    stored->markDirty();
    start();
    auto browser = [&] {
        auto* shown = home->presentedViewController();
        return shown ? std::dynamic_pointer_cast<services::PicturePicker>(shown->shared_from_this())
                     : nullptr;
    };
    home->sharedObject->transparent = true;
    const int appearances = home->appearances;
    select(0);
    settle();
    ASSERT_TRUE(browser());
    EXPECT_FALSE(home->sharedObject->transparent);
    EXPECT_EQ(browser()->modalPresentationStyle, ui::ModalPresentationStyle::OverCurrentContext);
    settle();
    EXPECT_FALSE(ui::ProgressHUD::isVisible());
    browser()->cancel();
    settle();
    EXPECT_FALSE(home->presentedViewController());
    EXPECT_FALSE(crop());
    EXPECT_EQ(home->appearances, appearances);

    select(0);
    settle();
    ASSERT_TRUE(browser());
    browser()->showAlbum(0);
    settle();
    browser()->pick(0);
    ASSERT_TRUE(library->downloadCompletion);
    // Stored upright-down: the picture's bytes say to turn it half a turn.
    library->downloadCompletion(
        {.data = services::PhotoImageData{*gfx::encodePNG(*stored), gfx::ImageOrientation::Down}});
    for (int i = 0; i < 3 && !crop(); ++i) {
        core::WorkerPool::shared().waitIdle();
        settle();
    }
    ASSERT_TRUE(crop());
    const auto& image = crop()->initialImage;
    EXPECT_EQ(image->pixelWidth(), 800);
    EXPECT_EQ(image->pixelHeight(), 1600);
    EXPECT_GT(image->colorAt(400, 1400).red, 0.8); // red, stored on top, now at the bottom
    EXPECT_GT(image->colorAt(400, 200).blue, 0.8);
    EXPECT_TRUE(crop()->showExplanationLabel);
}

// On a Pictures folder: one question for two requests; a turned JPEG reaches the crop screen
// upright; a damaged file and a vanished item say so and open nothing.
class PicturesFolderTest : public PhotosTabTest {
protected:
    core::UserDefaults defaults{folder.path() / "photo-defaults.plist"};
    fs::path root = folder.path() / "Pictures";
    std::shared_ptr<services::FolderPhotoLibrary> pictures;
    std::vector<std::function<void(std::optional<bool>)>> questions;

    void useFolder() {
        fs::create_directories(root);
        pictures = std::make_shared<services::FolderPhotoLibrary>(root, defaults);
        pictures->setChangeLatency(0.01);
        pictures->setConsentPrompt([this](auto answer) { questions.push_back(std::move(answer)); });
        services::PhotoLibrary::setShared(pictures);
    }
    void write(const fs::path& path, const std::vector<uint8_t>& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    int itemOf(const std::string& id) {
        auto at = home->photoAssetsFetchResult->indexOfObject(id);
        EXPECT_TRUE(at);
        return at ? int(*at) + 1 : -1;
    }
};

TEST_F(PicturesFolderTest, OneQuestionForTwoRequestsAndTheTurnedPicture) {
    useFolder();
    // 60 x 30 stored: left half red, right half blue; EXIF 6 turns it a quarter clockwise to stand
    // 30 wide and 60 high with red on top.
    auto stored = *gfx::Image::create(60, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            stored->setPixel(x, y, x < 30 ? 0xffff0000 : 0xff0000ff);
    stored->markDirty();
    write(root / "turned.jpg", picture_fixtures::jpegWithOrientation(*stored, 6));
    std::vector<uint8_t> damaged = picture_fixtures::jpeg(16, 16);
    damaged.resize(damaged.size() / 2);
    write(root / "Trips" / "damaged.jpg", damaged);

    start();
    ASSERT_EQ(questions.size(), 1u);
    home->tappedMyPhotosErrorButton(); // a second request while the question is up
    screen->runFor(0.1);
    EXPECT_EQ(questions.size(), 1u);
    questions[0](true);
    settle();
    EXPECT_FALSE(grid().isHidden());
    ASSERT_TRUE(home->photoAssetsFetchResult);

    // The damaged file (its head reads well, its pixels do not): its error, no crop screen.
    select(itemOf("Trips/damaged.jpg"));
    EXPECT_FALSE(crop());
    EXPECT_FALSE(alert());
    EXPECT_TRUE(ui::ProgressHUD::isVisible());
    EXPECT_NE(ui::ProgressHUD::shared()->statusLabel()->text().find("damaged"), std::string::npos);
    ui::ProgressHUD::dismiss();
    screen->runFor(0.5);
    // An item past the end: "File not found", nothing else.
    select(50);
    EXPECT_EQ(ui::ProgressHUD::shared()->statusLabel()->text(), "File not found");
    EXPECT_FALSE(crop());
    ui::ProgressHUD::dismiss();
    screen->runFor(0.5);

    select(itemOf("turned.jpg"));
    ASSERT_TRUE(crop());
    const auto& image = crop()->initialImage;
    ASSERT_TRUE(image);
    EXPECT_EQ(image->orientation(), gfx::ImageOrientation::Up);
    EXPECT_EQ(image->pixelWidth(), 800);
    EXPECT_EQ(image->pixelHeight(), 1600);
    const gfx::Color top = image->colorAt(400, 200), bottom = image->colorAt(400, 1400);
    EXPECT_GT(top.red, 0.8);
    EXPECT_LT(top.blue, 0.2);
    EXPECT_GT(bottom.blue, 0.8);
    EXPECT_LT(bottom.red, 0.2);
    EXPECT_FALSE(home->sharedObject->transparent);
}

// Access refused, then given through "Open Settings" of the warning the page's button brings up:
// the page shows the photos at once, without another tap.
TEST_F(PicturesFolderTest, AccessGivenInTheSettingsShowsAtOnce) {
    useFolder();
    write(root / "photo.jpg", picture_fixtures::jpeg(16, 16));
    start();
    ASSERT_EQ(questions.size(), 1u);
    questions[0](false);
    settle();
    ASSERT_EQ(buttonTitle(), "PHOTOS ACCESS DENIED");

    home->tappedMyPhotosErrorButton();
    settle();
    choose("Open Settings");
    ASSERT_EQ(questions.size(), 2u);
    questions[1](true);
    settle();
    EXPECT_EQ(defaults.integerForKey(services::FolderPhotoLibrary::kConsentKey), 3);
    EXPECT_TRUE(home->myPhotosErrorButton->isHidden());
    EXPECT_FALSE(grid().isHidden());
    ASSERT_TRUE(home->photoAssetsFetchResult);
    EXPECT_EQ(home->photoAssetsFetchResult->count(), 1u);
    EXPECT_EQ(grid().numberOfItemsInSection(0), 2);
}

} // namespace

namespace {

// The tab on a small Pictures folder, the refused state and the album browser, for the eye.
TEST_F(PicturesFolderTest, Screenshots) {
    if (!testing_support::screenshotsWanted()) GTEST_SKIP();
    useFolder();
    defaults.setInteger(int(Status::Authorized), services::FolderPhotoLibrary::kConsentKey);
    const uint32_t colours[] = {0xffeb2541, 0xff40434e, 0xff3366cc, 0xfff2b705, 0xff2a9d8f,
                                0xff8e44ad, 0xffe76f51, 0xff264653, 0xffa8dadc, 0xff6a994e};
    for (int i = 0; i < 10; ++i) {
        auto bytes = *gfx::encodeJPEG(*picture_fixtures::plainImage(160 + 20 * i, 120, colours[i]));
        write(root / (i < 6 ? "" : "Trips") / ("photo" + std::to_string(i) + ".jpg"), bytes);
    }
    start();
    auto thumbnailsShown = [&] {
        for (const auto& cell : grid().visibleCells())
            if (auto photo = std::dynamic_pointer_cast<SCBBackgroundImageCell>(cell);
                photo && !photo->imageView->image())
                return false;
        return true;
    };
    for (int i = 0; i < 100 && !thumbnailsShown(); ++i) {
        core::WorkerPool::shared().waitIdle(); // the thumbnails are decoded
        screen->runFor(0.05);
    }
    settle();
    testing_support::saveScreenshot(*screen->window(), "photos-tab");

    select(0);
    for (int i = 0; i < 3; ++i) {
        screen->runFor(0.5);
        core::WorkerPool::shared().waitIdle(); // the thumbnails are decoded
        core::RunLoop::main().runUntilIdle();
        screen->window()->layoutIfNeeded();
    }
    testing_support::saveScreenshot(*screen->window(), "photos-albums");
    home->dismissViewControllerAnimated(false);
    screen->runFor(0.5);

    services::PhotoLibrary::setShared(library);
    library->status = Status::Denied;
    start();
    home->dismissViewControllerAnimated(false); // the base screen's warning
    settle();
    testing_support::saveScreenshot(*screen->window(), "photos-denied");
}

} // namespace

namespace {

// A Pictures folder of a few thousand small files in sub-folders (one without EXIF, a damaged
// JPEG, a half-written one) with the tab open: a file added and one removed, 200 added, a folder
// added, the half-written file completed. Each change is applied in place (the selected photo keeps
// its selection, which a whole reload would clear) and the grid then lists what a fresh fetch does.
TEST_F(PicturesFolderTest, ChangesOnDiskStayIncremental) {
    useFolder();
    defaults.setInteger(int(Status::Authorized), services::FolderPhotoLibrary::kConsentKey);
    auto dated = [](int day) {
        char date[32];
        std::snprintf(date, sizeof date, "2019:%02d:%02d 10:00:00", 1 + day / 28 % 12, 1 + day % 28);
        return picture_fixtures::jpeg(8, 8, date);
    };
    for (int i = 0; i < 2400; ++i)
        write(root / ("Roll" + std::to_string(i % 4)) / ("IMG_" + std::to_string(i) + ".jpg"),
              dated(i % 300));
    write(root / "plain.jpg", picture_fixtures::jpeg(8, 8));
    auto whole = picture_fixtures::jpeg(16, 16, "2021:06:01 10:00:00");
    auto damaged = whole;
    damaged.resize(whole.size() / 2);
    write(root / "damaged.jpg", damaged);
    write(root / "half.jpg", damaged);
    write(root / "oldest.jpg", picture_fixtures::jpeg(8, 8, "2001:01:01 10:00:00"));

    start();
    ASSERT_TRUE(home->photoAssetsFetchResult);
    const size_t first = home->photoAssetsFetchResult->count();
    ASSERT_GE(first, 2402u);
    const int last = int(first); // the oldest photo is the last item
    ASSERT_EQ(home->photoAssetsFetchResult->objectAtIndex(first - 1).localIdentifier, "oldest.jpg");
    grid().selectItemAtIndexPath(ui::IndexPath::forItem(last, 0), false,
                                 ui::CollectionViewScrollPosition::None);

    auto fresh = [&] {
        auto result = pictures->fetchAssets({.albumIdentifier = {}, .ascending = false});
        std::vector<std::string> names;
        for (const auto& asset : result->assets())
            names.push_back(asset.localIdentifier);
        return names;
    };
    auto shownNames = [&] {
        std::vector<std::string> names;
        for (const auto& asset : home->photoAssetsFetchResult->assets())
            names.push_back(asset.localIdentifier);
        return names;
    };
    auto step = [&](const char* what, const std::function<void()>& change,
                    const std::function<bool()>& done) {
        SCOPED_TRACE(what);
        change();
        ASSERT_TRUE(testing_support::runMainUntil(done, 20));
        screen->window()->layoutIfNeeded();
        auto oldest = home->photoAssetsFetchResult->indexOfObject("oldest.jpg");
        ASSERT_TRUE(oldest);
        EXPECT_EQ(grid().indexPathsForSelectedItems(),
                  std::vector<ui::IndexPath>{ui::IndexPath::forItem(int(*oldest) + 1, 0)});
        EXPECT_EQ(grid().numberOfItemsInSection(0), int(home->photoAssetsFetchResult->count()) + 1);
    };
    auto count = [&] { return home->photoAssetsFetchResult->count(); };

    step(
        "one added", [&] { write(root / "new.jpg", picture_fixtures::jpeg(8, 8, "2030:01:01 10:00:00")); },
        [&] { return count() == first + 1; });
    EXPECT_EQ(home->photoAssetsFetchResult->objectAtIndex(0).localIdentifier, "new.jpg");
    step(
        "one removed", [&] { fs::remove(root / "Roll1" / "IMG_1.jpg"); }, [&] { return count() == first; });
    step(
        "200 added",
        [&] {
            for (int i = 0; i < 200; ++i)
                write(root / "Roll2" / ("more" + std::to_string(i) + ".jpg"), dated(i));
        },
        [&] { return count() == first + 200; });
    step(
        "a folder added",
        [&] {
            fs::create_directories(root / ".staging");
            for (int i = 0; i < 3; ++i)
                write(root / ".staging" / ("p" + std::to_string(i) + ".jpg"), dated(i));
            fs::rename(root / ".staging", root / "Party");
        },
        [&] { return count() == first + 203; });
    step(
        "the half-written file completed", [&] { write(root / "half.jpg", whole); },
        [&] {
            auto at = home->photoAssetsFetchResult->indexOfObject("half.jpg");
            return at && home->photoAssetsFetchResult->objectAtIndex(*at).fileSize == whole.size();
        });
    EXPECT_EQ(shownNames(), fresh());
}

} // namespace
