/*
 * Serves as the drawing and resource host that litehtml calls while it lays out and paints a page.
 * Font handles it hands out are raw pointers to PageFont entries owned by m_fonts, and each hdc is
 * taken as a gfx::Context pointer. Images and style sheets come only from the images and
 * styleSheets maps, keyed by absolute URL through resolveURL against m_baseURL; missing ones are
 * reported through onImageWanted or gathered in m_missingStyleSheets. Clips pushed by set_clip
 * stack in m_clips, and each drawing call applies them all inside its own save and restore.
 */
#include "platform/web/PageContainer.h"

#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/text/FontRegistry.h"
#include "platform/text/TextDrawing.h"
#include "platform/text/TextMeasure.h"
#include "platform/text/TextUtilities.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace web {

namespace {

// "/a/b/../c/./d" is "/a/c/d" (RFC 3986, 5.2.4).
std::string removeDotSegments(const std::string& path) {
    // Holds the segments that survive, without slashes; a ".." drops the last one, and one past
    // the root is ignored, so "/../a" gives "/a".
    std::vector<std::string> kept;
    // A leading slash is skipped here and put back at the end, so relative paths stay relative.
    size_t start = path.empty() || path[0] != '/' ? 0 : 1;
    bool trailingSlash = false;
    // Using <= visits the empty segment after a final slash, which is how "/a/b/" keeps its
    // trailing slash.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string segment = path.substr(start, end - start);
        // A segment followed by a slash, or a final "." or "..", means the result ends in a slash:
        // "/a/b/.." gives "/a/".
        trailingSlash = end < path.size() || segment == "." || segment == "..";
        if (segment == "..") {
            if (!kept.empty()) kept.pop_back();
        } else if (segment != ".") {
            // Only the empty last segment is dropped; empty inner segments are kept, so "/a//b"
            // stays "/a//b".
            if (end == path.size() && segment.empty())
                trailingSlash = true;
            else
                kept.push_back(segment);
        }
        start = end + 1;
    }
    std::string out = path.empty() || path[0] != '/' ? "" : "/";
    for (size_t i = 0; i < kept.size(); ++i)
        out += (i ? "/" : "") + kept[i];
    // The slash is added only after some segment, so "/a/.." gives "/" rather than "//".
    if (trailingSlash && !kept.empty()) out += "/";
    return out;
}

} // namespace

// Gives the absolute form of reference against base, rebuilt with dot segments removed when it has
// an authority.
std::string resolveURL(const std::string& base, const std::string& reference) {
    // With no base, the reference is returned as it is, unresolved.
    if (base.empty()) return reference;
    litehtml::url resolved = litehtml::resolve(litehtml::url(base), litehtml::url(reference));
    // Without an authority, the resolved URL is returned as litehtml gives it.
    if (!resolved.has_authority()) return resolved.string();
    return litehtml::url(resolved.scheme(), resolved.authority(), removeDotSegments(resolved.path()),
                         resolved.query(), resolved.fragment())
        .string();
}

// A font handle given to litehtml: the face, its decoration bit mask, and its ascent and descent
// rounded up to whole pixels.
struct PageContainer::PageFont {
    txt::FontPtr font;
    unsigned decoration = 0;
    int ascent = 0;
    int descent = 0;
};

namespace {

gfx::Color colorOf(const litehtml::web_color& c) {
    return gfx::Color::fromBytes(c.red, c.green, c.blue, c.alpha);
}

gfx::Rect rectOf(const litehtml::position& p) {
    return {double(p.x), double(p.y), double(p.width), double(p.height)};
}

// The hdc litehtml passes back must be a gfx::Context pointer from whoever draws the document;
// nothing here checks it.
gfx::Context& contextOf(litehtml::uint_ptr hdc) {
    return *reinterpret_cast<gfx::Context*>(hdc);
}

// The installed face of one of the page's font families: the URW faces stand in for the usual
// serif, sans-serif and monospace families and the named fonts the web uses most.
txt::FontPtr fontForFamilies(const std::string& families, int size, bool bold, bool italic) {
    // Sans-serif is the result when no family in the list is recognised.
    std::string base = "NimbusSans";
    std::string list = families;
    // Families are lowercased and stripped of quotes and all whitespace before matching, so 'Times
    // New Roman' matches as "timesnewroman".
    std::transform(list.begin(), list.end(), list.begin(), [](unsigned char c) { return std::tolower(c); });
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        std::string family = list.substr(start, end - start);
        family.erase(
            std::remove_if(family.begin(), family.end(),
                           [](char c) { return c == '"' || c == '\'' || std::isspace((unsigned char)c); }),
            family.end());
        start = end + 1;
        // Empty entries, as from ",," or a trailing comma, are skipped, and so are unknown names;
        // the first known family decides.
        if (family.empty()) continue;
        if (family == "serif" || family == "times" || family == "timesnewroman" || family == "georgia") {
            base = "NimbusRoman";
            break;
        }
        if (family == "monospace" || family == "courier" || family == "couriernew" || family == "menlo" ||
            family == "consolas") {
            base = "NimbusMonoPS";
            break;
        }
        if (family == "sans-serif" || family == "arial" || family == "helvetica" || family == "system-ui" ||
            family == "-apple-system" || family == "verdana")
            break;
    }
    // Example: "Courier New, monospace" in bold asks the registry for "NimbusMonoPS-Bold".
    const char* style = bold && italic ? "-BoldItalic" : bold ? "-Bold" : italic ? "-Italic" : "-Regular";
    auto& registry = txt::FontRegistry::shared();
    if (auto font = registry.fontWithName(base + style, size)) return font;
    // When that face is not installed, the system font of the same size is used instead, bold when
    // asked; italic is lost.
    return bold ? registry.boldSystemFont(size) : registry.systemFont(size);
}

// Returns the marker's text, or an empty string for types drawn as shapes.
std::string markerText(const litehtml::list_marker& marker) {
    int n = marker.index;
    switch (marker.marker_type) {
    case litehtml::list_style_type_decimal:
        return std::to_string(n) + ".";
    case litehtml::list_style_type_decimal_leading_zero:
        // 7 gives "07." and 12 gives "12.".
        return (n < 10 ? "0" : "") + std::to_string(n) + ".";
    case litehtml::list_style_type_lower_alpha:
    case litehtml::list_style_type_lower_latin:
    case litehtml::list_style_type_upper_alpha:
    case litehtml::list_style_type_upper_latin: {
        bool upper = marker.marker_type == litehtml::list_style_type_upper_alpha ||
                     marker.marker_type == litehtml::list_style_type_upper_latin;
        std::string text;
        // Bijective base 26 with no zero digit: 26 gives "z", and 28 gives "ab" (28 gives 'b',
        // then 1 gives 'a'). An index below 1 is taken as 1.
        for (int v = std::max(n, 1); v > 0; v = (v - 1) / 26)
            text.insert(text.begin(), char((upper ? 'A' : 'a') + (v - 1) % 26));
        return text + ".";
    }
    default:
        return {};
    }
}

} // namespace

PageContainer::PageContainer() = default;
PageContainer::~PageContainer() = default;

litehtml::uint_ptr PageContainer::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                              litehtml::font_style italic, unsigned int decoration,
                                              litehtml::font_metrics* fm) {
    // Each call makes a new entry, even for a font already made. The unique_ptr keeps the entry's
    // address fixed as the vector grows, since that address is the handle.
    auto entry = std::make_unique<PageFont>();
    // Sizes below 1 become 1, and weights of 600 and up pick the bold face.
    entry->font = fontForFamilies(faceName ? faceName : "", std::max(size, 1), weight >= 600,
                                  italic == litehtml::fontStyleItalic);
    entry->decoration = decoration;
    // If no font came back, ascent and descent stay 0 and fm is left untouched.
    if (entry->font) {
        const txt::FontMetrics& m = entry->font->metrics();
        entry->ascent = int(std::ceil(m.ascender));
        entry->descent = int(std::ceil(-m.descender));
        if (fm) {
            fm->ascent = entry->ascent;
            fm->descent = entry->descent;
            fm->height = entry->ascent + entry->descent;
            fm->x_height = int(std::lround(m.xHeight));
            fm->draw_spaces = decoration != litehtml::font_decoration_none;
        }
    }
    m_fonts.push_back(std::move(entry));
    return reinterpret_cast<litehtml::uint_ptr>(m_fonts.back().get());
}

void PageContainer::delete_font(litehtml::uint_ptr hFont) {
    auto* font = reinterpret_cast<PageFont*>(hFont);
    // Frees the entry, so the handle must not be used after this; an unknown handle removes
    // nothing.
    std::erase_if(m_fonts, [font](const auto& entry) { return entry.get() == font; });
}

int PageContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) {
    auto* font = reinterpret_cast<PageFont*>(hFont);
    if (!font || !font->font || !text) return 0;
    // The UTF-8 text is measured as one line and rounded to the nearest pixel; a null font or null
    // text gives 0.
    return int(std::lround(txt::measureLine(*font->font, txt::toUtf16(text)).width));
}

void PageContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                              litehtml::web_color color, const litehtml::position& pos) {
    auto* font = reinterpret_cast<PageFont*>(hFont);
    if (!font || !font->font || !text) return;
    gfx::Context& context = contextOf(hdc);
    context.save();
    applyClips(context);
    // The baseline sits descent above the bottom of the box litehtml gives: y 100, height 20 and
    // descent 4 give 116.
    double baseline = pos.y + pos.height - font->descent;
    std::u16string line = txt::toUtf16(text);
    txt::drawText(context, *font->font, line, {double(pos.x), baseline}, colorOf(color));
    if (font->decoration & (litehtml::font_decoration_underline | litehtml::font_decoration_linethrough |
                            litehtml::font_decoration_overline)) {
        double width = txt::measureLine(*font->font, line).width;
        // Line thickness grows with size but is never below 1: a 28 point font gives 2.
        double thickness = std::max(1.0, font->font->pointSize() / 14);
        context.setFillColor(colorOf(color));
        // An underline starts one and a half thicknesses below the baseline, a line-through half
        // the x-height above it, and an overline at the ascent.
        if (font->decoration & litehtml::font_decoration_underline)
            context.fillRect({double(pos.x), baseline + thickness * 1.5, width, thickness});
        if (font->decoration & litehtml::font_decoration_linethrough)
            context.fillRect({double(pos.x), baseline - font->font->metrics().xHeight / 2, width, thickness});
        if (font->decoration & litehtml::font_decoration_overline)
            context.fillRect({double(pos.x), baseline - font->ascent, width, thickness});
    }
    // Restoring undoes the clips and fill color, so they do not reach later drawing.
    context.restore();
}

int PageContainer::pt_to_px(int pt) const {
    // Converts points to CSS pixels at 96 per inch: 12 points give 16 pixels.
    return int(std::lround(pt * 96.0 / 72.0));
}

void PageContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
    gfx::Context& context = contextOf(hdc);
    context.save();
    applyClips(context);
    // An image marker wins over text, and text wins over a drawn shape.
    if (auto image = imageFor(marker.image, marker.baseurl ? marker.baseurl : "")) {
        context.drawImage(*image, rectOf(marker.pos));
    } else if (std::string text = markerText(marker); !text.empty()) {
        auto* font = reinterpret_cast<PageFont*>(marker.font);
        if (font && font->font) {
            double width = txt::measureLine(*font->font, txt::toUtf16(text)).width;
            // The number ends a little before the item's text, on its baseline.
            double x = marker.pos.x + marker.pos.width - width;
            double baseline = marker.pos.y + marker.pos.height;
            txt::drawText(context, *font->font, txt::toUtf16(text), {x, baseline}, colorOf(marker.color));
        }
    } else {
        // Types with no text (disc, circle, square and the rest) are drawn into the marker box.
        gfx::Rect box = rectOf(marker.pos);
        context.setFillColor(colorOf(marker.color));
        context.setStrokeColor(colorOf(marker.color));
        if (marker.marker_type == litehtml::list_style_type_square) {
            context.fillRect(box);
        } else if (marker.marker_type == litehtml::list_style_type_circle) {
            context.setLineWidth(1);
            // Insetting by half the 1 point line keeps the circle's stroke inside the box.
            context.strokeEllipse(box.insetBy(0.5, 0.5));
        } else if (marker.marker_type != litehtml::list_style_type_none) {
            // Every other type except none is drawn as a filled disc.
            context.fillEllipse(box);
        }
    }
    context.restore();
}

// Asks the host for an image only while it is not yet in images; nothing is loaded here, and the
// third argument is ignored.
void PageContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) {
    if (!src || !*src) return;
    // The element's own base URL takes precedence over the page's.
    std::string url = resolveURL(baseurl && *baseurl ? baseurl : m_baseURL, src);
    if (images.count(url) == 0 && onImageWanted) onImageWanted(url);
}

void PageContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                                   litehtml::size& sz) {
    // The size stays 0 by 0 until the image is in images.
    sz.width = sz.height = 0;
    if (!src) return;
    if (auto image = imageFor(src, baseurl ? baseurl : "")) {
        gfx::Size size = image->size();
        sz.width = int(std::lround(size.width));
        sz.height = int(std::lround(size.height));
    }
}

// Resolves src the same way load_image does, so the key looked up is the one onImageWanted was
// given.
gfx::ImagePtr PageContainer::imageFor(const std::string& src, const std::string& base) const {
    if (src.empty()) return nullptr;
    auto it = images.find(resolveURL(base.empty() ? m_baseURL : base, src));
    return it == images.end() ? nullptr : it->second;
}

void PageContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
    gfx::Context& context = contextOf(hdc);
    context.save();
    applyClips(context);
    const auto& r = bg.border_radius;
    // Only the horizontal radius of each corner is used.
    gfx::CornerRadii radii(r.top_left_x, r.top_right_x, r.bottom_right_x, r.bottom_left_x);
    // The root element's background is the whole canvas's, beyond its own box.
    if (!bg.is_root) {
        context.beginPath();
        context.addRoundedRect(rectOf(bg.clip_box), radii);
        context.clip();
    }
    if (bg.color.alpha > 0) {
        context.setFillColor(colorOf(bg.color));
        // For the root, the fill covers the bounding box of the current clip, which is the canvas
        // as far as the pushed clips allow.
        context.fillRect(bg.is_root ? context.clipBoundingBox() : rectOf(bg.clip_box));
    }
    if (auto image = imageFor(bg.image, bg.baseurl);
        image && bg.image_size.width > 0 && bg.image_size.height > 0) {
        double w = bg.image_size.width, h = bg.image_size.height;
        gfx::Rect clip = bg.is_root ? context.clipBoundingBox() : rectOf(bg.clip_box);
        double x0 = bg.position_x, y0 = bg.position_y;
        bool repeatX = bg.repeat == litehtml::background_repeat_repeat ||
                       bg.repeat == litehtml::background_repeat_repeat_x;
        bool repeatY = bg.repeat == litehtml::background_repeat_repeat ||
                       bg.repeat == litehtml::background_repeat_repeat_y;
        // Repeating axes move the first tile back by whole tiles to at or before the clip's edge:
        // position_x 130, width 50 and clip minX 0 step through 80 and 30 to -20.
        if (repeatX)
            while (x0 > clip.minX())
                x0 -= w;
        if (repeatY)
            while (y0 > clip.minY())
                y0 -= h;
        // Tiles are drawn until past the clip's far edge; an axis that does not repeat draws one
        // tile, at the given position.
        for (double y = y0; y < clip.maxY(); y += h) {
            for (double x = x0; x < clip.maxX(); x += w) {
                context.drawImage(*image, {x, y, w, h});
                if (!repeatX) break;
            }
            if (!repeatY) break;
        }
    }
    context.restore();
}

void PageContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                 const litehtml::position& draw_pos, bool) {
    gfx::Context& context = contextOf(hdc);
    context.save();
    applyClips(context);
    gfx::Rect box = rectOf(draw_pos);
    auto visible = [](const litehtml::border& b) {
        return b.width > 0 && b.style != litehtml::border_style_none &&
               b.style != litehtml::border_style_hidden;
    };
    struct Side {
        const litehtml::border& border;
        gfx::Rect rect;
    };
    // Left and right come last, so at each corner they paint over top and bottom.
    const Side sides[] = {
        {borders.top, {box.minX(), box.minY(), box.width(), double(borders.top.width)}},
        {borders.bottom,
         {box.minX(), box.maxY() - borders.bottom.width, box.width(), double(borders.bottom.width)}},
        {borders.left, {box.minX(), box.minY(), double(borders.left.width), box.height()}},
        {borders.right,
         {box.maxX() - borders.right.width, box.minY(), double(borders.right.width), box.height()}},
    };
    for (const Side& side : sides) {
        // A side of zero width, or with style none or hidden, is not drawn.
        if (!visible(side.border)) continue;
        context.setFillColor(colorOf(side.border.color));
        context.fillRect(side.rect);
    }
    context.restore();
}

void PageContainer::set_base_url(const litehtml::tchar_t* base_url) {
    // A relative base is resolved against the current one; a null or empty one changes nothing.
    if (base_url && *base_url) m_baseURL = resolveURL(m_baseURL, base_url);
}

void PageContainer::on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) {
    // The host's onAnchorClick gets the absolute URL; empty links are not reported.
    if (url && *url && onAnchorClick) onAnchorClick(resolveURL(m_baseURL, url));
}

void PageContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    switch (tt) {
    case litehtml::text_transform_uppercase:
        text = txt::toUtf8(txt::uppercase(txt::toUtf16(text)));
        break;
    case litehtml::text_transform_lowercase:
        text = txt::toUtf8(txt::lowercase(txt::toUtf16(text)));
        break;
    case litehtml::text_transform_capitalize:
        if (!text.empty()) {
            std::u16string wide = txt::toUtf16(text);
            // Capitalize uppercases only the first character of the whole text, taking both code
            // units when it begins with a surrogate pair.
            size_t first = wide.size() > 1 && U16_IS_LEAD(wide[0]) ? 2 : 1;
            text = txt::toUtf8(txt::uppercase(std::u16string_view(wide).substr(0, first))) +
                   txt::toUtf8(std::u16string_view(wide).substr(first));
        }
        break;
    default:
        break;
    }
}

void PageContainer::import_css(litehtml::tstring& text, const litehtml::tstring& url,
                               litehtml::tstring& baseurl) {
    // Sheets are looked up by absolute URL, relative to the importing sheet's base when litehtml
    // gives one.
    std::string resolved = resolveURL(baseurl.empty() ? m_baseURL : baseurl, url);
    auto it = styleSheets.find(resolved);
    if (it == styleSheets.end()) {
        // A sheet not yet in styleSheets is recorded and imported as empty.
        m_missingStyleSheets.insert(resolved);
        text.clear();
        return;
    }
    text = it->second;
    // The imported sheet's own URL becomes the base for the URLs inside it.
    baseurl = resolved;
}

void PageContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses& r, bool valid_x,
                             bool valid_y) {
    gfx::Rect rect = rectOf(pos);
    // An axis that is not clipped reaches as far as the page can.
    constexpr double kFar = 1e7;
    // With valid_x false, a clip of 0, 50, 300, 20 becomes -1e7, 50, 2e7, 20.
    if (!valid_x) rect = {-kFar, rect.minY(), 2 * kFar, rect.height()};
    if (!valid_y) rect = {rect.minX(), -kFar, rect.width(), 2 * kFar};
    // Clips stack until del_clip pops them, and drawing applies them all.
    m_clips.push_back(
        {rect, gfx::CornerRadii(r.top_left_x, r.top_right_x, r.bottom_right_x, r.bottom_left_x)});
}

void PageContainer::del_clip() {
    // A pop with nothing pushed is ignored.
    if (!m_clips.empty()) m_clips.pop_back();
}

// Intersects the context's clip with every pushed clip in order. Callers wrap this in save and
// restore, since the clip cannot otherwise be widened again.
void PageContainer::applyClips(gfx::Context& context) const {
    for (const Clip& clip : m_clips) {
        context.beginPath();
        context.addRoundedRect(clip.rect, clip.radii);
        context.clip();
    }
}

void PageContainer::get_client_rect(litehtml::position& client) const {
    client.x = client.y = 0;
    // The viewport's size is truncated to whole pixels.
    client.width = int(m_viewport.width);
    client.height = int(m_viewport.height);
}

void PageContainer::get_media_features(litehtml::media_features& media) const {
    // Reports a fixed color screen at 96 dots per inch with the viewport's size.
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = int(m_viewport.width);
    media.height = media.device_height = int(m_viewport.height);
    media.color = 8;
    media.color_index = 256;
    media.monochrome = 0;
    media.resolution = 96;
}

void PageContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
    language = "en";
    culture.clear();
}

} // namespace web
