// The STOCK IMAGES tab of the home screen: the featured catalogue or a search of one of the two
// photo services, with further pages of results as the grid is pulled past its end, and the
// download of a tapped photo to the crop road.

#include "home/SCBBackgroundSelectViewController.h"

#include "content/SCBBackgroundImageObject.h"
#include "content/SCBContentManager.h"
#include "content/SCBNetworkHandler.h"
#include "foundation/KXStringWithFormat.h"
#include "foundation/QRVErrors.h"
#include "foundation/SCBButton.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBUIManager.h"
#include "foundation/SCBWebViewController.h"
#include "foundation/UIImageExtension.h"
#include "foundation/UIViewExtension.h"
#include "model/SCBSharedObject.h"
#include "platform/core/Random.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageNamed.h"
#include "platform/net/ImageLoader.h"
#include "platform/net/NetError.h"
#include "platform/net/Reachability.h"
#include "platform/services/ImageViewURLLoading.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/collection/CollectionView.h"
#include "platform/ui/collection/CollectionViewLayoutAttributes.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/scroll/ScrollView.h"
#include "platform/ui/text/TextField.h"

namespace {

// Runs the stock-images page of the background picker: it builds the search field, the source
// button in the field's right view, the grid and a warning panel, and loads either the featured
// list or a keyword search from the active source into stockImagesArray. A new search sets
// stockImagePagingPageNumber to 1 and replaces the list. Pulling the grid past its end raises the
// page number and appends the answer, guarded by stockImagePagingInProgress and by a check that
// source, keyword and page still match when the answer arrives. Clearing the field goes back to
// the Bundle source and the featured list. Tapping a photo downloads it through SCBNetworkHandler,
// scales it by its longer side to the output resolution and passes it to processImage; callbacks
// reach the controller through weak pointers and leave it alone once it is gone.
constexpr const char* kPixabayTitle = "PIXABAY";
constexpr const char* kUnsplashTitle = "UNSPLASH";
// Used both as a localization key and as the default warning text; the label is reset to it after
// each successful featured load, so a later empty list shows this text.
constexpr const char* kConnectionWarning = "Couldn't be loaded,\ncheck your internet connection";
// Compared with the error's description in getFeaturedStockImages: only an error whose description
// is exactly this text gets the authentication warning, and every other error gets the connection
// warning.
constexpr const char* kAuthenticationWarning = "Authentication couldn't be completed";
constexpr double kSearchFieldInset = 10;
constexpr double kSearchFieldHeight = 45;
// The right view is 100 by 43 points; the source button starts one width to the right (x 100),
// outside it, and is slid between x 100 and x 0 by
// setStockImageSearchTextFieldRightViewButtonWithAlpha.
constexpr double kRightViewWidth = 100;
constexpr double kRightViewHeight = 43;
// A next page is asked for once the grid is pulled this far past its end.
constexpr double kPagingPull = 50;
// Height of the activity indicator's frame inside the grid footer; its width follows the footer's.
constexpr double kFooterHeight = 50;
// Thumbnails are kept as long as the loader's cache allows; a server that stalls is left early.
constexpr double kThumbnailTimeout = 604800;
constexpr double kThumbnailConnectTimeout = 15;
constexpr std::int64_t kThumbnailLowSpeedLimit = 1024;
constexpr double kThumbnailLowSpeedTime = 30;

// Looks up the localized text for a key; each key in this file is the English text itself.
std::string text(const char* key) {
    return SCBConstants::getLocalizedString(key);
}

// A theme colour by type with the given alpha; the default of 1 leaves it opaque.
gfx::Color colour(SCBColorType type, double alpha = 1) {
    return SCBUIManager::colorWithType(type).withAlpha(alpha);
}

// True for every reachability status except NotReachable. It is checked before the return-key
// search and the retry, but not before paging, the source button or the featured load after
// clearing.
bool isOnline() {
    return net::Reachability::shared().currentReachabilityStatus() != net::NotReachable;
}

} // namespace

// Building and layout -------------------------------------------------------------------------------

void SCBBackgroundSelectViewController::buildStockPage() {
    auto self = std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    std::weak_ptr<SCBBackgroundSelectViewController> weak = self;
    // Wraps a member function as a control handler that holds the controller only weakly, so the
    // buttons never keep it alive and a tap after it is gone does nothing.
    auto action = [weak](void (SCBBackgroundSelectViewController::*handler)()) {
        return [weak, handler](ui::Control&, const ui::Event*) {
            if (auto s = weak.lock()) (s.get()->*handler)();
        };
    };

    // One indicator for the whole page: stockFooter moves it into whichever footer is dequeued,
    // and requestNextStockPage starts and stops it.
    activityIndicatorView = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);

    auto field = ui::TextField::create();
    // With the controller as delegate, the field's return key and edits reach
    // textFieldShouldReturn and textFieldShouldChangeCharactersInRange below.
    field->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));
    field->setPlaceholder(text("SEARCH STOCK IMAGES"));
    field->setTextColor(colour(SCBColorType::Black));
    field->setFont(SCBUIManager::fontWithSize(17));
    field->setBackgroundColor(colour(SCBColorType::OffWhite));
    field->layer()->setCornerRadius(8);
    field->layer()->setBorderWidth(1);
    field->layer()->setBorderColor(gfx::Color{2.0 / 3, 2.0 / 3, 2.0 / 3, 1});
    field->setClipsToBounds(true);
    field->setAutocorrectionType(ui::TextAutocorrectionType::No);
    field->setAutocapitalizationType(ui::TextAutocapitalizationType::AllCharacters);
    field->setKeyboardType(ui::KeyboardType::WebSearch);
    field->setReturnKeyType(ui::ReturnKeyType::Search);
    auto magnifier = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, 35, kRightViewHeight});
    magnifier->setImage(gfx::imageNamed("MagnifyingGlassIcon"));
    magnifier->setContentMode(ui::ContentMode::Center);
    field->setLeftView(magnifier);
    field->setLeftViewMode(ui::TextFieldViewMode::Always);
    // Taps are off while the source button is hidden; the setter turns them back on only when the
    // alpha is above 0.
    stockImageSearchTextFieldRightView = ui::View::create({0, 0, kRightViewWidth, kRightViewHeight});
    stockImageSearchTextFieldRightView->setUserInteractionEnabled(false);
    field->setRightView(stockImageSearchTextFieldRightView);
    field->setRightViewMode(ui::TextFieldViewMode::Always);
    stockImagesContainerView->addSubview(field);
    stockImageSearchTextField = field;

    // Placed at x 100 inside a 100-wide right view and at alpha 0, so it starts out of sight until
    // a keyword is typed or searched.
    auto source =
        std::make_shared<ui::Button>(gfx::Rect{kRightViewWidth, 0, kRightViewWidth, kRightViewHeight});
    source->setAlpha(0);
    source->setTitle(text(kPixabayTitle));
    source->titleLabel()->setFont(SCBUIManager::fontWithSize(17));
    source->setBackgroundColor(colour(SCBColorType::DarkSlate));
    source->setTitleEdgeInsets({0, -15, 0, 0});
    // The triangle keeps to the strip 80-90 points from the button's left, after the title: laid
    // out beside the title as a button's own image, it would be centred with it and cover it.
    auto triangle = std::make_shared<ui::ImageView>(gfx::Rect{80, 0, 10, kRightViewHeight});
    triangle->setImage(gfx::imageNamed("DownTriangleSmall"));
    triangle->setContentMode(ui::ContentMode::Center);
    source->addSubview(triangle);
    source->addAction(
        ui::ControlEvents::TouchUpInside,
        action(&SCBBackgroundSelectViewController::tappedStockImageSearchTextFieldRightViewButton));
    stockImageSearchTextFieldRightView->addSubview(source);
    stockImageSearchTextFieldRightViewButton = source;

    // Hidden until the field has text; the edit, return and clear handlers switch it.
    clearStockImageSearchTextFieldButton = std::make_shared<ui::Button>();
    clearStockImageSearchTextFieldButton->setImage(gfx::imageNamed("CrossIcon"));
    clearStockImageSearchTextFieldButton->setHidden(true);
    clearStockImageSearchTextFieldButton->addAction(
        ui::ControlEvents::TouchUpInside,
        action(&SCBBackgroundSelectViewController::tappedClearStockImageSearchTextFieldButton));
    stockImagesContainerView->addSubview(clearStockImageSearchTextFieldButton);

    // The identifiers registered here are the ones stockImageCell and stockFooter dequeue with;
    // the footer uses the footer kind as its identifier too.
    stockImagesCollectionView = makeGrid(stockImagesContainerView);
    stockImagesCollectionView->registerClass<SCBBackgroundImageCell>("StockImageCell");
    stockImagesCollectionView->registerClassForSupplementaryViewOfKind<ui::CollectionReusableView>(
        ui::kCollectionElementKindSectionFooter, ui::kCollectionElementKindSectionFooter);

    // Covers the same frame as the grid and stays hidden until a featured load fails or comes back
    // empty.
    stockImagesLoadingWarningContainerView = ui::View::create();
    stockImagesLoadingWarningContainerView->setBackgroundColor(gfx::Color::clear());
    stockImagesLoadingWarningContainerView->setHidden(true);
    stockImagesContainerView->addSubview(stockImagesLoadingWarningContainerView);
    stockImagesLoadingWarningLabel = std::make_shared<ui::Label>();
    stockImagesLoadingWarningLabel->setFont(SCBUIManager::fontWithSize(20));
    stockImagesLoadingWarningLabel->setBackgroundColor(gfx::Color::clear());
    stockImagesLoadingWarningLabel->setText(text(kConnectionWarning));
    stockImagesLoadingWarningLabel->setTextColor(colour(SCBColorType::DarkSlate));
    // Two lines, matching the line break in the connection warning.
    stockImagesLoadingWarningLabel->setNumberOfLines(2);
    stockImagesLoadingWarningLabel->setTextAlignment(txt::TextAlignment::Center);
    stockImagesLoadingWarningContainerView->addSubview(stockImagesLoadingWarningLabel);
    stockImagesLoadingRetryButton = SCBButton::create();
    stockImagesLoadingRetryButton->setTitle(text("TAP TO RETRY"));
    stockImagesLoadingRetryButton->setBackgroundColor(colour(SCBColorType::NearBlack));
    stockImagesLoadingRetryButton->titleLabel()->setFont(SCBUIManager::fontWithSize(20));
    stockImagesLoadingRetryButton->setTitleColor(colour(SCBColorType::White));
    stockImagesLoadingRetryButton->titleLabel()->setNumberOfLines(0);
    stockImagesLoadingRetryButton->titleLabel()->setTextAlignment(txt::TextAlignment::Center);
    stockImagesLoadingRetryButton->layer()->setCornerRadius(5);
    stockImagesLoadingRetryButton->addAction(
        ui::ControlEvents::TouchUpInside,
        action(&SCBBackgroundSelectViewController::tappedStockImagesLoadingRetryButton));
    stockImagesLoadingWarningContainerView->addSubview(stockImagesLoadingRetryButton);

    // Moving between pages puts the keyboard away.
    backgroundOptionsScrollView->setDelegate(
        std::static_pointer_cast<ui::ScrollViewDelegate>(std::static_pointer_cast<ui::CollectionViewDelegate>(
            std::static_pointer_cast<ui::CollectionViewDelegateFlowLayout>(self))));
}

void SCBBackgroundSelectViewController::layoutStockPage(gfx::Size page) {
    // Inset 10 points on every side and 45 tall; for a page 375 wide the field runs from x 10 to
    // 365.
    const gfx::Rect field{kSearchFieldInset, kSearchFieldInset, page.width - 2 * kSearchFieldInset,
                          kSearchFieldHeight};
    stockImageSearchTextField->setFrame(field);
    // A square of the field's height whose right edge is 95 points left of the field's; with the
    // 375-wide page it spans x 225 to 270.
    clearStockImageSearchTextFieldButton->setFrame(
        {field.maxX() - 95 - field.height(), field.y(), field.height(), field.height()});
    // The grid starts 10 points below the field (y 65 with these constants) and takes the rest of
    // the page, its height clamped at 0 on a page shorter than that.
    const double top = field.maxY() + kSearchFieldInset;
    const gfx::Rect below{0, top, page.width, std::max(0.0, page.height - top)};
    stockImagesCollectionView->setFrame(below);
    stockImagesLoadingWarningContainerView->setFrame(below);
    // The label is 60 tall and centred on middle, and the retry button sits 40 points below it;
    // for a grid 500 tall, middle is 210, the label spans 180 to 240 and the button 250 to 290.
    const double middle = below.height() / 2 - 40;
    stockImagesLoadingWarningLabel->setFrame({0, middle - 30, below.width(), 60});
    // The button is 30 points wider than its title and centred across the grid.
    const double retryWidth = stockImagesLoadingRetryButton->textWidth() + 30;
    stockImagesLoadingRetryButton->setFrame({(below.width() - retryWidth) / 2, middle + 40, retryWidth, 40});
}

// Source ---------------------------------------------------------------------------------------------

void SCBBackgroundSelectViewController::setActiveStockImagesSource(std::int32_t source) {
    activeStockImagesSource = source;
    // Only Pixabay and Unsplash retitle the button; Bundle leaves the old title, which is why
    // tappedClearStockImageSearchTextFieldButton sets it itself.
    if (source == SCBStockImagesSourcePixabay)
        stockImageSearchTextFieldRightViewButton->setTitle(text(kPixabayTitle));
    else if (source == SCBStockImagesSourceUnsplash)
        stockImageSearchTextFieldRightViewButton->setTitle(text(kUnsplashTitle));
    // The picker's record belongs to the editor's design: it learns the source only with a chosen
    // picture (the selection records it), so a cancelled picker changes nothing.
    if (mode == 1) sharedObject->stockImagesSource = SCBStockImagesSource(source);
}

void SCBBackgroundSelectViewController::setStockImageSearchTextFieldRightViewButtonWithAlpha(
    double alpha, float horizontalPosition) {
    // Called with (1, 0) to show the button at the right view's left edge and with (0, 100) to
    // hide it beyond the right edge, both inside 0.3-second animations.
    stockImageSearchTextFieldRightView->setUserInteractionEnabled(alpha > 0);
    stockImageSearchTextFieldRightViewButton->setAlpha(alpha);
    qrv_setHorizontalPosition(*stockImageSearchTextFieldRightViewButton, horizontalPosition);
    // The title follows the active source again here; a Bundle source leaves it as it is.
    if (activeStockImagesSource == SCBStockImagesSourceUnsplash)
        stockImageSearchTextFieldRightViewButton->setTitle(text(kUnsplashTitle));
    else if (activeStockImagesSource == SCBStockImagesSourcePixabay)
        stockImageSearchTextFieldRightViewButton->setTitle(text(kPixabayTitle));
}

// Opening, featured list, retry ------------------------------------------------------------------------

void SCBBackgroundSelectViewController::openStockList() {
    // A keyword saved under this key opens the page on a search instead of the featured list.
    const auto keyword = core::UserDefaults::standard().stringForKey("DefaultSearchImageKeywordForUser");
    if (!keyword) {
        getFeaturedStockImages();
        return;
    }
    stockImageSearchTextField->setText(*keyword);
    clearStockImageSearchTextFieldButton->setHidden(false);
    setStockImageSearchTextFieldRightViewButtonWithAlpha(1, 0);
    // The tap handler below flips the source before searching, so setting Unsplash here makes the
    // search run on Pixabay: Unsplash becomes Pixabay in its transition, then runNewStockSearch
    // uses Pixabay. No online check is made on this path.
    setActiveStockImagesSource(SCBStockImagesSourceUnsplash);
    tappedStockImageSearchTextFieldRightViewButton();
}

void SCBBackgroundSelectViewController::getFeaturedStockImages() {
    ui::ProgressHUD::show();
    std::weak_ptr<SCBBackgroundSelectViewController> weak =
        std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    SCBContentManager::getAppStockImagesWithCompletionBlock(
        [weak](std::optional<SCBContentManager::BackgroundList> list, std::optional<core::Error> error) {
            // The HUD is dismissed even if the controller is gone, since show was called before
            // the request.
            ui::ProgressHUD::dismiss();
            auto self = weak.lock();
            if (!self) return;
            // On failure the old list and grid are left as they were; only the warning panel is
            // shown over them.
            if (error) {
                self->stockImagesLoadingWarningLabel->setText(
                    text(error->description == kAuthenticationWarning ? kAuthenticationWarning
                                                                      : kConnectionWarning));
                self->stockImagesLoadingWarningContainerView->setHidden(false);
                return;
            }
            self->stockImagesLoadingWarningLabel->setText(text(kConnectionWarning));
            self->stockImagesLoadingWarningContainerView->setHidden(true);
            // An empty answer shows the panel with the connection text set just above, again
            // keeping the old list.
            if (!list || list->empty()) {
                self->stockImagesLoadingWarningContainerView->setHidden(false);
                return;
            }
            self->stockImagesArray = std::move(*list);
            self->stockImagesCollectionView->reloadData();
        });
}

void SCBBackgroundSelectViewController::tappedStockImagesLoadingRetryButton() {
    // The button pops whether or not a request follows; offline, only the HUD error appears.
    animateWithPopScaleMultipler(*stockImagesLoadingRetryButton, 0.9, 0);
    if (isOnline())
        getFeaturedStockImages();
    else
        ui::ProgressHUD::showErrorWithStatus(text("Internet Connection Required"));
}

// Searches -------------------------------------------------------------------------------------------

void SCBBackgroundSelectViewController::searchBackgroundsOn(std::int32_t source, const std::string& keyword,
                                                            StockSearchCompletion completion) {
    // Kept as typed: the content layer encodes it for every request, this page's and the next.
    escapedKeyword = keyword;
    // Any other source, such as Bundle, sends nothing and the completion is never called. The page
    // number is read at call time, so callers set stockImagePagingPageNumber before calling.
    if (source == SCBStockImagesSourceUnsplash)
        SCBContentManager::searchUnsplashImageWithSearchTerm(escapedKeyword, stockImagePagingPageNumber,
                                                             kStockResultsPerPage, std::move(completion));
    else if (source == SCBStockImagesSourcePixabay)
        SCBContentManager::searchPixabayImageWithSearchQuery(escapedKeyword, stockImagePagingPageNumber,
                                                             kStockResultsPerPage, std::move(completion));
}

// A new search (return key, source button) for the field's text on the active source, page 1 being
// set by the caller; its records replace the list.
void SCBBackgroundSelectViewController::runNewStockSearch() {
    // The HUD is shown here and ended by the completion with a dismiss or an error status; errors
    // and empty results show even if the controller is gone.
    ui::ProgressHUD::show();
    std::weak_ptr<SCBBackgroundSelectViewController> weak =
        std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    searchBackgroundsOn(
        activeStockImagesSource, stockImageSearchTextField->text(),
        [weak](std::optional<SCBContentManager::BackgroundList> list, std::optional<core::Error> error) {
            // On an error or an empty answer the previous list stays in the grid.
            if (error) {
                ui::ProgressHUD::showErrorWithStatus(error->description);
                return;
            }
            if (!list || list->empty()) {
                ui::ProgressHUD::showErrorWithStatus(text("Couldn't Find Any Image"));
                return;
            }
            ui::ProgressHUD::dismiss();
            auto self = weak.lock();
            if (!self) return;
            auto& grid = *self->stockImagesCollectionView;
            // Scrolls the grid back to the top, animated, before the new list replaces the old
            // one.
            grid.setContentOffset({grid.contentOffset().x, 0}, true);
            // A warning left by the featured list would otherwise lie over the results.
            self->stockImagesLoadingWarningContainerView->setHidden(true);
            self->stockImagesArray = std::move(*list);
            grid.reloadData();
        });
}

bool SCBBackgroundSelectViewController::textFieldShouldReturn(ui::TextField& textField) {
    // Returning false with empty text keeps the keyboard up and starts nothing.
    if (textField.text().empty()) return false;
    textField.resignFirstResponder();
    if (isOnline()) {
        // The first search after clearing moves off Bundle to Pixabay; otherwise the current
        // source is kept, unlike the source button, which flips it.
        if (activeStockImagesSource == SCBStockImagesSourceBundle)
            setActiveStockImagesSource(SCBStockImagesSourcePixabay);
        stockImagePagingPageNumber = 1;
        runNewStockSearch();
    } else {
        ui::ProgressHUD::showErrorWithStatus(text("Internet Connection Required"));
    }
    // Shown even when offline and no search ran, so the field keeps its clear and source buttons.
    clearStockImageSearchTextFieldButton->setHidden(false);
    auto self = std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    ui::View::animate(0.3, [self] { self->setStockImageSearchTextFieldRightViewButtonWithAlpha(1, 0); });
    return true;
}

bool SCBBackgroundSelectViewController::textFieldShouldChangeCharactersInRange(
    ui::TextField& textField, ui::TextRange range, const std::string& replacement) {
    // Lengths in UTF-16 units, as the field's ranges are.
    const auto newLength = std::int64_t(textField.length()) + std::int64_t(txt::utf16Length(replacement)) -
                           std::int64_t(range.length);
    auto self = std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    ui::View::animate(0.3, [self, newLength] {
        self->clearStockImageSearchTextFieldButton->setHidden(newLength == 0);
        if (newLength > 0)
            self->setStockImageSearchTextFieldRightViewButtonWithAlpha(1, 0);
        else
            self->setStockImageSearchTextFieldRightViewButtonWithAlpha(0, float(kRightViewWidth));
    });
    return true;
}

void SCBBackgroundSelectViewController::tappedStockImageSearchTextFieldRightViewButton() {
    // Each tap starts a new search from page 1.
    stockImagePagingPageNumber = 1;
    // From a cleared field Bundle first becomes Pixabay and the flip below then makes it Unsplash,
    // so the first tap searches Unsplash.
    if (activeStockImagesSource == SCBStockImagesSourceBundle)
        setActiveStockImagesSource(SCBStockImagesSourcePixabay);
    auto self = std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    std::weak_ptr<SCBBackgroundSelectViewController> weak = self;
    ui::ViewAnimation::transition(
        *stockImageSearchTextFieldRightViewButton, 0.4, ui::AnimationOptions::TransitionCrossDissolve,
        [self] {
            // The flip happens inside the cross-dissolve so the new title fades in; the search
            // starts only in the completion, after the source has changed, so it goes to the new
            // source.
            self->setActiveStockImagesSource(self->activeStockImagesSource == SCBStockImagesSourcePixabay
                                                 ? SCBStockImagesSourceUnsplash
                                                 : SCBStockImagesSourcePixabay);
        },
        [weak](bool) {
            auto s = weak.lock();
            if (!s) return;
            s->runNewStockSearch();
            s->view()->endEditing(true);
        });
}

void SCBBackgroundSelectViewController::tappedClearStockImageSearchTextFieldButton() {
    // setActiveStockImagesSource leaves the title alone for Bundle, hence the explicit PIXABAY
    // title next.
    setActiveStockImagesSource(SCBStockImagesSourceBundle);
    stockImageSearchTextFieldRightViewButton->setTitle(text(kPixabayTitle));
    stockImagesCollectionView->setContentOffset({stockImagesCollectionView->contentOffset().x, 0}, true);
    stockImageSearchTextField->resignFirstResponder();
    clearStockImageSearchTextFieldButton->setHidden(true);
    stockImageSearchTextField->setText("");
    auto self = std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    ui::View::animate(0.3, [self] {
        self->setStockImageSearchTextFieldRightViewButtonWithAlpha(0, float(kRightViewWidth));
    });
    // Reloads the featured list with no online check; a failure shows the warning panel.
    getFeaturedStockImages();
}

// Next pages -----------------------------------------------------------------------------------------

void SCBBackgroundSelectViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // Offsets that move during an orientation change are ignored, so they neither dismiss the
    // keyboard nor ask for pages.
    if (orientationChangeInProgress) return;
    if (&scrollView == backgroundOptionsScrollView.get()) {
        if (stockImageSearchTextField) stockImageSearchTextField->resignFirstResponder();
        return;
    }
    // Paging happens only on the stock grid, only while selectedBackgroundOption is 3, never for
    // the featured Bundle list and never while a page is pending.
    if (&scrollView != stockImagesCollectionView.get() || selectedBackgroundOption != 3 ||
        activeStockImagesSource == SCBStockImagesSourceBundle || stockImagePagingInProgress)
        return;
    // Strictly more than the pull past the end.
    if (scrollView.contentOffset().y - kPagingPull >
        scrollView.contentSize().height - scrollView.frame().height())
        requestNextStockPage();
}

void SCBBackgroundSelectViewController::requestNextStockPage() {
    // The flag is set first so the scroll events that follow ask for nothing more until the
    // completion clears it.
    stockImagePagingInProgress = true;
    // Raised before the request because searchBackgroundsOn reads it as the page to fetch. It is
    // not lowered on error or an empty answer, so the next pull asks for the page after.
    ++stockImagePagingPageNumber;
    stockImagesCollectionView->collectionViewLayout()->invalidateLayout();
    activityIndicatorView->startAnimating();
    // The page belongs to this search: one that arrives after a new search has replaced the list
    // (another source, keyword or page) is dropped.
    const std::int32_t source = activeStockImagesSource;
    const std::string keyword = escapedKeyword;
    const int page = stockImagePagingPageNumber;
    std::weak_ptr<SCBBackgroundSelectViewController> weak =
        std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    searchBackgroundsOn(source, keyword,
                        [weak, source, keyword, page](std::optional<SCBContentManager::BackgroundList> list,
                                                      std::optional<core::Error> error) {
                            auto self = weak.lock();
                            if (!self) return;
                            // The flag and the indicator are cleared for every outcome, the
                            // dropped stale case included, so paging can start again.
                            self->stockImagePagingInProgress = false;
                            self->activityIndicatorView->stopAnimating();
                            auto& grid = *self->stockImagesCollectionView;
                            // A new search sets the page back to 1 and a next page is at least 2,
                            // so any new search started meanwhile fails this check even with the
                            // same source and keyword.
                            if (self->activeStockImagesSource != source || self->escapedKeyword != keyword ||
                                self->stockImagePagingPageNumber != page) {
                                grid.collectionViewLayout()->invalidateLayout();
                                return;
                            }
                            if (error) {
                                grid.collectionViewLayout()->invalidateLayout();
                                ui::ProgressHUD::showErrorWithStatus(error->description);
                                return;
                            }
                            if (!list || list->empty()) {
                                grid.collectionViewLayout()->invalidateLayout();
                                return;
                            }
                            ui::ProgressHUD::dismiss();
                            // Appends this page's records after the ones already shown and reloads
                            // the grid.
                            self->stockImagesArray.insert(self->stockImagesArray.end(), list->begin(),
                                                          list->end());
                            grid.reloadData();
                        });
}

void SCBBackgroundSelectViewController::scrollViewWillBeginDecelerating(ui::ScrollView&) {
    // Stops text editing in the view, which puts the keyboard away once a drag is released into a
    // glide.
    view()->endEditing(true);
}

// Cells ----------------------------------------------------------------------------------------------

float SCBBackgroundSelectViewController::stockCellFadeDuration(int row, core::RandomSource& random) {
    // hundredths is 1 plus random.uniform(100), giving a random share of the duration. For row 0
    // with hundredths 50 the result is 0.25 + 12/36, about 0.58 seconds; row 12 gets no stagger
    // and only the random share.
    const int hundredths = 1 + int(random.uniform(100));
    const double share = float(hundredths) / 100.0f;
    const double stagger = float(12 - row) / 36.0f;
    return float(share * 0.5 + stagger);
}

std::shared_ptr<ui::CollectionViewCell>
SCBBackgroundSelectViewController::stockImageCell(ui::CollectionView& grid, const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<SCBBackgroundImageCell>(
        grid.dequeueReusableCell("StockImageCell", indexPath));
    // The item is taken to be within stockImagesArray; the grid's count is expected to come from
    // the same list.
    const auto& record = *stockImagesArray[size_t(indexPath.item)];
    // Cleared first so a reused cell does not show the previous thumbnail while the new one loads.
    cell->imageView->setImage(nullptr);
    net::URLImageRequest request;
    // A record without a thumbnail URL gives an empty URL; a cached thumbnail is used before any
    // download.
    request.url = record.thumbnailImageURL.value_or("");
    request.cachePolicy = net::URLRequestCachePolicy::ReturnCacheDataElseLoad;
    request.timeoutInterval = kThumbnailTimeout;
    request.connectTimeout = kThumbnailConnectTimeout;
    request.lowSpeedLimit = kThumbnailLowSpeedLimit;
    request.lowSpeedTime = kThumbnailLowSpeedTime;
    services::setImageWithURLRequest(cell->imageView, request);
    cell->imageNewLabel->setHidden(!record.isNew);
    if (record.author) {
        cell->authorButton->setHidden(false);
        cell->authorButton->setTitle(*record.author);
        // The tag carries the item index, which backgroundImageCellTappedAuthorButtonWithTag uses
        // to find the record; the delegate is set only for cells with an author.
        cell->authorButton->setTag(indexPath.item);
        cell->delegate = std::static_pointer_cast<SCBBackgroundImageCellDelegate>(
            std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this()));
    } else {
        cell->authorButton->setHidden(true);
    }
    cell->animate(true, stockCellFadeDuration(indexPath.item, core::RandomSource::shared()));
    return cell;
}

std::shared_ptr<ui::CollectionReusableView>
SCBBackgroundSelectViewController::stockFooter(ui::CollectionView& grid, const ui::IndexPath& indexPath) {
    auto footer = grid.dequeueReusableSupplementaryView(ui::kCollectionElementKindSectionFooter,
                                                        ui::kCollectionElementKindSectionFooter, indexPath);
    // Moves the single shared indicator into this footer and sizes it to the footer's width.
    footer->addSubview(activityIndicatorView);
    activityIndicatorView->setFrame({0, 0, footer->bounds().width(), kFooterHeight});
    return footer;
}

void SCBBackgroundSelectViewController::backgroundImageCellTappedAuthorButtonWithTag(SCBBackgroundImageCell&,
                                                                                     std::int32_t tag) {
    // Tags that no longer fit the list, such as after a shorter list replaced it, are ignored.
    if (tag < 0 || size_t(tag) >= stockImagesArray.size()) return;
    // Opens the record's attribution page with an empty title, or an empty URL when the record has
    // none.
    auto page = SCBWebViewController::create("", stockImagesArray[size_t(tag)]->attributionURL.value_or(""));
    page->transitioningDelegate = m_customTransitionDelegate;
    presentViewController(page, true);
}

// Choosing a photo -----------------------------------------------------------------------------------

void SCBBackgroundSelectViewController::selectStockImage(int item) {
    // Out-of-range items are ignored; the record pointer is copied so it stays alive for the
    // download.
    if (item < 0 || size_t(item) >= stockImagesArray.size()) return;
    sharedObject->transparent = false;
    const auto record = stockImagesArray[size_t(item)];
    // Only photos chosen from the featured Bundle list record their identifier.
    if (activeStockImagesSource == SCBStockImagesSourceBundle)
        sharedObject->bundleBackgroundObjectId = record->identifier.value_or("");
    const std::string url = record->imageURL.value_or("");
    auto& downloader = SCBNetworkHandler::sharedManager();
    // A cached image shows a plain spinner; an uncached one shows the cancel prompt, which the
    // progress callback then replaces with a percentage.
    if (downloader.isImageCachedForURL(url))
        ui::ProgressHUD::show();
    else
        ui::ProgressHUD::showWithStatus(text("TAP TO CANCEL"));
    // Set to 1 while the download runs; the completion sets it back to 0 whatever the outcome.
    currentContentDownloadType = 1;
    // A cancel that lost the race with an earlier download's success must not silence this one.
    downloadCancelled = false;
    // Unsplash photos also send their download-location request first; its result is ignored and
    // does not hold up the image.
    if (record->imageSource == SCBStockImagesSourceUnsplash)
        SCBContentManager::sendUnsplashImageDownloadRequesToURL(record->downloadLocation.value_or(""),
                                                                [](std::optional<core::Error>) {});
    std::weak_ptr<SCBBackgroundSelectViewController> weak =
        std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    downloader.getImageFromURL(
        url,
        [](int percent) {
            ui::ProgressHUD::setStatus(
                KXStringWithFormat(text("%d%% Downloading...\n\nTAP TO CANCEL"), percent));
            // At 100 percent the status text is cleared so no percentage lingers while the image
            // is processed.
            if (percent >= 100) ui::ProgressHUD::setStatus("");
        },
        [weak](gfx::ImagePtr image, std::optional<core::Error> error) {
            auto self = weak.lock();
            if (!self) return;
            self->currentContentDownloadType = 0;
            // Success is checked before cancellation, so an image that arrives is always used.
            if (!error && image) {
                ui::ProgressHUD::setStatus("");
                // The image is redrawn at scale 1 and resized so its longer side matches the
                // output resolution before processImage receives it.
                auto upright = image->withScale(1);
                self->processImage(qrv_imageWithNewSizeRespectToLongerSide(
                                       upright, SCBConstants::getOutPutResolutionSize(), true),
                                   true);
                return;
            }
            // A cancelled download ends quietly: the flag is reset and the HUD dismissed with no
            // error.
            if (self->downloadCancelled) {
                self->downloadCancelled = false;
                ui::ProgressHUD::dismiss();
                return;
            }
            // Only the not-connected code gives the no-internet message; every other failure, and
            // an answer with no image, gives the cannot-be-completed message.
            const bool offline = error && error->code == net::kNetErrorNotConnectedToInternet;
            ui::ProgressHUD::showErrorWithStatus(
                qrv_Error(offline ? QRVErrorTypeNoInternetConnection : QRVErrorTypeDownloadCannotBeCompleted)
                    .description);
        });
}
