// Renders the text styles through the slab-text element, as the editor builds it.
//
//   scriblo_stylegallery previews DIR
//       One picture per style, named by the style's list image (DIR/<imageName>.png and, twice the
//       size, <imageName>@2x.png): a short sample text, the same for every style, set in the
//       style, white on transparent, 100 x 100 points. The style list tints it.
//   scriblo_stylegallery sheets DIR TEXTS [--seed N]
//       Contact sheets for review by eye (DIR/sheet-NN.png): six styles a sheet, one row per line of
//       the TEXTS file, over a photo-like background in changing palettes. Prints, per style and
//       text, the shape of the tree the element built (lines, ribbons, badges, side items,
//       separators, curved and blocked lines).
//
// Every instance is drawn from a random source seeded with N (default 1), so a run is
// reproducible; the application itself never seeds it.

#include "Views/ImageEditorView/Elements/SlabText/SCBCurvedTextView.h"
#include "Views/ImageEditorView/Elements/SlabText/SCBDecorationPictures.h"
#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextElementView.h"
#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextLineView.h"
#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextMultipleLineView.h"
#include "platform/core/Random.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageEncoder.h"
#include "platform/text/FontRegistry.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/controls/Label.h"
#include "textstyles/SCBSlabText.h"
#include "textstyles/SCBSlabTextStyle.h"
#include "textstyles/SCBTextStylesManager.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

// Fontconfig keeps its configuration for the life of the process and loses a few hundred bytes once
// while parsing its files, as every program that opens a font shows; that is not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

constexpr double kBoxWidth = 300;
constexpr double kPreviewSide = 100;
constexpr double kCell = 180;
constexpr double kHeader = 28;
constexpr size_t kStylesPerSheet = 6;

// The element the editor makes for a style and a text, coloured and shown at once.
SCBSlabTextElementViewPtr makeElement(const SCBSlabTextStylePtr& style, const std::string& text,
                                      const std::vector<gfx::Color>& colors) {
    auto slab = std::make_shared<SCBSlabText>(style, text, kBoxWidth, colors, false);
    auto element = std::make_shared<SCBSlabTextElementView>(gfx::Rect{0, 0, kBoxWidth, kBoxWidth}, slab);
    element->setDeletable(false); // no handle in the pictures
    element->setColors(colors);
    const gfx::Color& first = colors.front();
    if (slab->badge && slab->badge->emptyCircle)
        element->setBadgeColor(first);
    else
        element->setBadgeColor(first.red + first.green + first.blue > 1.5 ? gfx::Color::black()
                                                                          : gfx::Color::white());
    element->showSubViewsWithAnimationDuration(0, [] {});
    element->layoutIfNeeded();
    return element;
}

bool writePng(const gfx::Image& image, const fs::path& path) {
    auto png = gfx::encodePNG(image);
    if (!png.ok()) return false;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    return bool(out);
}

// The element drawn into a square of `side` points, fitted and centred.
void drawFitted(const ui::View& view, gfx::Context& context, const gfx::Rect& cell) {
    const gfx::Size size = view.bounds().size;
    if (size.width <= 0 || size.height <= 0) return;
    const double s = std::min(cell.width() / size.width, cell.height() / size.height);
    context.save();
    context.translate(cell.x() + (cell.width() - size.width * s) / 2,
                      cell.y() + (cell.height() - size.height * s) / 2);
    context.scaleBy(s, s);
    ui::Renderer::render(*view.layer(), context, ui::LayerTree::Model);
    context.restore();
}

// The style's preview at `scale` pixels per point.
gfx::ImagePtr preview(SCBSlabTextElementView& element, double scale) {
    auto context = gfx::Context::create({kPreviewSide, kPreviewSide}, scale);
    if (!context.ok()) return nullptr;
    const gfx::Rect cell{0, 0, kPreviewSide, kPreviewSide};
    drawFitted(element, **context, cell);
    // A filled badge or a coloured background would swallow the text in a one-colour picture:
    // the text is cut out of it.
    const SCBSlabText& slab = *element.slabText();
    const bool filledBacking = (slab.badge && !slab.badge->emptyCircle) || slab.colorsBackground;
    if (filledBacking && element.textBorderView()) {
        const bool badgeHidden = element.badgeImageView() && element.badgeImageView()->isHidden();
        const gfx::Color background = element.textBorderView()->backgroundColor();
        const double borderWidth = element.textBorderView()->layer()->borderWidth();
        if (element.badgeImageView()) element.badgeImageView()->setHidden(true);
        element.textBorderView()->setBackgroundColor(gfx::Color::clear());
        element.textBorderView()->layer()->setBorderWidth(0);
        auto text = gfx::Context::create({kPreviewSide, kPreviewSide}, scale);
        if (!text.ok()) return nullptr;
        drawFitted(element, **text, cell);
        (*context)->save();
        (*context)->setBlendMode(gfx::BlendMode::DestinationOut);
        (*context)->drawImage(*(*text)->target(), cell);
        (*context)->restore();
        if (element.badgeImageView()) element.badgeImageView()->setHidden(badgeHidden);
        element.textBorderView()->setBackgroundColor(background);
        element.textBorderView()->layer()->setBorderWidth(borderWidth);
    }
    return (*context)->target();
}

// Two short words read at the size of a button in the style strip; a style's own name (often long
// and joined) would shrink to hairlines.
constexpr const char* kPreviewText = "Good Vibes";

// Both sizes, so that a look-up by name finds the double-sized one where it prefers it.
int previews(const fs::path& folder) {
    fs::create_directories(folder);
    int failures = 0;
    for (const SCBSlabTextStylePtr& style : SCBTextStylesManager::sharedManager().allPresets()) {
        auto element = makeElement(style, kPreviewText, {gfx::Color::white()});
        for (const auto& [scale, suffix] : {std::pair{1.0, ".png"}, std::pair{2.0, "@2x.png"}}) {
            const gfx::ImagePtr image = preview(*element, scale);
            if (!image || !writePng(*image, folder / (style->imageName + suffix))) ++failures;
        }
    }
    return failures ? 1 : 0;
}

struct Shape {
    int lines = 0, curved = 0, blocked = 0, ribbons = 0, sideItems = 0, separators = 0, badges = 0;
    bool header = false, footer = false;
};

// Reads the tree back from the container's order: ornaments at the ends, side items in pairs
// before their line, a separator after it.
Shape shapeOf(const SCBSlabTextElementView& element) {
    Shape shape;
    shape.badges = element.badgeImageView() ? 1 : 0;
    const auto& container = element.slabTextContainerView();
    if (!container) return shape;
    const auto& pieces = container->subviews();
    const SCBSlabText& slab = *element.slabText();
    size_t first = 0, end = pieces.size();
    if (slab.showsHeaderOrnament && first < end) shape.header = true, ++first;
    if (slab.showsFooterOrnament && first < end) shape.footer = true, --end;
    auto isLine = [](const ui::View* piece) {
        return dynamic_cast<const SCBSlabTextLineView*>(piece) ||
               dynamic_cast<const SCBCurvedTextView*>(piece) ||
               dynamic_cast<const SCBSlabTextMultipleLineView*>(piece);
    };
    auto isImage = [](const ui::View* piece) {
        return dynamic_cast<const SCBSlabPictureView*>(piece) != nullptr;
    };
    for (size_t i = first; i < end; ++i) {
        const ui::View* piece = pieces[i].get();
        if (isLine(piece)) {
            ++shape.lines;
            if (auto line = dynamic_cast<const SCBSlabTextLineView*>(piece); line && line->ribbon())
                ++shape.ribbons;
            if (dynamic_cast<const SCBCurvedTextView*>(piece)) ++shape.curved;
            if (dynamic_cast<const SCBSlabTextMultipleLineView*>(piece)) ++shape.blocked;
        } else if (isImage(piece) && i + 2 < end && isImage(pieces[i + 1].get()) &&
                   isLine(pieces[i + 2].get())) {
            shape.sideItems += 2; // a left and a right item before their line
            ++i;
        } else {
            ++shape.separators;
        }
    }
    return shape;
}

// A photo-like backdrop: a diagonal gradient with soft bands.
class Backdrop : public ui::View {
public:
    using ui::View::View;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override {
        const double h = bounds().height();
        for (double y = rect.y(); y < rect.maxY(); y += 4) {
            const double v = y / h;
            context.setFillColor(gfx::Color(0.18 + 0.5 * v, 0.22 + 0.2 * std::sin(v * 9), 0.45 - 0.25 * v));
            context.fillRect({rect.x(), y, rect.width(), 4});
        }
    }
};

const std::vector<std::vector<gfx::Color>> kPalettes = {
    {gfx::Color::white()},
    {gfx::Color(1, 0.85, 0.3), gfx::Color::white(), gfx::Color(0.3, 0.9, 0.95)},
    {gfx::Color(0.1, 0.1, 0.12)},
    {gfx::Color(0.95, 0.35, 0.4), gfx::Color(1, 0.95, 0.85)},
};

int sheets(const fs::path& folder, const fs::path& textsFile) {
    std::vector<std::string> texts;
    std::ifstream in(textsFile);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) texts.push_back(line);
    if (texts.empty()) {
        std::fprintf(stderr, "no texts in %s\n", textsFile.c_str());
        return 1;
    }
    fs::create_directories(folder);
    const auto& styles = SCBTextStylesManager::sharedManager().allPresets();
    std::printf("%-28s %-4s %5s %6s %7s %5s %5s %6s %4s %3s %3s\n", "style", "text", "lines", "curved",
                "blocked", "ribb", "sides", "separ", "badg", "hdr", "ftr");
    int sheet = 0;
    for (size_t firstStyle = 0; firstStyle < styles.size(); firstStyle += kStylesPerSheet, ++sheet) {
        const size_t count = std::min(kStylesPerSheet, styles.size() - firstStyle);
        const gfx::Size size{kCell * double(count), kHeader + kCell * double(texts.size())};
        auto root = std::make_shared<Backdrop>(gfx::Rect{{0, 0}, size});
        for (size_t column = 0; column < count; ++column) {
            const SCBSlabTextStylePtr& style = styles[firstStyle + column];
            auto label =
                std::make_shared<ui::Label>(gfx::Rect{kCell * double(column) + 4, 4, kCell - 8, kHeader - 8});
            label->setText(std::to_string(firstStyle + column) + " " + style->name);
            label->setFont(txt::FontRegistry::shared().boldSystemFont(12));
            label->setTextColor(gfx::Color::white());
            root->addSubview(label);
            for (size_t row = 0; row < texts.size(); ++row) {
                const auto& palette = kPalettes[(row + column) % kPalettes.size()];
                auto element = makeElement(style, texts[row], palette);
                const Shape s = shapeOf(*element);
                std::printf("%-28s %-4zu %5d %6d %7d %5d %5d %6d %4d %3d %3d\n", style->name.c_str(), row,
                            s.lines, s.curved, s.blocked, s.ribbons, s.sideItems, s.separators, s.badges,
                            int(s.header), int(s.footer));
                const gfx::Rect cell{kCell * double(column) + 6, kHeader + kCell * double(row) + 6,
                                     kCell - 12, kCell - 12};
                const gfx::Size elementSize = element->bounds().size;
                const double scale =
                    std::min(cell.width() / elementSize.width, cell.height() / elementSize.height);
                element->setTransform(gfx::AffineTransform::scale(scale, scale));
                element->setCenter({cell.x() + cell.width() / 2, cell.y() + cell.height() / 2});
                root->addSubview(element);
            }
        }
        root->layoutIfNeeded();
        auto context = gfx::Context::create(size, 1);
        if (!context.ok()) return 1;
        ui::Renderer::render(*root->layer(), **context, ui::LayerTree::Model);
        char name[32];
        std::snprintf(name, sizeof name, "sheet-%02d.png", sheet + 1);
        if (!writePng(*(*context)->target(), folder / name)) return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    unsigned long seed = 1;
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--seed") seed = std::strtoul(args[i + 1].c_str(), nullptr, 10);
    core::RandomSource::install(std::make_shared<core::SeededRandom>(seed));
    registerTextStyleArchiveClasses();
    if (args.size() >= 2 && args[0] == "previews") return previews(args[1]);
    if (args.size() >= 3 && args[0] == "sheets") return sheets(args[1], args[2]);
    std::fprintf(stderr, "usage: %s previews DIR | sheets DIR TEXTS [--seed N]\n", argv[0]);
    return 2;
}
