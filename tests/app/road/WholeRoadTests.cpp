// The application as a user meets it, end to end on an offscreen phone. It starts the way the
// program starts (the application delegate launched by the application object, every archive class
// registered) with a fresh data folder, a manual clock, a loopback server standing in for the cloud
// backend and the remote configuration, and a Pictures folder of its own. The terms are accepted,
// then every road into the editor is walked through the screens' own buttons and grids; in the
// editor the styles, the text, the panels of every section and the share panel are used, and the
// design goes home, is listed, opened again, duplicated and deleted.
//
// Each step checks what the screen shows: the screen on top, the selected tab, the elements on the
// canvas. With SCRIBLO_SCREENSHOTS set every step leaves a picture.

#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextElementView.h"
#include "Views/ImageEditorView/SCBImageEditorImageView.h"
#include "app/SCBAppDelegate.h"
#include "app/SCBArchiveClasses.h"
#include "content/SCBBackgroundImageObject.h"
#include "content/SCBOverlay.h"
#include "editor/SCBEditTextViewController.h"
#include "editor/SCBProjectEditViewController.h"
#include "editor/SCBSharingOptionsView.h"
#include "foundation/SCBAlertViewController.h"
#include "foundation/SCBButton.h"
#include "foundation/SCBClipvistaAdViewController.h"
#include "foundation/SCBLabel.h"
#include "foundation/UIImageExtension.h"
#include "home/SCBBackgroundSelectViewController.h"
#include "home/SCBCropViewController.h"
#include "home/SCBHomeCells.h"
#include "home/SCBTermsNotificationBar.h"
#include "model/SCBFilter.h"
#include "model/SCBProject.h"
#include "model/SCBProjectsManager.h"
#include "model/SCBSharedObject.h"
#include "model/SCBWatermark.h"
#include "model/SCBWatermarksManager.h"
#include "panels/SCB3DOptionsView.h"
#include "panels/SCBAdjustmentsView.h"
#include "panels/SCBBackgroundImageOptionsView.h"
#include "panels/SCBColorSettingsView.h"
#include "panels/SCBEraserOptionsView.h"
#include "panels/SCBFilterButton.h"
#include "panels/SCBFiltersListView.h"
#include "panels/SCBFontOptionsView.h"
#include "panels/SCBGradientSettingsView.h"
#include "panels/SCBOverlayButton.h"
#include "panels/SCBOverlaysListView.h"
#include "panels/SCBShadowSettingsView.h"
#include "panels/SCBTextStylesHistoryView.h"
#include "panels/SCBTextStylesListView.h"
#include "panels/SCBWatermarkDesignerViewController.h"
#include "panels/SCBWatermarkSettingsView.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Clock.h"
#include "platform/core/Config.h"
#include "platform/core/Dispatch.h"
#include "platform/core/KeychainStore.h"
#include "platform/core/Random.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/gfx/ImageEncoder.h"
#include "platform/host/OffscreenHost.h"
#include "platform/net/Reachability.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/alerts/AlertAction.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/alerts/PickerWheel.h"
#include "platform/ui/alerts/StringPickerSheet.h"
#include "platform/ui/collection/CollectionView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/screens/Application.h"
#include "platform/ui/screens/Window.h"
#include "platform/ui/scroll/ScrollView.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextInput.h"
#include "platform/ui/text/TextView.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ScreenSupport.h"
#include "tests/support/TestSupport.h"
#include "textstyles/SCBSlabText.h"
#include "textstyles/SCBSlabTextStyle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Home = SCBBackgroundSelectViewController;
using Editor = SCBProjectEditViewController;
using testing_support::runMainUntil;

constexpr int kTermsVersion = 2;
const gfx::Color kFeatured{0.2, 0.5, 0.7, 1};
const gfx::Color kMountain{0.35, 0.55, 0.3, 1};

// What a design is made of, as names and values, so that a difference names its field.
using DesignFields = std::map<std::string, std::string>;

std::string text(double value) {
    char buffer[32];
    // At the precision the project archive keeps reals: single.
    std::snprintf(buffer, sizeof buffer, "%.9g", double(float(value)));
    return buffer;
}
std::string text(const gfx::Color& color) {
    return text(color.red) + " " + text(color.green) + " " + text(color.blue) + " " + text(color.alpha);
}
std::string text(const std::optional<gfx::Color>& color) {
    return color ? text(*color) : "none";
}
std::string text(gfx::Point point) {
    return text(point.x) + ", " + text(point.y);
}
std::string text(gfx::Size size) {
    return text(size.width) + " x " + text(size.height);
}

DesignFields designOf(Editor& editor) {
    DesignFields fields;
    const auto& canvas = *editor.imageEditorView;
    const auto& image = *canvas.mainImageView();
    fields["background size"] = text(editor.initialImageSize);
    fields["background zoom"] = text(canvas.mainImageViewZoomScale());
    fields["background offset"] = text(canvas.mainImageViewPositioningOffset());
    fields["brightness"] = text(image.brightness());
    fields["contrast"] = text(image.contrast());
    fields["saturation"] = text(image.saturation());
    fields["exposure"] = text(image.exposure());
    fields["vibrancy"] = text(image.vibrancy());
    fields["blur"] = text(image.blur());
    fields["vignette"] = text(image.vignette());
    fields["filter"] = canvas.filter() ? canvas.filter()->objectId : "none";
    fields["filter intensity"] = text(canvas.filterIntensity());
    fields["overlay"] = canvas.overlay() ? "set" : "none";
    fields["overlay name"] = editor.sharedObject->overlayName;
    fields["overlay intensity"] = text(canvas.overlayIntensity());
    fields["transparent"] = editor.sharedObject->transparent ? "yes" : "no";
    int index = 0;
    for (const auto& subview : canvas.elementsView()->subviews()) {
        auto* element = dynamic_cast<SCBSlabTextElementView*>(subview.get());
        if (!element) continue;
        const std::string at = "element " + std::to_string(index++) + " ";
        const auto design = element->designData();
        fields[at + "text"] = design->text;
        fields[at + "style"] = element->slabText() && element->slabText()->textStyle
                                   ? element->slabText()->textStyle->name
                                   : "none";
        std::string colors;
        for (const auto& color : design->colors)
            colors += text(color) + "; ";
        fields[at + "colors"] = colors;
        fields[at + "opacity"] = text(design->opacity);
        fields[at + "scale"] = text(design->scale);
        fields[at + "position"] = text(design->position);
        fields[at + "rotation"] = text(design->rotationAngle);
        fields[at + "shadow opacity"] = text(design->shadowOpacity);
        fields[at + "shadow colour"] = text(design->shadowColor);
        fields[at + "shadow offset"] = text(design->shadowOffset);
        fields[at + "shadow blur"] = text(design->shadowBlurRadius);
        fields[at + "gradient opacity"] = text(design->gradientFillOpacity);
        fields[at + "gradient start"] = text(design->gradientStartColor);
        fields[at + "gradient end"] = text(design->gradientEndColor);
        fields[at + "eraser size"] = text(design->eraserSize);
        fields[at + "eraser intensity"] = text(design->eraserIntensity);
        fields[at + "3D x"] = text(design->threeDRotateAngleForX);
        fields[at + "3D y"] = text(design->threeDRotateAngleForY);
        fields[at + "3D perspective"] = text(design->threeDPerspectiveValue);
    }
    fields["elements"] = std::to_string(index);
    fields["watermark elements"] = std::to_string(canvas.watermarkElementsView()->subviews().size());
    return fields;
}

class WholeRoad : public ::testing::Test {
protected:
    // The user's own folder, with the Pictures folder in it.
    testing_support::TempDir userFolder;
    testing_support::ScopedEnv homeVariable{"HOME", userFolder.path().string()};
    core::ManualClockScope clock;
    testing_support::LoopbackServer server;
    std::unique_ptr<host::OffscreenHost> screen;
    std::shared_ptr<SCBAppDelegate> delegate;
    int step = 0;
    int promotionsShown = 0;

    // The text styles draw every variant from this seed: SCRIBLO_ROAD_SEED replays a run.
    std::uint64_t seed = 0;

    fs::path pictures() const { return userFolder.path() / "Pictures"; }

    void SetUp() override {
        const char* replay = std::getenv("SCRIBLO_ROAD_SEED");
        seed = replay ? std::strtoull(replay, nullptr, 10) : std::random_device()();
        core::RandomSource::install(std::make_shared<core::SeededRandom>(seed));
        serveTheCloud();
        auto& config = core::Config::shared();
        config.set("cloud.authURL", core::Value(server.url("/signin")));
        config.set("cloud.databaseURL", core::Value(server.url("/db")));
        config.set("cloud.apiKey", core::Value("road-key"));
        config.set("cloud.email", core::Value("road@example.com"));
        config.set("cloud.password", core::Value("road-password"));
        config.set("cloud.remoteConfigURL", core::Value(server.url("/config")));
        config.set("stock.pixabayURL", core::Value(server.url("/pixabay/api/")));
        // The loopback server is the whole network here.
        net::Reachability::shared().setStatusProvider([] { return net::ReachableViaWiFi; });
        fs::create_directories(pictures() / "Holiday");
        // A camera photo stored on its side, with the EXIF note that turns it upright (1200 x 900
        // stored, 900 x 1200 seen).
        const auto photo =
            picture_fixtures::jpegWithOrientation(*picture_fixtures::cameraLikeImage(1200, 900, 7), 6);
        std::ofstream(pictures() / "Holiday" / "beach.jpg", std::ios::binary)
            .write(reinterpret_cast<const char*>(photo.data()), std::streamsize(photo.size()));

        // As the program starts.
        registerArchiveClasses();
        screen = std::make_unique<host::OffscreenHost>(host::ScreenProfile::phone());
        auto& application = ui::Application::shared();
        application.setWindow(screen->window());
        delegate = std::make_shared<SCBAppDelegate>();
        application.setDelegate(delegate);
        application.finishLaunching();
        screen->drawIfNeeded();
    }

    void TearDown() override {
        ui::ProgressHUD::dismiss();
        screen->window()->setRootViewController(nullptr);
        ui::Application::shared().reset();
        services::PhotoLibrary::setShared(nullptr);
        net::Reachability::shared().setStatusProvider({});
        core::RunLoop::main().cancelAllTimers();
        server.stop();
        core::RandomSource::install(nullptr);
    }

    // The featured photos of the stock tab: two records of the catalogue.
    std::string featuredPhotos() const {
        std::string records;
        for (int i = 1; i <= 2; ++i)
            records += std::string(i > 1 ? "," : "") + R"("b)" + std::to_string(i) + R"(":{"objectId":"b)" +
                       std::to_string(i) + R"(","order":)" + std::to_string(i) +
                       R"(,"isActive":true,"backgroundFileURL":")" + server.url("/image/featured.png") +
                       R"(","backgroundThumbnailURL":")" + server.url("/thumb/featured.png") + R"("})";
        return "{" + records + "}";
    }

    void serveTheCloud() {
        auto& http = server.server();
        http.Post("/signin", [](const httplib::Request& request, httplib::Response& response) {
            auto body = core::Value::fromJson(request.body);
            if (!body || (*body)["password"].stringOr("") != "road-password") {
                response.status = 400;
                response.set_content(R"({"error":{"message":"INVALID_PASSWORD"}})", "application/json");
                return;
            }
            response.set_content(R"({"localId":"road","idToken":"road-token","expiresIn":"3600"})",
                                 "application/json");
        });
        http.Get(R"(/db/(.*)\.json)", [this](const httplib::Request& request, httplib::Response& response) {
            const std::string node = request.matches[1];
            if (node == "Quotes")
                response.set_content(
                    R"({"q1":{"quoteText":"Every morning is a fresh page to write on","isActive":true}})",
                    "application/json");
            else if (node == "Settings/PrivacyPolicyAndToU")
                response.set_content(R"({"Version":)" + std::to_string(kTermsVersion) + "}",
                                     "application/json");
            else if (node.rfind("Settings/DefaultImageSearch/", 0) == 0)
                response.set_content(R"({"Keyword":"mountains"})", "application/json");
            else if (node == "Backgrounds")
                response.set_content(featuredPhotos(), "application/json");
            else
                response.set_content("null", "application/json");
        });
        // The photo search service: three photos for any keyword, each a thumbnail and a picture.
        http.Get("/pixabay/api/", [this](const httplib::Request&, httplib::Response& response) {
            std::string hits;
            for (int i = 0; i < 3; ++i)
                hits += std::string(i ? "," : "") + R"({"fullHDURL":")" + server.url("/image/mountain.png") +
                        R"(","previewURL":")" + server.url("/thumb/mountain.png") + R"("})";
            response.set_content(R"({"hits":[)" + hits + "]}", "application/json");
        });
        http.Get(R"(/(thumb|image)/(\w+)\.png)",
                 [](const httplib::Request& request, httplib::Response& response) {
                     const bool thumbnail = request.matches[1] == "thumb";
                     const gfx::Color colour = request.matches[2] == "mountain" ? kMountain : kFeatured;
                     auto png = gfx::encodePNG(
                         *imageFromColor(colour, thumbnail ? gfx::Size{60, 60} : gfx::Size{2400, 1600}));
                     response.set_content(png.ok() ? std::string(png->begin(), png->end()) : std::string(),
                                          "image/png");
                 });
        http.Get("/config", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"({"entries":{"quality_old_device":"4","quality_new_device":"8"}})",
                                 "application/json");
        });
        server.start();
    }

    // --- Driving ---------------------------------------------------------------------------------

    // Lets the screens move: work on the workers, answers of the loopback server, timers and
    // animations, in short steps of the manual clock.
    void settle(double seconds = 1) {
        for (double passed = 0; passed < seconds; passed += 0.05) {
            core::WorkerPool::shared().waitIdle();
            core::RunLoop::main().runUntilIdle();
            screen->runFor(0.05);
        }
        screen->window()->updateConstraintsIfNeeded();
        screen->window()->layoutIfNeeded();
    }
    // Runs until the condition holds, for at most `seconds` of real time. While it waits for the
    // loopback server, the manual clock runs no faster than real time, so the time-outs of the
    // network code (measured on that clock) never fire sooner than they would for a user, however
    // loaded the machine is.
    bool settleUntil(const std::function<bool()>& condition, double seconds = 120) {
        auto last = std::chrono::steady_clock::now();
        return runMainUntil(
            [&] {
                const auto now = std::chrono::steady_clock::now();
                screen->runFor(std::min(0.02, std::chrono::duration<double>(now - last).count()));
                last = now;
                return condition();
            },
            seconds);
    }
    // Taps (or double-taps) the middle of the view with the mouse, as a finger does; a view in a
    // strip that scrolls is first scrolled into sight, as a swipe along the strip does.
    void tap(const ui::View& view, int times = 1) {
        for (ui::View* above = view.superview(); above; above = above->superview())
            if (auto* strip = dynamic_cast<ui::ScrollView*>(above)) {
                const gfx::Rect frame = view.convertRectTo(view.bounds(), strip);
                if (!strip->bounds().contains(frame)) {
                    strip->scrollRectToVisible(frame, false);
                    settle(0.2);
                }
                break;
            }
        const gfx::Point at = view.convertPointTo({view.bounds().width() / 2, view.bounds().height() / 2},
                                                  screen->window().get());
        for (int i = 0; i < times; ++i) {
            screen->input().mouseDown(at);
            screen->runFor(0.03);
            screen->input().mouseUp(at);
            screen->runFor(0.05);
        }
    }
    // A tab of the home screen, its row scrolled to show it first as a swipe along the row does.
    void tapTab(const std::shared_ptr<SCBButton>& tab) {
        home()->optionButtonsScrollView->scrollRectToVisible(tab->frame(), false);
        settle(0.2);
        tap(*tab);
        settle();
    }
    void slide(ui::Slider& slider, float value) {
        slider.setValue(value);
        slider.sendActionsForControlEvents(ui::ControlEvents::ValueChanged);
        slider.sendActionsForControlEvents(ui::ControlEvents::TouchUpInside);
    }
    // The crop screen places its stage on the turn after its first layout pass and shows the
    // picture when the frame's animation that follows has ended: both run on the manual clock.
    void expectTheStageShown(SCBCropViewController& crop) {
        for (int i = 0; i < 20 && crop.mainImageView && crop.mainImageView->alpha() < 1; ++i)
            settle(0.1);
        ASSERT_TRUE(crop.mainImageView);
        EXPECT_EQ(crop.containerView->frame().size, (gfx::Size{375, 375})) << "the stage is placed";
        EXPECT_EQ(crop.mainImageView->layer()->presentation().opacity, 1) << "the picture is shown";
    }
    void screenshot(const std::string& what) {
        char name[96];
        std::snprintf(name, sizeof name, "road-%02d-%s", ++step, what.c_str());
        screen->window()->layoutIfNeeded();
        testing_support::saveScreenshot(*screen->window(), name);
    }

    // --- What the screen shows ---------------------------------------------------------------------

    std::shared_ptr<Home> home() const { return delegate->backgroundSelectViewController; }
    ui::ViewController* top() const { return screen->window()->topmostPresentedViewController(); }
    template <class T> std::shared_ptr<T> shown() const {
        auto* controller = top();
        return controller ? std::dynamic_pointer_cast<T>(controller->shared_from_this()) : nullptr;
    }
    // Whether every cell of the stock grid shows its thumbnail.
    bool stockThumbnailsShown() const {
        auto& grid = *home()->stockImagesCollectionView;
        grid.layoutIfNeeded();
        const int items = grid.numberOfItemsInSection(0);
        for (int item = 0; item < items; ++item) {
            auto cell = std::dynamic_pointer_cast<SCBBackgroundImageCell>(
                grid.cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0)));
            if (!cell || !cell->imageView->image()) return false;
        }
        return items > 0;
    }
    int elementCount(Editor& editor) const {
        int count = 0;
        for (const auto& subview : editor.imageEditorView->elementsView()->subviews())
            count += dynamic_cast<SCBSlabTextElementView*>(subview.get()) != nullptr;
        return count;
    }
    // The tab of an item (a hidden item has none) and the tab the bar shows as selected.
    static std::shared_ptr<ui::Button> tabOf(SCBSubMenuBarView& bar, int item) {
        for (const auto& tab : bar.tabButtons())
            if (tab->tag() == item) {
                bar.scrollRectToVisible(tab->frame(), false); // as a swipe along the bar does
                return tab;
            }
        ADD_FAILURE() << "no tab for item " << item;
        return ui::Button::create();
    }
    static int selectedTab(const SCBSubMenuBarView& bar) {
        for (const auto& tab : bar.tabButtons())
            if (tab->isSelected()) return tab->tag();
        return -1;
    }
    void choose(const std::string& title) {
        auto alert = shown<ui::AlertController>();
        ASSERT_TRUE(alert) << "no alert to choose " << title << " from";
        for (const auto& action : alert->actions())
            if (action->title() == title) {
                alert->chooseAction(action);
                settle();
                return;
            }
        FAIL() << "no action " << title;
    }
    std::vector<fs::path> album() const {
        std::vector<fs::path> files;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(pictures() / "Scriblo", error))
            files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    }
    int projectCount() const { return int(SCBProjectsManager::loadProjects().size()); }

    // --- The roads -----------------------------------------------------------------------------------

    void launchAndAcceptTheTerms() {
        settleUntil(
            [&] { return home()->termsNotificationBar && home()->termsNotificationBar->isVisible(); });
        settle();
        ASSERT_EQ(screen->window()->rootViewController(), home().get());
        ASSERT_EQ(top(), home().get());
        EXPECT_EQ(home()->mode, 1);
        EXPECT_EQ(home()->selectedBackgroundOption, 3); // STOCK IMAGES on a first start
        EXPECT_EQ(home()->selectedBackgroundOptionButton, home()->stockImagesButton);
        ASSERT_TRUE(home()->termsNotificationBar->isVisible());
        // The featured stock photos are listed, their thumbnails loaded.
        EXPECT_TRUE(
            settleUntil([&] { return home()->stockImagesArray.size() == 2 && stockThumbnailsShown(); }));
        settle();
        EXPECT_EQ(home()->stockImagesCollectionView->numberOfItemsInSection(0), 2);
        screenshot("home-with-the-terms");

        tap(*home()->termsNotificationBar->bottomNotificationAcceptButton);
        settle();
        EXPECT_FALSE(home()->termsNotificationBar->isVisible());
        EXPECT_EQ(core::KeychainStore::shared().valueForKey(SCBTermsNotificationBar::kAcceptedVersionKey),
                  core::Value(kTermsVersion));
        screenshot("terms-accepted");
    }

    // COLORS, a tile, the crop screen, NEXT: the editor on a plain colour.
    std::shared_ptr<Editor> colourTileRoad() {
        tapTab(home()->colorsButton);
        EXPECT_EQ(home()->selectedBackgroundOption, 4);
        auto& grid = *home()->backgroundColorsCollectionView;
        grid.layoutIfNeeded();
        auto tile = grid.cellForItemAtIndexPath(ui::IndexPath::forItem(5, 0));
        EXPECT_TRUE(tile);
        if (!tile) return nullptr;
        screenshot("colours");
        tap(*tile);
        settle();
        auto crop = shown<SCBCropViewController>();
        EXPECT_TRUE(crop) << "the crop screen is on top";
        if (!crop) return nullptr;
        EXPECT_EQ(home()->selectedBackgroundOption, 5); // PROJECTS behind the crop screen
        expectTheStageShown(*crop);
        screenshot("colour-crop");
        return next(*crop);
    }

    // STOCK IMAGES, a search typed and sent with the return key, a photo of the results: its
    // download, the crop screen, NEXT.
    std::shared_ptr<Editor> stockPhotoRoad() {
        tapTab(home()->stockImagesButton);
        EXPECT_EQ(home()->selectedBackgroundOption, 3);
        tap(*home()->stockImageSearchTextField);
        screen->input().textInput("mountains");
        screen->input().keyDown({ui::Key::Return});
        EXPECT_TRUE(settleUntil([&] {
            return home()->activeStockImagesSource == 2 && home()->stockImagesArray.size() == 3 &&
                   stockThumbnailsShown();
        })) << "the search results are listed with their thumbnails";
        settle();
        EXPECT_EQ(home()->stockImagesCollectionView->numberOfItemsInSection(0), 3);
        screenshot("stock-results");
        auto& grid = *home()->stockImagesCollectionView;
        grid.layoutIfNeeded();
        auto cell = grid.cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0));
        EXPECT_TRUE(cell);
        if (!cell) return nullptr;
        tap(*cell);
        EXPECT_TRUE(settleUntil([&] { return shown<SCBCropViewController>() != nullptr; }))
            << "the crop screen comes once the photo is downloaded";
        settle();
        auto crop = shown<SCBCropViewController>();
        if (!crop) return nullptr;
        EXPECT_EQ(home()->selectedBackgroundOption, 5);
        EXPECT_EQ(crop->initialImage->pixelWidth(), 1600);
        EXPECT_EQ(crop->initialImage->pixelHeight(), 1067);
        const gfx::Color middle = crop->initialImage->colorAt(800, 500);
        EXPECT_NEAR(middle.green, kMountain.green, 1.0 / 255);
        expectTheStageShown(*crop);
        screenshot("stock-crop");
        return next(*crop);
    }

    // MY PHOTOS: the Pictures folder (access was granted at the first save), the photo, read
    // upright, the crop screen, NEXT.
    std::shared_ptr<Editor> photoRoad() {
        tapTab(home()->myPhotosButton);
        EXPECT_EQ(home()->selectedBackgroundOption, 2);
        std::optional<size_t> at;
        EXPECT_TRUE(settleUntil([&] {
            at = home()->photoAssetsFetchResult
                     ? home()->photoAssetsFetchResult->indexOfObject("Holiday/beach.jpg")
                     : std::nullopt;
            return at.has_value();
        })) << "the photo is listed";
        if (!at) return nullptr;
        // The album browser's tile, then the photo and the designs saved so far, newest first.
        EXPECT_EQ(home()->myPhotosCollectionView->numberOfItemsInSection(0),
                  int(home()->photoAssetsFetchResult->count()) + 1);
        auto& grid = *home()->myPhotosCollectionView;
        grid.layoutIfNeeded();
        settle();
        screenshot("photos");
        auto cell = grid.cellForItemAtIndexPath(ui::IndexPath::forItem(int(*at) + 1, 0));
        EXPECT_TRUE(cell);
        if (!cell) return nullptr;
        tap(*cell);
        EXPECT_TRUE(settleUntil([&] { return shown<SCBCropViewController>() != nullptr; }))
            << "the crop screen comes with the photo";
        settle();
        auto crop = shown<SCBCropViewController>();
        if (!crop) return nullptr;
        EXPECT_EQ(home()->selectedBackgroundOption, 5);
        EXPECT_EQ(crop->initialImage->orientation(), gfx::ImageOrientation::Up);
        EXPECT_EQ(crop->initialImage->pixelWidth(), 1200);
        EXPECT_EQ(crop->initialImage->pixelHeight(), 1600);
        expectTheStageShown(*crop);
        screenshot("photo-crop");
        return next(*crop);
    }

    // PRESETS, the 3:2 canvas: the editor at once, on a clear canvas.
    std::shared_ptr<Editor> presetRoad() {
        tapTab(home()->canvasButton);
        EXPECT_EQ(home()->selectedBackgroundOption, 1);
        int preset = -1;
        for (size_t i = 0; i < home()->canvasOptionsArray.size(); ++i)
            if (home()->canvasOptionsArray[i].ratio == SCBCanvasRatio{3, 2}) preset = int(i);
        EXPECT_GE(preset, 0);
        auto& grid = *home()->canvasOptionsCollectionView;
        grid.layoutIfNeeded();
        auto cell = grid.cellForItemAtIndexPath(ui::IndexPath::forItem(preset, 0));
        EXPECT_TRUE(cell);
        if (!cell) return nullptr;
        screenshot("presets");
        tap(*cell);
        settle(1.5);
        auto editor = shown<Editor>();
        EXPECT_TRUE(editor) << "the editor is on top";
        if (editor) {
            EXPECT_EQ(editor->initialImage->pixelWidth(), 1600);
            EXPECT_EQ(editor->initialImage->pixelHeight(), 1067);
            EXPECT_TRUE(editor->sharedObject->transparent);
        }
        return editor;
    }

    std::shared_ptr<Editor> next(SCBCropViewController& crop) {
        tap(*crop.doneButton);
        settle(1.5);
        auto editor = shown<Editor>();
        EXPECT_TRUE(editor) << "the editor is on top after NEXT";
        if (editor) {
            EXPECT_EQ(home()->presentedViewController(), editor.get());
            EXPECT_EQ(elementCount(*editor), 1);
        }
        return editor;
    }

    // The editing every road gets: styles, the text, a change on every panel of every section.
    void edit(Editor& editor, const std::string& road) {
        // The style strip slides in; a touch lands once it has arrived.
        settle(2);
        EXPECT_EQ(elementCount(editor), 1);
        auto first = editor.selectedSlabTextElementView();
        ASSERT_TRUE(first);
        // Drawn for the canvas: a wide text spans much of its width, a tall stack much of its
        // height (a narrow stack on a wide canvas may be well under 100 points wide).
        const gfx::Size room = editor.imageEditorView->elementsView()->bounds().size;
        EXPECT_GT(std::max(first->frame().width() / room.width, first->frame().height() / room.height), 0.3)
            << "the first text is drawn for the canvas";
        EXPECT_TRUE(editor.textMainMenuButtonView->selected());
        screenshot(road + "-editor");

        // Three style taps: each draws the tapped style on the selected element and records it.
        const auto& buttons = editor.textStylesListView->styleButtons();
        ASSERT_GE(buttons.size(), 4u);
        const size_t historyBefore = editor.textStylesHistoryView->slabTextItemsArray.size();
        for (size_t i : {1, 2, 3}) {
            tap(*buttons[i]);
            settle();
            auto element = editor.selectedSlabTextElementView();
            ASSERT_TRUE(element);
            ASSERT_TRUE(element->slabText() && element->slabText()->textStyle);
            const auto& tapped = editor.textStylesListView->textStyles.at(size_t(buttons[i]->tag()));
            EXPECT_EQ(element->slabText()->textStyle->name, tapped->name);
            EXPECT_EQ(editor.textStylesListView->selectedTextStyle, tapped);
            EXPECT_EQ(elementCount(editor), 1);
        }
        EXPECT_EQ(editor.textStylesHistoryView->slabTextItemsArray.size(), historyBefore + 3);
        screenshot(road + "-three-styles");

        // TEXT: a change on each panel.
        auto textTab = [&](int index) {
            tap(*tabOf(*editor.textSubMenuBarView, index));
            settle(0.5);
            EXPECT_EQ(selectedTab(*editor.textSubMenuBarView), index);
            EXPECT_EQ(editor.textPanels()[size_t(index)]->alpha(), 1);
        };
        textTab(0); // HISTORY: the first drawing comes back, with HISTORY still selected
        const auto& history = editor.textStylesHistoryView->itemButtons();
        ASSERT_FALSE(history.empty());
        tap(*history.front());
        settle();
        ASSERT_TRUE(editor.selectedSlabTextElementView());
        EXPECT_EQ(editor.selectedSlabTextElementView()->slabText(),
                  editor.textStylesHistoryView->slabTextItemsArray.front());
        EXPECT_EQ(selectedTab(*editor.textSubMenuBarView), 0);
        tap(*tabOf(*editor.textSubMenuBarView, 1));
        settle(0.5);

        // The text: a double tap opens the text entry; typed text and DONE set it.
        auto element = editor.selectedSlabTextElementView();
        tap(*element, 2);
        settle();
        auto entry = shown<SCBEditTextViewController>();
        ASSERT_TRUE(entry) << "the text entry is on top after a double tap";
        entry->textTextView->setText("");
        screen->input().textInput("Sunny days ahead for all of us");
        settle(0.2);
        EXPECT_EQ(entry->textTextView->text(), "Sunny days ahead for all of us");
        screenshot(road + "-text-entry");
        tap(*entry->doneButton);
        settle(1.5);
        ASSERT_EQ(top(), &editor);
        element = editor.selectedSlabTextElementView();
        ASSERT_TRUE(element && element->slabText());
        EXPECT_EQ(element->designData()->text, "Sunny days ahead for all of us");
        EXPECT_EQ(elementCount(editor), 1);
        screenshot(road + "-new-text");

        textTab(2); // COLOR: a colour of the palette, in an order of its own
        auto palette = editor.textColorSettingsView->colorButtonsScrollView->subviews();
        ASSERT_GT(palette.size(), 4u);
        tap(*palette[4]);
        settle(0.5);
        {
            auto applied = editor.selectedSlabTextElementView()->designData()->colors;
            auto offered = editor.textColorSettingsView->colors.at(size_t(palette[4]->tag()));
            const auto byValue = [](const gfx::Color& a, const gfx::Color& b) {
                return std::tie(a.red, a.green, a.blue, a.alpha) < std::tie(b.red, b.green, b.blue, b.alpha);
            };
            std::sort(applied.begin(), applied.end(), byValue);
            std::sort(offered.begin(), offered.end(), byValue);
            EXPECT_EQ(applied, offered);
        }

        textTab(3); // SHADOW: a colour
        auto swatches = editor.textShadowSettingsView->colorButtonsScrollView->subviews();
        ASSERT_GT(swatches.size(), 2u);
        tap(*swatches[2]);
        slide(*editor.textShadowSettingsView->opacitySlider, 0.8f);
        settle(0.5);
        EXPECT_EQ(editor.selectedSlabTextElementView()->designData()->shadowColor,
                  editor.textShadowSettingsView->colors.at(2).front());
        EXPECT_NEAR(editor.selectedSlabTextElementView()->designData()->shadowOpacity, 0.8, 1e-6);

        textTab(4); // GRADIENT: its first showing fills the text with it; the direction turns
        EXPECT_EQ(editor.selectedSlabTextElementView()->designData()->gradientFillOpacity, 1);
        const auto points = editor.selectedSlabTextElementView()->designData()->gradientReferencePoints;
        // (A design opened again may already point the way of the first angle.)
        for (float angle : {200.0f, 110.0f}) {
            slide(*editor.textGradientSettingsView->directionSlider, angle);
            settle(0.3);
            if (editor.selectedSlabTextElementView()->designData()->gradientReferencePoints != points) break;
        }
        EXPECT_NE(editor.selectedSlabTextElementView()->designData()->gradientReferencePoints, points);

        textTab(5); // ERASER: the brush size
        slide(*editor.textEraserOptionsView->eraserSizeSlider, 45);
        settle(0.3);
        EXPECT_EQ(editor.selectedSlabTextElementView()->eraserSize(),
                  editor.textEraserOptionsView->eraserSizeSlider->value());

        textTab(6); // 3D ROTATE: the perspective
        slide(*editor.text3DOptionsView->perspectiveSlider, 0.8f);
        settle(0.3);
        EXPECT_NEAR(editor.selectedSlabTextElementView()->threeDimensionalPerspectiveValue(), 0.8, 1e-6);
        screenshot(road + "-text-panels");

        // BACKGROUND: the section, then each of its panels.
        tap(*editor.backgroundMainMenuButtonView);
        settle();
        EXPECT_TRUE(editor.backgroundMainMenuButtonView->selected());
        EXPECT_EQ(editor.backgroundMenuOptionsView->alpha(), 1);
        EXPECT_EQ(editor.textMenuOptionsView->alpha(), 0);
        auto backgroundTab = [&](int index) {
            tap(*tabOf(*editor.backgroundSubMenuBarView, index));
            settle(0.5);
            EXPECT_EQ(selectedTab(*editor.backgroundSubMenuBarView), index);
            EXPECT_EQ(editor.backgroundPanels()[size_t(index)]->alpha(), 1);
        };

        backgroundTab(0); // IMAGE: a colour from the picker replaces the background
        const gfx::Size canvas = editor.initialImageSize;
        tap(*editor.backgroundImageOptionsView->colorsButton);
        settle();
        auto picker = shown<Home>();
        ASSERT_TRUE(picker) << "the background picker is on top";
        EXPECT_EQ(picker->mode, 2);
        EXPECT_EQ(picker->selectedBackgroundOption, 4);
        screenshot(road + "-background-picker");
        picker->backgroundColorsCollectionView->layoutIfNeeded();
        auto tile =
            picker->backgroundColorsCollectionView->cellForItemAtIndexPath(ui::IndexPath::forItem(9, 0));
        ASSERT_TRUE(tile);
        tap(*tile);
        settle(1.5);
        ASSERT_EQ(top(), &editor) << "the picker closed";
        EXPECT_EQ(editor.initialImageSize, canvas);
        EXPECT_EQ(elementCount(editor), 1);
        const gfx::Color chosen = picker->backgroundColorsArray.at(8);
        const gfx::Color background = editor.initialImage->colorAt(5, 5);
        EXPECT_NEAR(background.red, chosen.red, 1.0 / 255);
        EXPECT_NEAR(background.green, chosen.green, 1.0 / 255);
        EXPECT_NEAR(background.blue, chosen.blue, 1.0 / 255);

        backgroundTab(1); // OVERLAYS: the second overlay
        auto overlays = editor.overlaysListView->overlayButtons();
        ASSERT_GT(overlays.size(), 1u);
        tap(*overlays[1]);
        settle();
        EXPECT_TRUE(editor.imageEditorView->overlay());
        EXPECT_NE(editor.sharedObject->overlayName, "No Overlay");

        backgroundTab(2); // FILTERS: the second filter
        auto filters = editor.filtersListView->filterButtons();
        ASSERT_GT(filters.size(), 1u);
        tap(*filters[1]);
        settle();
        ASSERT_TRUE(editor.imageEditorView->filter());
        EXPECT_EQ(editor.imageEditorView->filter()->objectId, filters[1]->filterID);

        backgroundTab(3); // ADJUSTMENTS: the brightness up
        ASSERT_FALSE(editor.adjustmentsView->optionButtons.empty());
        tap(*editor.adjustmentsView->optionButtons.front());
        settle(0.3);
        slide(*editor.adjustmentsView->intensitySlider, 0.3f);
        settle(0.3);
        EXPECT_NE(editor.imageEditorView->mainImageView()->brightness(), 0);
        screenshot(road + "-background-panels");

        // WATERMARK: a text watermark from the designer, then its colour and its font.
        tap(*editor.watermarkMainMenuButtonView);
        settle();
        EXPECT_TRUE(editor.watermarkMainMenuButtonView->selected());
        EXPECT_EQ(editor.watermarkMenuOptionsView->alpha(), 1);
        auto& list = *editor.watermarkSettingsView;
        const size_t watermarks = list.watermarks.size();
        tap(watermarks == 0 ? *list.firstTimeAddWatermarkButton : *list.listAddWatermarkButton);
        settle(0.5);
        auto how = shown<SCBAlertViewController>();
        ASSERT_TRUE(how) << "the question how to add a watermark is on top";
        EXPECT_EQ(how->messageText(), "How do you want to add a watermark?");
        screenshot(road + "-watermark-question");
        tap(*how->secondOptionButton());
        settle();
        auto designer = shown<SCBWatermarkDesignerViewController>();
        ASSERT_TRUE(designer) << "the watermark designer is on top";
        screen->input().textInput("SUNNY STUDIO");
        settle(0.2);
        screenshot(road + "-watermark-designer");
        tap(*designer->doneButton);
        settle();
        ASSERT_EQ(top(), &editor);
        auto active = SCBWatermarksManager::getActiveWatermark();
        ASSERT_TRUE(active);
        EXPECT_EQ(active->text, "SUNNY STUDIO");
        EXPECT_EQ(list.watermarks.size(), watermarks + 1);
        EXPECT_EQ(editor.imageEditorView->watermarkElementsView()->subviews().size(), 1u);
        EXPECT_FALSE(editor.watermarkSubMenuBarView->isHidden());

        auto watermarkTab = [&](int index) {
            tap(*tabOf(*editor.watermarkSubMenuBarView, index));
            settle(0.5);
            EXPECT_EQ(selectedTab(*editor.watermarkSubMenuBarView), index);
            EXPECT_EQ(editor.watermarkPanels()[size_t(index)]->alpha(), 1);
        };
        watermarkTab(1); // COLOR
        auto watermarkColours = editor.watermarkColorSettingsView->colorButtonsScrollView->subviews();
        ASSERT_GT(watermarkColours.size(), 3u);
        tap(*watermarkColours[3]);
        settle(0.5);
        EXPECT_EQ(SCBWatermarksManager::getActiveWatermark()->color,
                  editor.watermarkColorSettingsView->colors.at(size_t(watermarkColours[3]->tag())).front());
        watermarkTab(2); // FONT
        auto fonts = editor.watermarkFontSettingsView->fontButtons();
        ASSERT_GT(fonts.size(), 2u);
        tap(*fonts[2]);
        settle(0.5);
        EXPECT_EQ(SCBWatermarksManager::getActiveWatermark()->fontName,
                  editor.watermarkFontSettingsView->fonts.at(size_t(fonts[2]->tag()))->postScriptName);
        EXPECT_EQ(editor.imageEditorView->watermarkElementsView()->subviews().size(), 1u);
        screenshot(road + "-watermark-panels");

        tap(*editor.textMainMenuButtonView);
        settle();
        EXPECT_TRUE(editor.textMainMenuButtonView->selected());
        EXPECT_TRUE(editor.beganEditing);
    }

    // Share mode, the quality picked, "Save to Pictures": the album gets the export render.
    void saveAtQuality(Editor& editor, int quality, const std::string& road) {
        auto& panel = *editor.sharingOptionsView;
        ASSERT_TRUE(panel.qualityValue) << "the quality line shows once it is allowed";
        tap(*panel.qualityValue);
        settle(0.5);
        auto sheet = shown<ui::StringPickerSheet>();
        ASSERT_TRUE(sheet) << "the quality picker is on top";
        const auto& rows = sheet->rows();
        auto row = std::find(rows.begin(), rows.end(), std::to_string(quality));
        ASSERT_NE(row, rows.end());
        sheet->wheel().selectRow(int(row - rows.begin()), false);
        sheet->done();
        settle(0.5);
        EXPECT_EQ(top(), &editor);
        EXPECT_EQ(panel.qualityValue->text(), std::to_string(quality));

        const size_t saved = album().size();
        tap(*panel.shareButtons.at(SCBSharingOptionsView::Save));
        settle(0.5);
        if (auto consent = shown<ui::AlertController>();
            consent && consent->alertTitle() && consent->alertTitle()->find("Pictures") != std::string::npos)
            choose("OK");
        ASSERT_TRUE(settleUntil([&] { return album().size() == saved + 1 && !ui::ProgressHUD::isVisible(); }))
            << "the picture reaches the album";
        settle();
        screenshot(road + "-saved-at-" + std::to_string(quality));
        auto file = gfx::decodeImage(core::readFileData(album().back(), 256 << 20).value());
        ASSERT_TRUE(file.ok());
        const gfx::Size points = Editor::exportSizeForImageSize(editor.initialImageSize, false);
        const double pixelsPerPoint = quality <= 5 ? 1 : 2;
        EXPECT_EQ((*file)->pixelWidth(), int(points.width * pixelsPerPoint)) << "quality " << quality;
        EXPECT_EQ((*file)->pixelHeight(), int(points.height * pixelsPerPoint)) << "quality " << quality;
    }

    void share(Editor& editor, const std::string& road) {
        tap(*editor.shareButton);
        settle();
        // After an even number of shares, share mode offers the sibling application once: it is
        // declined.
        if (auto card = shown<SCBClipvistaAdViewController>()) {
            ++promotionsShown;
            settle(0.5); // it has come in before it is answered
            screenshot(road + "-promotion");
            card->cancelButtonTapped();
            settle(0.5);
            choose("No, Thanks");
            settle();
            ASSERT_EQ(top(), &editor) << "the promotion closed";
        }
        EXPECT_TRUE(editor.isInShareMode());
        EXPECT_EQ(editor.shareButton->titleForState(ui::ControlState::Normal), "DONE");
        screenshot(road + "-share-mode");
        saveAtQuality(editor, 4, road);
        saveAtQuality(editor, 8, road);
        tap(*editor.shareButton);
        settle();
        EXPECT_FALSE(editor.isInShareMode());
    }

    // BACK: home again on the tab it showed, the design saved and listed under PROJECTS.
    std::string back(Editor& editor) {
        const std::int32_t tab = home()->selectedBackgroundOption;
        const int before = projectCount();
        tap(*editor.backButton);
        settleUntil([&] { return top() == home().get(); });
        settle();
        EXPECT_EQ(top(), home().get()) << "the home screen is on top after BACK";
        EXPECT_EQ(home()->selectedBackgroundOption, tab);
        EXPECT_EQ(home()->selectedBackgroundOptionButton, home()->buttonForBackgroundOption(tab));
        EXPECT_EQ(int(home()->projectsArray.size()), before + (editor.startingProject ? 0 : 1));
        EXPECT_EQ(home()->projectsCollectionView->numberOfItemsInSection(0),
                  int(home()->projectsArray.size()));
        EXPECT_FALSE(home()->projectsCollectionView->isHidden());
        return editor.startingProject ? editor.startingProject->projectID : std::string();
    }

    // The project's cell, tapped: the sheet of Edit, Duplicate, Delete and Cancel.
    void openSheetOfProject(const std::string& id) {
        if (home()->selectedBackgroundOption != 5) {
            tapTab(home()->projectsButton);
            ASSERT_EQ(home()->selectedBackgroundOption, 5);
        }
        int item = -1;
        for (size_t i = 0; i < home()->projectsArray.size(); ++i)
            if (home()->projectsArray[i]->projectID == id) item = int(i);
        ASSERT_GE(item, 0) << id << " is listed";
        auto& grid = *home()->projectsCollectionView;
        grid.layoutIfNeeded();
        auto cell = grid.cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0));
        ASSERT_TRUE(cell);
        tap(*cell);
        settle();
        auto sheet = shown<ui::AlertController>();
        ASSERT_TRUE(sheet) << "the project's sheet is on top";
        EXPECT_EQ(testing_support::alertActionTitles(sheet.get()),
                  (std::vector<std::string>{"Edit", "Duplicate", "Delete", "Cancel"}));
    }

    std::shared_ptr<Editor> reopen(const std::string& id) {
        openSheetOfProject(id);
        choose("Edit");
        settle(1.5);
        auto editor = shown<Editor>();
        EXPECT_TRUE(editor) << "the editor is on top after Edit";
        if (editor) {
            EXPECT_TRUE(editor->startingProject);
            if (editor->startingProject) EXPECT_EQ(editor->startingProject->projectID, id);
        }
        return editor;
    }

    gfx::ImagePtr canvasPixels(Editor& editor) {
        editor.imageEditorView->layoutIfNeeded();
        auto image = ui::Renderer::snapshot(*editor.imageEditorView->layer(), 2);
        EXPECT_TRUE(image.ok());
        return image.ok() ? *image : nullptr;
    }

    // Everything after reaching the editor: editing, sharing, BACK, the project listed, opened
    // again and equal, duplicated and deleted.
    void walk(const std::shared_ptr<Editor>& editor, const std::string& road) {
        ASSERT_TRUE(editor);
        edit(*editor, road);
        if (HasFatalFailure()) return;
        share(*editor, road);
        if (HasFatalFailure()) return;
        const DesignFields design = designOf(*editor);
        const gfx::ImagePtr pixels = canvasPixels(*editor);
        const std::string id = back(*editor);
        ASSERT_FALSE(id.empty()) << "BACK saved the design";
        screenshot(road + "-listed");

        auto reopened = reopen(id);
        ASSERT_TRUE(reopened);
        settle();
        screenshot(road + "-reopened");
        const DesignFields again = designOf(*reopened);
        for (const auto& [field, value] : design)
            EXPECT_EQ(again.count(field) ? again.at(field) : "(missing)", value) << road << ": " << field;
        EXPECT_EQ(again.size(), design.size()) << road;
        const gfx::ImagePtr pixelsAgain = canvasPixels(*reopened);
        ASSERT_TRUE(pixels && pixelsAgain);
        // The archive keeps reals at single precision, so a text can come back a few millionths of
        // a point off, and now and then that carries an outline point of a glyph across one of the
        // rasteriser's 1/64 pixel steps: the pixels along its edges change by a few levels, each
        // still within the range of the pixels around it before. A changed colour, fill, shadow or
        // place is not.
        const int outside = testing_support::pixelsOutsideNeighbourhood(*pixels, *pixelsAgain, 2);
        EXPECT_EQ(outside, 0) << road << ": pixels of the canvas drawn again unlike any around them before";
        if (outside != 0) {
            testing_support::saveScreenshot(*pixels, "road-" + road + "-canvas-before");
            testing_support::saveScreenshot(*pixelsAgain, "road-" + road + "-canvas-after");
        }
        EXPECT_FALSE(reopened->beganEditing);
        back(*reopened); // nothing edited: closes at once

        const int listed = int(home()->projectsArray.size());
        openSheetOfProject(id);
        choose("Duplicate");
        settleUntil([&] { return int(home()->projectsArray.size()) == listed + 1; });
        ASSERT_EQ(int(home()->projectsArray.size()), listed + 1) << road << ": duplicated";
        const std::string copy = home()->projectsArray.front()->projectID;
        EXPECT_NE(copy, id);
        EXPECT_EQ(top(), home().get());
        screenshot(road + "-duplicated");

        openSheetOfProject(copy);
        choose("Delete");
        EXPECT_EQ(shown<ui::AlertController>()->message(), "Are you sure you want to delete this project?");
        choose("Yes");
        settle();
        EXPECT_EQ(int(home()->projectsArray.size()), listed) << road << ": deleted";
        EXPECT_EQ(projectCount(), listed);
        EXPECT_EQ(top(), home().get());
        screenshot(road + "-deleted");
    }
};

TEST_F(WholeRoad, EveryRoadFromTheFirstStartToTheAlbum) {
    SCOPED_TRACE("styles drawn from seed " + std::to_string(seed) +
                 " (SCRIBLO_ROAD_SEED=" + std::to_string(seed) + " draws the same)");
    // The quality line of the share panel, as the info card's switch allows it.
    core::UserDefaults::standard().setBool(true, "allow_quality_change");
    launchAndAcceptTheTerms();
    if (HasFatalFailure()) return;

    walk(colourTileRoad(), "colour");
    if (HasFatalFailure()) return;
    walk(presetRoad(), "preset");
    if (HasFatalFailure()) return;
    walk(stockPhotoRoad(), "stock");
    if (HasFatalFailure()) return;
    walk(photoRoad(), "photo");
    if (HasFatalFailure()) return;

    // A saved project is a road of its own: opened from PROJECTS, edited and shared again.
    ASSERT_FALSE(home()->projectsArray.empty());
    const std::string id = home()->projectsArray.back()->projectID;
    walk(reopen(id), "project");

    // Two saves on every road, each a file in the album; the promotion came once.
    EXPECT_EQ(album().size(), 10u);
    EXPECT_EQ(promotionsShown, 1);
}

} // namespace
