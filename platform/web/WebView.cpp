/*
 * Loads a page into a scrolling view in stages and draws it with litehtml. loadRequest and
 * loadHTMLString raise m_generation and create a fresh Load; every asynchronous callback holds a
 * weak reference plus that generation and does nothing once either is stale. The body goes to
 * startPage, which checks it with preparePage, reads it once to learn which style sheets it links
 * and fetches them. When the last reply arrives, finishPage builds the document again with picture
 * and link callbacks in place. pageChanged lays the document out at the view's width and sizes the
 * scroll content; layoutSubviews repeats this whenever the width differs from m_laidOutWidth,
 * which -1 forces.
 */
#include "platform/web/WebView.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/Context.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"
#include "platform/net/Url.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/scroll/ScrollView.h"
#include "platform/web/PageContainer.h"
#include "platform/web/PageLimits.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace web {

namespace {

// A page or style sheet longer than this is refused (kNetErrorDataLengthExceedsMaximum).
constexpr std::size_t kMaximumPageSize = PageLimits::kMaximumPageBytes;
constexpr std::size_t kMaximumStyleSheetSize = PageLimits::kMaximumStyleBytes;
// The whole load, page and style sheets, however steadily the bytes come (seconds; at least the
// request's own time-out).
constexpr double kMaximumLoadTime = 60;
// Sub-resources one page may ask for; the rest are left out.
constexpr std::size_t kMaximumStyleSheets = 16;
constexpr std::size_t kMaximumImages = 64;

// Only <, > and & are escaped, which is enough for text placed between <pre> tags; "a<b" becomes
// "a&lt;b".
std::string escapeHTML(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

// Everything belonging to one load. Destroying it, as happens when m_load is replaced, stops the
// deadline and cancels each pending fetch and picture load. document is declared after container,
// so it is destroyed first while the container it draws through still exists.
struct WebView::Load {
    std::string html;
    litehtml::context context;
    PageContainer container;
    litehtml::document::ptr document;
    std::vector<net::HttpTaskPtr> tasks;
    std::vector<net::ImageLoadPtr> imageLoads;
    std::set<std::string> requestedImages;
    // Counts down as each style sheet reply arrives; finishPage runs when it reaches zero.
    size_t pendingStyleSheets = 0;
    size_t styleBytes = 0;   // of the style sheets taken
    size_t pictureBytes = 0; // of the pictures taken, decoded
    PageShape pageShape;
    StyleShape styleShape; // of the page's own style and the sheets taken
    core::TimerPtr deadline;
    // Set by finishPage and fail; the deadline callback and stopLoading check it.
    bool finished = false;

    ~Load() {
        if (deadline) deadline->invalidate();
        for (auto& task : tasks)
            task->cancel();
        for (auto& load : imageLoads)
            load->cancel();
    }
};

// The page itself, the scroll view's content: draws the laid-out document and takes taps.
class WebView::PageView final : public ui::View {
public:
    // The page view is held by a shared_ptr and may outlive its owner, so ~WebView calls detach,
    // after which drawRect does nothing.
    explicit PageView(WebView& owner)
        : m_owner(&owner) {}

    void detach() { m_owner = nullptr; }

    void drawRect(gfx::Context& context, const gfx::Rect& rect) override {
        if (!m_owner || !m_owner->m_load || !m_owner->m_load->document) return;
        // The dirty rectangle is rounded outward: x 10.5 with width 20.2 becomes x 10 with width
        // 22, which covers up to 32 and so past 30.7.
        litehtml::position clip(int(std::floor(rect.minX())), int(std::floor(rect.minY())),
                                int(std::ceil(rect.width())) + 1, int(std::ceil(rect.height())) + 1);
        // The gfx::Context address serves as litehtml's drawing handle, which PageContainer
        // receives back in its draw calls; the origin is 0,0 because the page view is sized to the
        // document.
        m_owner->m_load->document->draw(reinterpret_cast<litehtml::uint_ptr>(&context), 0, 0, &clip);
    }

private:
    WebView* m_owner;
};

WebView::WebView(const gfx::Rect& frame)
    : ui::View(frame) {
    m_scrollView = ui::ScrollView::create(bounds());
    m_scrollView->setAlwaysBounceVertical(true);
    addSubview(m_scrollView);
    m_pageView = std::make_shared<PageView>(*this);
    m_scrollView->addSubview(m_pageView);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    // Only a finished tap is passed on, in page-view coordinates, which are the document's own.
    tap->addTarget([this](ui::GestureRecognizer& recognizer) {
        if (recognizer.state() == ui::GestureRecognizerState::Ended)
            tapPage(recognizer.locationInView(m_pageView.get()));
    });
    m_pageView->addGestureRecognizer(tap);
}

WebView::~WebView() {
    m_pageView->detach();
}

void WebView::loadRequest(const URLRequest& request) {
    // stopLoading raises the generation and cancels running fetches, and the generation is raised
    // again below, so every callback from an earlier load is stale.
    stopLoading();
    m_request = request;
    m_statusCode = 0;
    int generation = ++m_generation;
    // Replacing m_load destroys the previous Load, which cancels whatever it still had running.
    m_load = std::make_unique<Load>();
    std::weak_ptr<View> weak = weak_from_this();
    auto check = net::checkFetchableURL(request.url);
    // An address that cannot be fetched still fails asynchronously on the main queue, so the
    // delegate never hears from inside loadRequest; it gets no start notice in this case.
    if (!check) {
        core::dispatchMain([weak, generation, error = check.error()] {
            if (auto self = std::static_pointer_cast<WebView>(weak.lock())) self->fail(generation, error);
        });
        return;
    }
    // The start notice is posted rather than called directly, so it arrives after loadRequest
    // returns.
    core::dispatchMain([weak, generation] {
        auto self = std::static_pointer_cast<WebView>(weak.lock());
        if (!self || generation != self->m_generation) return;
        if (auto delegate = self->m_delegate.lock()) delegate->webViewDidStartLoad(*self);
    });
    net::HttpRequest http;
    http.url = request.url;
    http.timeoutInterval = request.timeoutInterval;
    http.maximumBodySize = kMaximumPageSize;
    http.headers.push_back({"Accept", "text/html,application/xhtml+xml,text/plain;q=0.9,*/*;q=0.5"});
    if (request.cachePolicy == net::URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData) {
        http.headers.push_back({"Cache-Control", "no-cache"});
        http.headers.push_back({"Pragma", "no-cache"});
    }
    std::string base = request.url;
    m_load->deadline =
        core::dispatchMainAfter(std::max(kMaximumLoadTime, request.timeoutInterval), [weak, generation] {
            auto self = std::static_pointer_cast<WebView>(weak.lock());
            if (!self || generation != self->m_generation || !self->m_load || self->m_load->finished) return;
            for (auto& task : self->m_load->tasks)
                task->cancel();
            self->fail(generation, net::netError(net::kNetErrorTimedOut));
        });
    m_load->tasks.push_back(net::HttpClient::shared().start(
        std::move(http), [weak, generation, base](core::Result<net::HttpResponse> result) {
            // The reply moves to the main queue before the view is touched.
            core::dispatchMain([weak, generation, base, result = std::move(result)] {
                auto self = std::static_pointer_cast<WebView>(weak.lock());
                if (!self || generation != self->m_generation) return;
                if (!result) return self->fail(generation, result.error());
                // The status is only recorded; a body sent with an error status such as 404 is
                // still shown.
                self->m_statusCode = result->statusCode;
                const std::string& type = result->mimeType;
                std::string body(result->body.begin(), result->body.end());
                // A missing type is taken as HTML, plain text is shown escaped inside <pre>, and
                // any other type fails the load.
                if (type.empty() || type == "text/html" || type == "application/xhtml+xml")
                    self->startPage(std::move(body), base, generation);
                else if (type == "text/plain")
                    self->startPage("<pre>" + escapeHTML(body) + "</pre>", base, generation);
                else
                    self->fail(generation, net::netError(net::kNetErrorCannotDecodeContent));
            });
        }));
}

void WebView::loadHTMLString(std::string html, std::string baseURL) {
    stopLoading();
    // Later sheet and picture fetches use this default request's cache policy and 60-second
    // timeout; no overall deadline is set here.
    m_request = URLRequest{baseURL};
    m_statusCode = 0;
    int generation = ++m_generation;
    m_load = std::make_unique<Load>();
    std::weak_ptr<View> weak = weak_from_this();
    core::dispatchMain([weak, generation, html = std::move(html), baseURL = std::move(baseURL)]() mutable {
        auto self = std::static_pointer_cast<WebView>(weak.lock());
        if (!self || generation != self->m_generation) return;
        if (auto delegate = self->m_delegate.lock()) delegate->webViewDidStartLoad(*self);
        // A delegate's webViewDidStartLoad may start another load, which raises the generation, so
        // it is checked again before this page starts.
        if (generation == self->m_generation)
            self->startPage(std::move(html), std::move(baseURL), generation);
    });
}

// m_load is kept so a shown document stays on screen. Picture loads keep running, but their
// callbacks see the new generation and drop the picture.
void WebView::stopLoading() {
    ++m_generation;
    if (m_load && !m_load->finished) {
        for (auto& task : m_load->tasks)
            task->cancel();
        m_load->tasks.clear();
    }
}

bool WebView::isLoading() const {
    // A load counts as running until finishPage creates the document or fail marks the load
    // finished.
    return m_load && !m_load->finished && m_load->document == nullptr;
}

const std::string& WebView::pageTitle() const {
    // A static empty string lets a reference be returned when there is no document.
    static const std::string none;
    return m_load && m_load->document ? m_load->container.caption() : none;
}

gfx::Size WebView::pageSize() const {
    return m_pageView->bounds().size;
}

void WebView::startPage(std::string html, std::string baseURL, int generation) {
    Load& load = *m_load;
    // The page's own style shape recorded here is the base that each arriving sheet is added to.
    auto prepared = preparePage(std::move(html), &load.pageShape, &load.styleShape);
    if (!prepared) {
        core::log("Web page ", baseURL, ": ", prepared.error().description);
        return fail(generation, prepared.error());
    }
    load.html = std::move(*prepared);
    load.context.load_master_stylesheet(defaultStyleSheet());
    load.container.setBaseURL(baseURL);
    load.container.setViewportSize(bounds().size);
    // A first reading of the page names the style sheets it links to; they are fetched before
    // the page is laid out, so it never shows unstyled.
    litehtml::document::createFromUTF8(load.html.c_str(), &load.container, &load.context);
    std::vector<std::string> sheets;
    for (const std::string& url : load.container.missingStyleSheets()) {
        // Up to 16 fetchable addresses are taken, in the set's sorted order; the rest are left
        // out.
        if (sheets.size() == kMaximumStyleSheets) break;
        if (net::checkFetchableURL(url)) sheets.push_back(url);
    }
    // With nothing to fetch, the page is finished at once, within this call.
    if (sheets.empty()) return finishPage(generation);
    load.pendingStyleSheets = sheets.size();
    std::weak_ptr<View> weak = weak_from_this();
    for (const std::string& url : sheets) {
        net::HttpRequest http;
        http.url = url;
        // Sheets use the page request's timeout, and under the ignore-caches policy they send only
        // the Cache-Control header.
        http.timeoutInterval = m_request.timeoutInterval;
        http.maximumBodySize = kMaximumStyleSheetSize;
        if (m_request.cachePolicy == net::URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData)
            http.headers.push_back({"Cache-Control", "no-cache"});
        load.tasks.push_back(net::HttpClient::shared().start(
            std::move(http), [weak, generation, url](core::Result<net::HttpResponse> result) {
                core::dispatchMain([weak, generation, url, result = std::move(result)] {
                    auto self = std::static_pointer_cast<WebView>(weak.lock());
                    if (!self || generation != self->m_generation) return;
                    // A style sheet that cannot be had, or is over the limits, leaves the page with
                    // the others.
                    Load& load = *self->m_load;
                    if (result && result->isSuccess()) {
                        std::string css(result->body.begin(), result->body.end());
                        // This sheet's shape is added to the shapes already taken, so the matching
                        // cost is judged on the sum; the byte total is also judged cumulatively.
                        // The order in which sheets arrive therefore decides which ones are kept
                        // once a limit is crossed.
                        StyleShape shape;
                        auto checked = checkStyleSheet(css, &shape);
                        shape.add(load.styleShape);
                        if (checked && load.styleBytes + css.size() > PageLimits::kMaximumStyleBytes)
                            checked =
                                core::Result<void>(net::netError(net::kNetErrorDataLengthExceedsMaximum));
                        if (checked &&
                            matchingSteps(load.pageShape, shape) > PageLimits::kMaximumMatchingSteps)
                            checked = core::Result<void>(
                                core::platformError(-1, "matching it to the page would take too long"));
                        if (checked) {
                            load.styleShape = shape;
                            load.styleBytes += css.size();
                            load.container.styleSheets[url] = std::move(css);
                        } else {
                            core::log("Web page: style sheet ", url,
                                      " left out: ", checked.error().description);
                        }
                    }
                    // Every reply counts down, whether its sheet was taken, refused or failed, so
                    // finishPage runs once, when the last reply arrives.
                    if (--self->m_load->pendingStyleSheets == 0) self->finishPage(generation);
                });
            }));
    }
}

void WebView::finishPage(int generation) {
    Load& load = *m_load;
    std::weak_ptr<View> weak = weak_from_this();
    // Asked by the container while the document is read and drawn, once for each picture not yet
    // present.
    load.container.onImageWanted = [weak, generation](const std::string& url) {
        auto self = std::static_pointer_cast<WebView>(weak.lock());
        if (!self || generation != self->m_generation) return;
        Load& load = *self->m_load;
        // At most 64 distinct addresses are requested; the size test comes first, so a 65th
        // address is not even recorded, and a repeated address is dropped by the set.
        if (load.requestedImages.size() >= kMaximumImages || !load.requestedImages.insert(url).second) return;
        if (!net::checkFetchableURL(url)) return;
        // A picture larger than what is left of the page's picture memory is refused from its header.
        const std::uint64_t left =
            PageLimits::kMaximumPictureBytes - std::min(load.pictureBytes, PageLimits::kMaximumPictureBytes);
        // With less than 4 bytes left, not even one pixel fits, so no request is made.
        if (left < 4) return;
        net::URLImageRequest request{url, self->m_request.cachePolicy, self->m_request.timeoutInterval,
                                     left / 4};
        load.imageLoads.push_back(net::ImageLoader::shared().load(
            request, [weak, generation, url](gfx::ImagePtr image, std::optional<core::Error>) {
                auto self = std::static_pointer_cast<WebView>(weak.lock());
                if (!self || !image || generation != self->m_generation) return;
                // The page's pictures together stay within their memory before they are laid out.
                Load& load = *self->m_load;
                // Each picture is charged again when it arrives, because several loads may have
                // started against the same remainder.
                const size_t bytes = size_t(image->pixelWidth()) * size_t(image->pixelHeight()) * 4;
                if (load.pictureBytes + bytes > PageLimits::kMaximumPictureBytes) {
                    core::log("Web page: picture ", url,
                              " left out: the page's pictures take too much memory");
                    return;
                }
                load.pictureBytes += bytes;
                load.container.images[url] = std::move(image);
                // Resetting the laid-out width makes the next layout render the document again,
                // now with the picture's size.
                self->m_laidOutWidth = -1;
                self->setNeedsLayout();
            }));
    };
    std::weak_ptr<View> weakForLinks = weak;
    // The container lives in this view's Load, so the callback holds only a weak reference to the
    // view.
    load.container.onAnchorClick = [weakForLinks](const std::string& url) {
        if (auto self = std::static_pointer_cast<WebView>(weakForLinks.lock())) self->linkActivated(url);
    };
    // The second reading finds the fetched sheets in styleSheets and builds the document that is
    // kept and drawn.
    load.document = litehtml::document::createFromUTF8(load.html.c_str(), &load.container, &load.context);
    load.tasks.clear();
    load.finished = true;
    // The deadline also checks finished, but invalidating it here stops it from firing at all.
    if (load.deadline) load.deadline->invalidate();
    // Forces pageChanged to lay the new document out at the current width.
    m_laidOutWidth = -1;
    pageChanged();
    if (auto delegate = m_delegate.lock()) delegate->webViewDidFinishLoad(*this);
}

void WebView::fail(int generation, const core::Error& error) {
    // A failure from a stale generation never reaches the delegate.
    if (generation != m_generation) return;
    if (m_load) {
        m_load->tasks.clear();
        m_load->finished = true;
        if (m_load->deadline) m_load->deadline->invalidate();
    }
    if (auto delegate = m_delegate.lock()) delegate->webViewDidFailLoadWithError(*this, error);
}

void WebView::pageChanged() {
    if (!m_load || !m_load->document) {
        // Without a document, the page view and scroll content collapse to zero height at the
        // view's width.
        m_pageView->setFrame({0, 0, bounds().width(), 0});
        m_scrollView->setContentSize({bounds().width(), 0});
        return;
    }
    double width = bounds().width();
    m_load->container.setViewportSize(bounds().size);
    // The width is at least 1, so a view of zero width still lays the document out.
    m_load->document->render(std::max(1, int(width)));
    m_laidOutWidth = width;
    // The page reaches the bottom of the view at least, so its root background fills it.
    gfx::Size size(std::max(width, double(m_load->document->width())),
                   std::max(bounds().height(), double(m_load->document->height())));
    m_pageView->setFrame({{0, 0}, size});
    m_scrollView->setContentSize(size);
    m_pageView->setNeedsDisplay();
}

void WebView::tapPage(gfx::Point point) {
    if (!m_load || !m_load->document) return;
    litehtml::position::vector redraw;
    // The point is rounded to whole units and passed as both client and page coordinates, since
    // the page view's coordinates are the document's.
    int x = int(std::lround(point.x)), y = int(std::lround(point.y));
    m_load->document->on_lbutton_down(x, y, x, y, redraw);
    // The page may go away when the link leaves (a delegate may close the screen).
    auto keep = shared_from_this();
    if (m_load && m_load->document) m_load->document->on_lbutton_up(x, y, x, y, redraw);
    // The whole page view is redrawn rather than the rectangles litehtml reported.
    m_pageView->setNeedsDisplay();
}

void WebView::layoutSubviews() {
    m_scrollView->setFrame(bounds());
    // Only a change of width lays the page out again; a change of height alone just resizes the
    // scroll view.
    if (bounds().width() != m_laidOutWidth) pageChanged();
}

void WebView::linkActivated(const std::string& url) {
    // Only http, https and mailto links are handed to the system opener; links with any other
    // scheme are ignored.
    std::string scheme = services::urlScheme(url);
    if (scheme == "http" || scheme == "https" || scheme == "mailto")
        services::UrlOpener::openURLInBackground(url, services::OpenOrigin::UserTap);
}

} // namespace web
