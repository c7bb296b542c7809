#pragma once
// PageContainer is what litehtml sees of our platform while it lays out and draws one page: fonts
// from the font registry (the page's families mapped to installed faces), text measured and drawn
// with platform/text, backgrounds, borders, list markers and pictures painted into the gfx::Context
// passed as the drawing handle, the style sheets the page fetched beforehand, and the links it
// reports. Page units are points. Internal to the web view.

#include "platform/gfx/Forward.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Path.h"
#include "platform/text/Forward.h"

#include <litehtml.h>
#include <litehtml/url.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace gfx {
class Context;
}

namespace web {

// An address resolved against a base ("img/a.png" against "https://x.org/p/" is
// "https://x.org/p/img/a.png"); the reference itself when the base is empty.
std::string resolveURL(const std::string& base, const std::string& reference);

// The style sheet every page starts from (block and inline elements, headings, lists, tables).
const char* defaultStyleSheet();

class PageContainer final : public litehtml::document_container {
public:
    PageContainer();
    ~PageContainer();

    // The visible size of the page (for the viewport and media queries).
    void setViewportSize(gfx::Size size) { m_viewport = size; }
    void setBaseURL(std::string url) { m_baseURL = std::move(url); }
    const std::string& baseURL() const { return m_baseURL; }

    // Style sheets by resolved address; import_css answers from here and records what it missed.
    std::map<std::string, std::string> styleSheets;
    const std::set<std::string>& missingStyleSheets() const { return m_missingStyleSheets; }

    // Pictures by resolved address, once they have arrived; load_image asks for the others.
    std::map<std::string, gfx::ImagePtr> images;
    std::function<void(const std::string& url)> onImageWanted;
    std::function<void(const std::string& url)> onAnchorClick;

    const std::string& caption() const { return m_caption; }

    // litehtml::document_container
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                   litehtml::font_style italic, unsigned int decoration,
                                   litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr hFont) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override { return 16; }
    const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                    bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                        litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                      const litehtml::position& draw_pos, bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override { m_caption = caption ? caption : ""; }
    void set_base_url(const litehtml::tchar_t* base_url) override;
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url,
                    litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                  bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override {
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

private:
    struct PageFont;
    struct Clip {
        gfx::Rect rect;
        gfx::CornerRadii radii;
    };
    // Applies the clips litehtml has set to a saved context state.
    void applyClips(gfx::Context& context) const;
    gfx::ImagePtr imageFor(const std::string& src, const std::string& base) const;

    gfx::Size m_viewport;
    std::string m_baseURL;
    std::string m_caption;
    std::set<std::string> m_missingStyleSheets;
    std::vector<std::unique_ptr<PageFont>> m_fonts;
    std::vector<Clip> m_clips;
};

} // namespace web
