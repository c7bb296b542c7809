/*
 * A share sheet for a text and an optional picture. activities() lists the offered actions, and
 * loadView builds a header and one button row per action in that order, which
 * viewDidLayoutSubviews then places by tag. Choosing a row calls performActivity: it disables the
 * rows, shows the spinner on the chosen one and takes the needed service on the main thread. It
 * then runs perform on the background queue and returns to the main queue for finish. finish acts
 * at most once, dismissing the sheet when presented and then calling completionWithItemsHandler;
 * cancel and the keyboard end there too.
 */
#include "platform/services/ShareSheet.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/SystemInfo.h"
#include "platform/gfx/ImageEncoder.h"
#include "platform/services/ClipboardImage.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/services/ShareFiles.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Look.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace services {

namespace fs = std::filesystem;

namespace {

constexpr double kCornerRadius = 13;
constexpr double kFontSize = 17;
constexpr double kSideInset = 16;
// How long a picture handed to the viewer stays on disk: long enough for the viewer to read it.
constexpr double kViewerFileLifetime = 60;
constexpr gfx::Color kSeparatorColor{0.235, 0.235, 0.263, 0.29};
constexpr gfx::Color kHeaderColor{0.97, 0.97, 0.97, 1};

} // namespace

ShareSheet::ShareSheet(std::string text, gfx::ImagePtr image)
    : m_text(std::move(text))
    , m_image(std::move(image))
    , m_spinner(std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray)) {
    title = "Share";
    modalPresentationStyle = ui::ModalPresentationStyle::Custom;
    transitioningDelegate = std::make_shared<ui::AlertTransitioningDelegate>();
}

// This order is the row order: performActivity matches rows to types by index, so
// excludedActivityTypes must not change between loadView and a choice.
std::vector<ShareActivity> ShareSheet::activities() const {
    std::vector<ShareActivity> all;
    if (m_image) {
        all.push_back({kActivityTypeSaveToCameraRoll, "Save to Pictures"});
        all.push_back({kActivityTypeCopyToPasteboard, "Copy Picture"});
        all.push_back({kActivityTypeOpenInViewer, "Open in Picture Viewer"});
    }
    // Without a picture the list is empty and the sheet shows only the header, plus Cancel outside
    // a popover.
    std::erase_if(all, [this](const ShareActivity& activity) {
        return std::find(excludedActivityTypes.begin(), excludedActivityTypes.end(), activity.type) !=
               excludedActivityTypes.end();
    });
    return all;
}

bool ShareSheet::isPopover() const {
    // A popover only on the pad idiom and while the source view is still alive; otherwise a sheet
    // along the bottom.
    return core::SystemInfo::shared().idiom() == core::Idiom::Pad && !popoverSourceView.expired();
}

gfx::Rect ShareSheet::presentedFrame(const gfx::Rect& container, const gfx::EdgeInsets& safeArea) {
    size_t rows = activities().size();
    // Grows with the rows: with three activities it is the header plus three row heights.
    double height = kHeaderHeight + double(rows) * kRowHeight;
    if (isPopover()) {
        auto source = popoverSourceView.lock();
        // Without popoverSourceRect the whole source view is the anchor.
        gfx::Rect anchor = source->convertRectTo(popoverSourceRect.value_or(source->bounds()), nullptr);
        return ui::popoverFrame(anchor, {kPopoverWidth, height}, container, safeArea);
    }
    height += kRowHeight + 8 + safeArea.bottom; // the Cancel row below a gap
    // Pinned to the container's bottom edge across its full width.
    return {container.minX(), container.maxY() - height, container.width(), height};
}

void ShareSheet::loadView() {
    auto root = ui::View::create();
    root->setBackgroundColor(gfx::Color::white());
    if (isPopover()) {
        root->layer()->setCornerRadius(kCornerRadius);
        root->setClipsToBounds(true);
    }

    auto header = ui::View::create();
    header->setBackgroundColor(kHeaderColor);
    // Tags 1, 2 and 3 mark the header, a row's separator and the Cancel gap, so
    // viewDidLayoutSubviews can find them with viewWithTag.
    header->setTag(1);
    root->addSubview(header);
    m_preview = std::make_shared<ui::ImageView>(m_image);
    m_preview->setContentMode(ui::ContentMode::ScaleAspectFit);
    m_preview->setBackgroundColor(gfx::Color::white());
    m_preview->layer()->setCornerRadius(6);
    m_preview->setClipsToBounds(true);
    header->addSubview(m_preview);
    m_titleLabel = std::make_shared<ui::Label>();
    // Example: no text and a 800 by 600 picture give "Picture" over "800 × 600 pixels", the two
    // lines setNumberOfLines allows.
    std::string caption = m_text.empty() ? "Picture" : m_text;
    if (m_image)
        caption += "\n" + std::to_string(m_image->pixelWidth()) + " × " +
                   std::to_string(m_image->pixelHeight()) + " pixels";
    m_titleLabel->setNumberOfLines(2);
    m_titleLabel->setText(caption);
    header->addSubview(m_titleLabel);

    // Weak in the button actions, so buttons held by the sheet's own view do not keep the sheet
    // alive.
    std::weak_ptr<ShareSheet> weak = std::static_pointer_cast<ShareSheet>(shared_from_this());
    for (const ShareActivity& activity : activities()) {
        auto row = ui::Button::create(ui::ButtonType::System);
        row->setTitle(activity.title);
        row->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
        row->setContentEdgeInsets({0, kSideInset, 0, kSideInset});
        // Copied because the lambda outlives the temporary list the loop walks.
        std::string type = activity.type;
        row->addAction(ui::ControlEvents::TouchUpInside, [weak, type](ui::Control&, const ui::Event*) {
            if (auto self = weak.lock()) self->performActivity(type);
        });
        auto line = ui::View::create();
        line->setBackgroundColor(kSeparatorColor);
        line->setTag(2);
        row->addSubview(line);
        root->addSubview(row);
        m_rows.push_back(row);
    }
    // In a popover neither Cancel nor the gap is built, so m_cancelButton stays null and layout
    // skips it.
    if (!isPopover()) {
        m_cancelButton = ui::Button::create(ui::ButtonType::System);
        m_cancelButton->setTitle("Cancel");
        m_cancelButton->addAction(ui::ControlEvents::TouchUpInside, [weak](ui::Control&, const ui::Event*) {
            if (auto self = weak.lock()) self->cancel();
        });
        auto gap = ui::View::create();
        gap->setBackgroundColor(kHeaderColor);
        gap->setTag(3);
        root->addSubview(gap);
        root->addSubview(m_cancelButton);
    }
    setView(root);
}

void ShareSheet::viewDidLayoutSubviews() {
    double width = view()->bounds().width();
    if (ui::View* header = view()->viewWithTag(1)) {
        header->setFrame({0, 0, width, kHeaderHeight});
        // A square preview with 10 points above and below; the caption starts after it and two
        // side insets.
        m_preview->setFrame({kSideInset, 10, kHeaderHeight - 20, kHeaderHeight - 20});
        double x = kHeaderHeight - 20 + 2 * kSideInset;
        m_titleLabel->setFrame({x, 0, std::max(0.0, width - x - kSideInset), kHeaderHeight});
    }
    double y = kHeaderHeight;
    for (const auto& row : m_rows) {
        row->setFrame({0, y, width, kRowHeight});
        // A half-point separator along each row's top, indented by the side inset.
        if (ui::View* line = row->viewWithTag(2)) line->setFrame({kSideInset, 0, width - kSideInset, 0.5});
        y += kRowHeight;
    }
    // Laid out only while attached to a row, in that row's coordinates: centred vertically and
    // against the right inset.
    if (m_spinner->superview()) {
        gfx::Size size = m_spinner->intrinsicContentSize();
        m_spinner->setFrame(
            {width - kSideInset - size.width, (kRowHeight - size.height) / 2, size.width, size.height});
    }
    if (m_cancelButton) {
        if (ui::View* gap = view()->viewWithTag(3)) gap->setFrame({0, y, width, 8});
        m_cancelButton->setFrame({0, y + 8, width, kRowHeight});
    }
}

// Taken on the main thread when an activity is chosen and held while it runs: a service that
// setShared replaces meanwhile stays alive until the activity is done with it.
struct ShareSheet::Services {
    std::shared_ptr<PhotoLibrary> library;
    std::shared_ptr<ClipboardImage> clipboard;
    std::shared_ptr<UrlOpener> opener;
};

core::Result<void> ShareSheet::perform(const gfx::ImagePtr& image, const std::string& type,
                                       const Services& services) {
    // Runs on the background queue and uses only its arguments, never the sheet's members.
    if (!image) return core::platformError(51, "There is no picture to share");
    // The picture's points at 72 to the inch: its pixels carry its scale into the file.
    const double dotsPerInch = 72 * image->scale();
    if (type == kActivityTypeSaveToCameraRoll) {
        auto saved = services.library->addImageToAlbum(*image, kApplicationAlbumTitle, dotsPerInch);
        if (!saved) return saved.error();
        return {};
    }
    auto png = gfx::encodePNG(*image, {.dotsPerInch = dotsPerInch});
    if (!png) return png.error();
    // performActivity fills in only the service of the chosen type and leaves the others null, so
    // type and services must come from the same choice.
    if (type == kActivityTypeCopyToPasteboard) return services.clipboard->setPNG(*png);
    if (type == kActivityTypeOpenInViewer) {
        auto file = writePrivateFile(viewerFilesFolder(), "Scriblo-", ".png", *png);
        if (!file) return file.error();
        bool opened = services.opener->openFile(*file);
        // The viewer reads the file after the opener returns; it goes once the viewer had time.
        core::dispatchMainAfter(opened ? kViewerFileLifetime : 0, [path = *file] { removeShareFile(path); });
        if (!opened) return core::platformError(52, "No picture viewer could open the picture");
        return {};
    }
    return core::platformError(53, "Unknown activity " + type);
}

void ShareSheet::performActivity(const std::string& type) {
    // A second choice while one runs, or any after finish, is ignored.
    if (m_finished || m_performing) return;
    m_performing = true;
    auto offered = activities();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_rows[i]->setEnabled(false);
        // Rows and offered both follow activities(), so index i gives the chosen row its spinner.
        if (i < offered.size() && offered[i].type == type) {
            m_rows[i]->addSubview(m_spinner);
            m_spinner->startAnimating();
        }
    }
    // Lays out again so the newly attached spinner gets its frame.
    if (isViewLoaded()) view()->setNeedsLayout();
    Services services;
    if (type == kActivityTypeSaveToCameraRoll) services.library = PhotoLibrary::sharedPointer();
    if (type == kActivityTypeCopyToPasteboard) services.clipboard = ClipboardImage::sharedPointer();
    if (type == kActivityTypeOpenInViewer) services.opener = UrlOpener::sharedPointer();
    std::weak_ptr<ShareSheet> weak = std::static_pointer_cast<ShareSheet>(shared_from_this());
    // m_image is copied into the task so the background code never reads the sheet.
    core::dispatchBackground([weak, image = m_image, type, services = std::move(services)]() mutable {
        auto result = perform(image, type, services);
        if (!result) core::log("Share sheet: ", type, " failed: ", result.error().description);
        std::optional<core::Error> error;
        if (!result) error = result.error();
        // The services are let go on the main thread, where they were taken.
        core::dispatchMain([weak, type, error, services = std::move(services)] {
            // When the sheet is gone, nothing is reported; completed is true exactly when there is
            // no error.
            if (auto self = weak.lock()) self->finish(type, !error, error);
        });
    });
}

bool ShareSheet::chooseActionForKey(ui::Key key) {
    if (m_finished) return false;
    // The rows, then Cancel; none drawn in bold. So the one button a key can answer is Cancel.
    const size_t rows = activities().size();
    if (!ui::dialogButtonForKey(key, rows + 1, rows, std::nullopt, false)) return false;
    cancel();
    return true;
}

void ShareSheet::cancel() {
    finish(std::nullopt, false, std::nullopt);
}

void ShareSheet::finish(std::optional<std::string> type, bool completed, std::optional<core::Error> error) {
    if (m_finished) return;
    // From here on performActivity and chooseActionForKey do nothing either.
    m_finished = true;
    m_spinner->stopAnimating();
    // Keeps the sheet alive in report until the handler has run, even if dismissal drops the last
    // other owner.
    auto self = std::static_pointer_cast<ShareSheet>(shared_from_this());
    auto report = [self, type, completed, error] {
        // Moved out so the handler runs once and its captures are released afterwards.
        if (auto handler = std::move(self->completionWithItemsHandler)) handler(type, completed, error);
    };
    // A sheet that is not presented reports at once, within this call.
    if (presentingViewController())
        dismissViewControllerAnimated(true, report);
    else
        report();
}

} // namespace services
