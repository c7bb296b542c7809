#pragma once
// A WebView shows one web page: it fetches the page with the HTTP client (the addresses that
// layer fetches: https, or loopback http where a test allows it), fetches the style sheets the
// page links to before it lays the page out, lays it out and draws it with litehtml through our
// own drawing and text, and scrolls it. Pictures arrive after the page and are drawn when they do.
// It runs no scripts and submits no forms. A tapped link leaves for the desktop's browser (see
// linkActivated); the page itself never navigates.
//
// A load ends in exactly one delegate message, on the main queue, never before loadRequest
// returns: webViewDidFinishLoad once the page and its style sheets are in and laid out, or
// webViewDidFailLoadWithError (net errors of the HTTP client; kNetErrorCannotDecodeContent for an
// answer that is no HTML or text; kNetErrorCannotParseResponse for a page over the limits of
// PageLimits; kNetErrorTimedOut when the whole load outlasts its deadline, however steadily its
// bytes come). Style sheets and pictures over the page's limits are left out. A new load or
// stopLoading ends the one in flight silently.
// Main thread only.

#include "platform/core/Error.h"
#include "platform/ui/View.h"
#include "platform/web/Forward.h"
#include "platform/web/URLRequest.h"

#include <memory>
#include <string>

namespace ui {
class ScrollView;
}

namespace web {

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void webViewDidFailLoadWithError(WebView&, const core::Error&) {}
};

class WebView : public ui::View {
public:
    explicit WebView(const gfx::Rect& frame = {});
    ~WebView() override;

    static WebViewPtr create(const gfx::Rect& frame = {}) { return std::make_shared<WebView>(frame); }

    const std::weak_ptr<WebViewDelegate>& delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { m_delegate = std::move(delegate); }

    void loadRequest(const URLRequest& request);
    // Shows `html` as if it had been fetched from `baseURL` (its links and style sheets resolve
    // against it). Finishes like a fetched page, after its style sheets are in.
    void loadHTMLString(std::string html, std::string baseURL = {});
    void stopLoading();
    bool isLoading() const;

    // The request of the last load, and the page's title once it is laid out.
    const URLRequest& request() const { return m_request; }
    // The HTTP status of the last load's answer: an error page (404, 500) is shown and finishes
    // like any page, so the owner decides from this whether it counts as loaded. 0 before the
    // answer and for loadHTMLString.
    int statusCode() const { return m_statusCode; }
    const std::string& pageTitle() const;
    // The page's size in points at the current width (zero before a page is shown).
    gfx::Size pageSize() const;

    ui::ScrollView& scrollView() const { return *m_scrollView; }

    // Taps a point of the page (content coordinates), as a finger lifting there would.
    void tapPage(gfx::Point point);

    void layoutSubviews() override;

protected:
    // A link the user tapped, resolved against the page's address. The default hands http, https
    // and mailto addresses to the desktop (services::UrlOpener, as a user tap) and ignores the rest.
    virtual void linkActivated(const std::string& url);

private:
    struct Load;
    class PageView;
    friend class PageView;

    void startPage(std::string html, std::string baseURL, int generation);
    void finishPage(int generation);
    void fail(int generation, const core::Error& error);
    void pageChanged();

    std::weak_ptr<WebViewDelegate> m_delegate;
    URLRequest m_request;
    std::shared_ptr<ui::ScrollView> m_scrollView;
    std::shared_ptr<PageView> m_pageView;
    std::unique_ptr<Load> m_load;
    int m_generation = 0;
    int m_statusCode = 0;
    double m_laidOutWidth = -1;
};

} // namespace web
