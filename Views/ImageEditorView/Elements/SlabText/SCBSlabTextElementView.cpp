/*
 * Builds and animates the slab text element. buildTree reads the SCBSlabText model once into a
 * view tree: an items container, an optional badge picture and a border box holding the text
 * container. The text container gets a header ornament, one view per line with separators and side
 * items, and a footer ornament, stacked top to bottom by a TreeLayout cursor. The border box and
 * the element are then shrunk to the text. Every piece starts transparent, and
 * showSubViewsWithAnimationDuration fades the pieces in one after another, with the last fitting
 * the gradient fill to the drawn text. Colours, border thickness, design records and piece
 * transforms are kept in step with the tree afterwards.
 */
#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextElementView.h"

#include "Views/ImageEditorView/Elements/SlabText/SCBCurvedTextView.h"
#include "Views/ImageEditorView/Elements/SlabText/SCBDecorationPictures.h"
#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextLineView.h"
#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextMultipleLineView.h"
#include "content/SCBFont.h"
#include "foundation/UIViewExtension.h"
#include "model/SCBProject.h"
#include "platform/gfx/Image.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"
#include "platform/text/TextDirection.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/controls/Button.h"
#include "textstyles/SCBSlabText.h"
#include "textstyles/SCBTextMeasuring.h"
#include "textstyles/SCBTextUtilities.h"

#include <cmath>
#include <numbers>

namespace {

// The curved first line always starts at 30 points on a 50 degree arc; the curved view's own
// layout rescales it later.
constexpr double kCurvedLineFontSize = 30;
constexpr float kCurvedLineArcSize = 50;

void setCenterX(ui::View& view, double x) {
    view.setCenter({x, view.center().y});
}

// Whitespace-only text counts as blank, and buildTree then adds no pieces.
bool isBlank(const std::string& text) {
    return slabtext::trimmed(text).empty();
}

// A decoration piece, invisible until the fade-in.
std::shared_ptr<SCBSlabPictureView>
pieceImageView(const gfx::Rect& frame, std::optional<std::string> pictureName,
               std::optional<gfx::Color> color, ui::ContentMode mode = ui::ContentMode::ScaleAspectFit,
               gfx::ImageOrientation orientation = gfx::ImageOrientation::Up) {
    auto view = std::make_shared<SCBSlabPictureView>(frame, std::move(pictureName), mode, color, orientation);
    view->setAlpha(0);
    return view;
}

} // namespace

SCBSlabTextElementView::SCBSlabTextElementView(const gfx::Rect& frame, std::shared_ptr<SCBSlabText> slabText)
    : SCBBaseElementView(frame)
    , m_slabText(std::move(slabText)) {
    // Pieces are placed by hand in buildTree and fitBaseViewsToFrame, so the element's own size
    // changes must not move them by their masks.
    setAutoresizesSubviews(false);
    // A null model becomes a default one, so every later dereference of m_slabText has an object.
    if (!m_slabText) m_slabText = std::make_shared<SCBSlabText>();
    buildTree();
}

double SCBSlabTextElementView::borderThickness() const {
    // The frame's width as the element has it upright: the box around a turned element is wider.
    const double width = bounds().width() * xscale();
    // Width 200 at xscale 1, 3 % and scale 2 gives 200 × 3 / 100 / 2 = 3 points. The division
    // undoes the element's scale.
    return m_slabText->borderThicknessPercentage * width / 100 / scale();
}

// The measures a tree is built with, and where its next piece goes. W0 and H0 are the element's
// frame, I the inset of the border box, T the border's thickness, L the border box's padding, G the
// gap between pieces, K the letter kerning; Q is the middle of the text container. Y is the top of
// the next piece and B the bottom of the text so far, gap included.
struct SCBSlabTextElementView::TreeLayout {
    double W0 = 0, H0 = 0, I = 0, T = 0, L = 0, G = 0, K = 0;
    double containerWidth = 0, Q = 0;
    txt::ParagraphStyle paragraph;
    double Y = 0, B = 0;
    bool placedCurvedLine = false;
};

void SCBSlabTextElementView::buildTree() {
    const SCBSlabText& slab = *m_slabText;
    const auto& linesData = slab.linesData();
    TreeLayout tree;
    tree.W0 = frame().width();
    tree.H0 = frame().height();
    // Only the first line's font size enters the gap, rounded through float first.
    const double F0 = linesData.empty() ? 0 : double(float(linesData.front().fontSize));
    tree.I = tree.W0 * slab.widthBasedLineSpacingPercentage / 100;
    tree.T = borderThickness();
    tree.L = tree.T + tree.W0 * slab.borderPaddingPercentage / 100;
    // With W0 300, a 2 % inset gives I = 6, and a 20 % spacing of F0 40 gives G = 6 + 8 = 14.
    tree.G = tree.I + slab.lineSpacingPercentage * F0 / 100;
    tree.K = slab.letterKerningPercentage;

    // Colours are set before the blank check, so a blank text still passes them to the base
    // element. The border view does not exist yet, so the override stops after the base call.
    setColors(slab.colors);
    if (isBlank(slab.text())) return;

    addContainers(tree);
    addHeaderOrnament(tree);
    for (size_t n = 0; n < linesData.size(); ++n) {
        const SCBSlabLineData& line = linesData[n];
        bool hasRibbon = false;
        const ui::ViewPtr view = addLine(tree, line, n, hasRibbon);
        // A ribbon line never gets a separator, nor does any line once a curved line was placed,
        // nor the line at or past the last of slab.lines().
        if (!hasRibbon && line.placesSeparatorLine && !tree.placedCurvedLine && n + 1 < slab.lines().size())
            addSeparator(tree, line, *view);
    }
    addFooterOrnament(tree);
    strokeBorder(tree);
    // fitToText changes the element's frame, which fitBaseViewsToFrame then reads, so the order
    // matters.
    fitToText(tree);
    fitBaseViewsToFrame();
    handleSubViewTransforms();
}

void SCBSlabTextElementView::addContainers(TreeLayout& tree) {
    const SCBSlabText& slab = *m_slabText;
    const double W0 = tree.W0, I = tree.I, T = tree.T, L = tree.L;
    const ui::ViewPtr& content = contentView();
    m_itemsContainerView =
        std::make_shared<ui::View>(gfx::Rect{0, 0, content->frame().width(), content->frame().height()});
    m_itemsContainerView->setAutoresizesSubviews(false);
    content->addSubview(m_itemsContainerView);

    if (slab.badge) {
        m_badgeImageView = pieceImageView({0, 0, W0, tree.H0}, slab.badge->imageName, std::nullopt);
        m_badgeImageView->setAutoresizesSubviews(false);
        m_itemsContainerView->addSubview(m_badgeImageView);
    }

    // The border box starts square, W0 − 2I on each side (288 at W0 300 and I 6), and fitToText
    // later sets its height from the text.
    m_textBorderView = std::make_shared<ui::View>(gfx::Rect{I, I, W0 - 2 * I, W0 - 2 * I});
    m_textBorderView->setAlpha(0);
    m_textBorderView->setAutoresizesSubviews(false);
    if (slab.curvesBorderCorners) m_textBorderView->layer()->setCornerRadius(0.5 * T);
    m_itemsContainerView->addSubview(m_textBorderView);
    // This black is recoloured by setBadgeColor.
    if (slab.colorsBackground) m_textBorderView->setBackgroundColor(gfx::Color::black());

    const gfx::Rect border = m_textBorderView->frame();
    m_slabTextContainerView =
        std::make_shared<ui::View>(gfx::Rect{L, L, border.width() - 2 * L, border.height() - 2 * L});
    m_slabTextContainerView->setAutoresizesSubviews(false);
    m_textBorderView->addSubview(m_slabTextContainerView);
    tree.containerWidth = m_slabTextContainerView->frame().width();
    tree.Q = tree.containerWidth / 2;

    // 0 is left, 2 is right, and any other value is centred.
    tree.paragraph.alignment = slab.textAlignment == 0   ? txt::TextAlignment::Left
                               : slab.textAlignment == 2 ? txt::TextAlignment::Right
                                                         : txt::TextAlignment::Center;
    // The engine breaks the text into lines itself unless each typed line is to be one: then the
    // whole text is one paragraph, and every line reads in the direction of its first strong letter.
    if (!slab.forcesManualLineBreaks)
        tree.paragraph.baseWritingDirection = txt::paragraphDirection(txt::toUtf16(slab.text()));
}

void SCBSlabTextElementView::addHeaderOrnament(TreeLayout& tree) {
    const SCBSlabText& slab = *m_slabText;
    if (!slab.showsHeaderOrnament) return;
    // The height is a fraction of the element's width: 0.1 × 300 gives 30.
    auto header = pieceImageView({0, 0, tree.containerWidth, slab.headerOrnamentImageHeight * tree.W0},
                                 slab.headerOrnamentImageName, slab.headerOrnamentColor());
    header->setBackgroundColor(gfx::Color::clear());
    m_slabTextContainerView->addSubview(header);
    // The first line starts below the header plus one gap; without a header Y stays 0 and the
    // first line sits at the container's top.
    tree.Y = tree.G + header->frame().height();
}

ui::ViewPtr SCBSlabTextElementView::addLine(TreeLayout& tree, const SCBSlabLineData& D, size_t n,
                                            bool& hasRibbon) {
    const SCBSlabText& slab = *m_slabText;
    const SCBFont* font = D.font.get();
    const size_t length = slabtext::utf16Length(D.text);
    ui::ViewPtr view;
    // Only the first line can curve, and only when it is 5 to 11 UTF-16 units long and its font is
    // marked curvable; otherwise it becomes a block or a flat line.
    if (n == 0 && slab.curvesFirstAndLastLines && length >= 5 && length <= 11 && font && font->curvable)
        view = makeCurvedLine(tree, D);
    else if (D.multilineBlockedText || D.multilineOrnamentedText)
        view = makeBlockLine(tree, D, n);
    else
        view = makeTextLine(tree, D, hasRibbon);
    // Every line view goes into the text container, whose subview order setColors and the fade-in
    // follow.
    m_slabTextContainerView->addSubview(view);
    return view;
}

ui::ViewPtr SCBSlabTextElementView::makeCurvedLine(TreeLayout& tree, const SCBSlabLineData& D) {
    const double W0 = tree.W0;
    const std::string fontName = D.font ? D.font->postScriptName.value_or("") : "";
    // At W0 300 the view is 300 by 210 with radius 150; an empty name is passed when the line has
    // no font.
    auto curved = std::make_shared<SCBCurvedTextView>(
        gfx::Rect{0, tree.Y, W0, 0.7 * W0}, fontForPostScriptName(fontName, kCurvedLineFontSize), D.text,
        float(0.5 * W0), kCurvedLineArcSize, D.color.value_or(gfx::Color::black()));
    curved->setBackgroundColor(gfx::Color::clear());
    curved->setAlpha(0);
    setCenterX(*curved, tree.Q);
    qrv_setVerticalPosition(*curved, float(tree.Y));
    // Only 22 % of the view's height is reserved. At W0 300 the circle's centre is 180 down, so
    // the baseline runs from 30 at the top of the arc to about 44 at its ends, within the 46
    // points kept.
    tree.Y = tree.G + tree.Y + 0.22 * curved->frame().height();
    tree.B = tree.Y;
    // Stays set for the rest of the build, so no later line gets a separator.
    tree.placedCurvedLine = true;
    return curved;
}

ui::ViewPtr SCBSlabTextElementView::makeBlockLine(TreeLayout& tree, const SCBSlabLineData& D, size_t n) {
    const SCBSlabText& slab = *m_slabText;
    const gfx::Color color = D.color.value_or(gfx::Color::black());
    std::vector<SCBConstFontPtr> fonts = slab.fonts;
    // With one font for all lines, only the first font of the list is passed.
    if (slab.useSameFontForAllLines && !fonts.empty()) fonts.resize(1);
    const std::vector<std::string> phrases = D.phrases.value_or(std::vector<std::string>{});
    std::shared_ptr<SCBSlabTextMultipleLineView> block;
    if (D.multilineBlockedText)
        block = std::make_shared<SCBSlabTextMultipleLineView>(
            gfx::Point{0, tree.Y}, slab.slabTextContainerWidth(), phrases, D.twoLinesOnLeft.value_or(0) != 0,
            fonts, color, D.phraseFonts.value_or(std::vector<std::string>{}));
    else
        block = std::make_shared<SCBSlabTextMultipleLineView>(
            gfx::Point{0, tree.Y}, slab.slabTextContainerWidth(), phrases,
            D.ornamentOnLeftSide.value_or(0) != 0, fonts, D.blockedLineOrnamentImageName, color,
            D.phraseFonts.value_or(std::vector<std::string>{}));
    // The fonts drawn at the first build stay with the line, for every later one.
    if (!D.phraseFonts) m_slabText->keepPhraseFonts(n, block->phraseFonts());
    block->setAlpha(0);
    // The tag is the line's index, which handleSubViewTransforms matches to find the piece for
    // each line's skew angle.
    block->setTag(D.index);
    setCenterX(*block, tree.Q);
    qrv_setVerticalPosition(*block, float(tree.Y));
    // Y moves past the whole block plus one gap, and B follows it.
    tree.Y = tree.G + tree.Y + block->frame().height();
    tree.B = tree.Y;
    return block;
}

ui::ViewPtr SCBSlabTextElementView::makeTextLine(TreeLayout& tree, const SCBSlabLineData& D,
                                                 bool& hasRibbon) {
    const SCBSlabText& slab = *m_slabText;
    const SCBFont* font = D.font.get();
    const std::string fontName = font ? font->postScriptName.value_or("") : "";
    // The size is rounded through float, as for F0.
    const double fontSize = double(float(D.fontSize));
    const txt::FontPtr F = fontForPostScriptName(fontName, fontSize);
    txt::TextAttributes attributes;
    attributes.font = F;
    // Kerning is K times the font size: K 0.05 at 40 points gives 2.
    attributes.kern = tree.K * fontSize;
    attributes.foregroundColor = D.color.value_or(gfx::Color::black());
    attributes.paragraphStyle = tree.paragraph;

    SCBSlabRibbonPtr ribbon;
    if (D.ribbon) {
        const float ratio = float(D.lineWidth) / float(D.lineHeight);
        // ribbon5 is always kept. Any other ribbon needs a ribbonable font and a line more than 4
        // and less than 10 times as wide as tall, such as 300 by 50 (ratio 6). A zero height gives
        // an infinite or NaN ratio, which fails the range.
        if (D.ribbon->imageName == "ribbon5" || (ratio > 4 && ratio < 10 && font && font->ribbonable))
            ribbon = D.ribbon;
    }
    // Reported to buildTree to leave out the separator, and used below to leave out side items.
    hasRibbon = ribbon != nullptr;
    auto line = std::make_shared<SCBSlabTextLineView>(gfx::Point{0, tree.Y}, D.text, attributes, ribbon,
                                                      slab.lineSpacingMode == 0);
    line->setAlpha(0);
    line->setLetterKerningPercentage(tree.K);
    line->setTag(D.index);
    setCenterX(*line, tree.Q);
    // Left alignment pins the line to x 0, and right puts it at the container's width minus the
    // model's line width; centre keeps setCenterX's place.
    if (slab.textAlignment == 0)
        qrv_setHorizontalPosition(*line, 0);
    else if (slab.textAlignment == 2)
        qrv_setHorizontalPosition(*line, float(tree.containerWidth - double(float(D.lineWidth))));

    const size_t length = slabtext::utf16Length(D.text);
    const bool itemListed = D.leftRightItemIndex < slab.leftRightItems.size();
    // Side items need a listed index, which keeps addSideItems' lookup in range, and a line of 6
    // to 17 UTF-16 units in a font that takes them.
    if (!hasRibbon && D.placesLeftRightItems && itemListed && font && font->leftRightItemable &&
        length >= 6 && length <= 17)
        addSideItems(tree, D, *line);

    // Mode 1 advances Y by the x-height only, while B keeps the line's real bottom. For example, Y
    // 0, G 14, x-height 20 and line height 60 give Y 34 and B 74.
    if (slab.lineSpacingMode == 1) {
        const double xHeight = F->metrics().xHeight;
        tree.Y = tree.G + tree.Y + xHeight;
        tree.B = tree.Y + line->frame().height() - xHeight;
    } else {
        tree.Y = tree.G + tree.Y + line->frame().height();
        tree.B = tree.Y;
    }
    return line;
}

void SCBSlabTextElementView::addSideItems(const TreeLayout& tree, const SCBSlabLineData& D,
                                          SCBSlabTextLineView& line) {
    const SCBSlabText& slab = *m_slabText;
    const gfx::Color color = D.color.value_or(gfx::Color::black());
    // The line shrinks to half, or three quarters with equal font sizes. The target scale is kept
    // so handleSubViewTransforms can set it again.
    const double s = slab.forcesEqualFontSizes ? 0.75 : 0.5;
    line.setTransform(line.transform().scaledBy(s, s));
    line.setTargetScale(s);
    // The shrunk line is put back with its top at Y.
    qrv_setVerticalPosition(line, float(tree.Y));
    const gfx::Rect lineFrame = line.frame();
    const double containerWidth = tree.containerWidth;
    // Each side gets half the room left beside the line: 268 wide with a 134-wide line gives 67.
    const double w = (containerWidth - lineFrame.width()) * 0.5;
    const SCBSlabLeftRightItem& item = *slab.leftRightItems[D.leftRightItemIndex];
    const ui::ContentMode mode =
        item.contentMode == 1 ? ui::ContentMode::ScaleAspectFit : ui::ContentMode::ScaleToFill;
    ui::View& container = *m_slabTextContainerView;
    container.addSubview(
        pieceImageView({0, lineFrame.y(), w, lineFrame.height()}, item.imageName, color, mode));
    // The right piece is the same picture mirrored.
    container.addSubview(pieceImageView({containerWidth - w, lineFrame.y(), w, lineFrame.height()},
                                        item.imageName, color, mode, gfx::ImageOrientation::UpMirrored));
}

void SCBSlabTextElementView::addSeparator(TreeLayout& tree, const SCBSlabLineData& D, const ui::View& line) {
    const SCBSlabText& slab = *m_slabText;
    const gfx::Color color = D.color.value_or(gfx::Color::black());
    const double containerWidth = tree.containerWidth;
    // With equal font sizes the separator spans the line above and is centred under it; otherwise
    // it spans the container.
    const double width = slab.forcesEqualFontSizes ? line.frame().width() : containerWidth;
    const double x = slab.forcesEqualFontSizes ? (containerWidth - width) * 0.5 : 0;
    ui::ViewPtr separator;
    if (!slab.separatorImageNames.empty()) {
        // An index past the list (from a damaged archive) draws the line without it.
        if (D.separatorLineIndex < slab.separatorImageNames.size())
            separator = pieceImageView({x, tree.Y, width, 2 * tree.G},
                                       slab.separatorImageNames[D.separatorLineIndex], color);
    } else {
        // The plain bar is half the border thickness tall, while a picture separator is 2G tall.
        separator = std::make_shared<ui::View>(gfx::Rect{x, tree.Y, width, 0.5 * tree.T});
        separator->setBackgroundColor(color);
        separator->setAlpha(0);
    }
    // With no separator built, Y and B stay as they were.
    if (!separator) return;
    m_slabTextContainerView->addSubview(separator);
    tree.Y = tree.G + tree.Y + separator->frame().height();
    tree.B = tree.Y;
}

void SCBSlabTextElementView::addFooterOrnament(TreeLayout& tree) {
    const SCBSlabText& slab = *m_slabText;
    if (!slab.showsFooterOrnament) return;
    // Without a footer picture of its own, the header's upside down.
    const bool ownPicture = slab.footerOrnamentImageName.has_value();
    auto footer =
        pieceImageView({0, tree.Y, tree.containerWidth, slab.footerOrnamentImageHeight * tree.W0},
                       ownPicture ? slab.footerOrnamentImageName : slab.headerOrnamentImageName,
                       slab.footerOrnamentColor(), ui::ContentMode::ScaleAspectFit,
                       ownPicture ? gfx::ImageOrientation::Up : gfx::ImageOrientation::DownMirrored);
    m_slabTextContainerView->addSubview(footer);
    // Only B advances, since nothing is placed after the footer.
    tree.B = tree.G + tree.Y + footer->frame().height();
}

void SCBSlabTextElementView::strokeBorder(const TreeLayout& tree) {
    const SCBSlabText& slab = *m_slabText;
    // Equal font sizes, or a model without a whole-text border, get no stroke; without a border
    // colour in the model only the width is set.
    if (!slab.drawsBorderAroundWholeText || slab.forcesEqualFontSizes) return;
    if (slab.borderColor()) m_textBorderView->layer()->setBorderColor(*slab.borderColor());
    m_textBorderView->layer()->setBorderWidth(tree.T);
}

void SCBSlabTextElementView::fitToText(const TreeLayout& tree) {
    ui::View& container = *m_slabTextContainerView;
    // The trailing gap is taken off: B 200 with G 14 gives a container 186 tall, and a border box
    // 206 tall with L 10.
    qrv_setHeight(container, float(tree.B - tree.G));
    qrv_setHeight(*m_textBorderView, float(container.frame().height() + 2 * tree.L));

    // u is the shrink that fits the border box in the frame, and when both sides overflow the
    // width's ratio wins. For example, a 288 by 400 box in 300 by 300 gives 0.75; u is used only
    // with a badge.
    double u = 1;
    if (m_textBorderView->frame().height() > frame().height())
        u = frame().height() / m_textBorderView->frame().height();
    if (m_textBorderView->frame().width() > frame().width())
        u = frame().width() / m_textBorderView->frame().width();

    if (m_slabText->badge) {
        const double s = m_slabText->badge->textAreaScale * u;
        m_textBorderView->setTransform(m_textBorderView->transform().scaledBy(s, s));
        // With a badge, the text box shrinks by the badge's text-area scale and is centred on the
        // badge picture.
        m_textBorderView->setCenter(m_badgeImageView->center());
    } else {
        const gfx::Rect box = m_textBorderView->frame();
        // Without a badge, the element wraps the box with equal margins: a box at x 6 and 288 wide
        // gives a width of 300.
        qrv_setWidth(*this, float(2 * box.x() + box.width()));
        qrv_setHeight(*this, float(2 * box.y() + box.height()));
    }
}

void SCBSlabTextElementView::fitBaseViewsToFrame() {
    const double width = frame().width(), height = frame().height();
    const gfx::Rect whole{0, 0, width, height};
    // The base views take the new frame whole.
    m_itemsContainerView->setFrame(whole);
    borderView()->setFrame(whole);
    contentView()->setFrame(whole);
    mainContentView()->setFrame(whole);
    gradientView()->setFrame(whole);
    // The buttons are 25-point squares centred on the right corners: at a width of 300 the rotate
    // button starts at 287.5.
    rotateAndScaleButton()->setFrame({width - 12.5, height - 12.5, 25, 25});
    deleteButton()->setFrame({width - 12.5, -12.5, 25, 25});
}

void SCBSlabTextElementView::layoutSubviews() {
    SCBBaseElementView::layoutSubviews();
    // The border thickness is recomputed on every layout and animated over 0.15 seconds, since it
    // depends on the element's scale.
    ui::View::animate(0.15, [this] { adjustBorderThickness(); });
}

void SCBSlabTextElementView::adjustBorderThickness() {
    // The same conditions as strokeBorder apply, and a blank text has no border view to adjust.
    if (!m_textBorderView || !m_slabText->drawsBorderAroundWholeText || m_slabText->forcesEqualFontSizes)
        return;
    const double thickness = borderThickness();
    m_textBorderView->layer()->setBorderWidth(thickness);
    if (m_slabText->curvesBorderCorners) m_textBorderView->layer()->setCornerRadius(0.5 * thickness);
}

void SCBSlabTextElementView::setColors(std::vector<gfx::Color> colors) {
    SCBBaseElementView::setColors(colors);
    // Before the tree exists, or for a blank text, only the base element's colours change.
    if (colors.empty() || !m_textBorderView) return;
    m_textBorderView->layer()->setBorderColor(colors.front());
    size_t k = 0;
    for (const ui::ViewPtr& piece : m_slabTextContainerView->subviews()) {
        // Colours cycle over the container's pieces in subview order, ornaments, separators and
        // side items included. With 2 colours, pieces 0, 2 and 4 take the first and pieces 1 and 3
        // the second.
        const gfx::Color& c = colors[k++ % colors.size()];
        if (auto line = std::dynamic_pointer_cast<SCBSlabTextLineView>(piece))
            line->setColor(c);
        else if (auto block = std::dynamic_pointer_cast<SCBSlabTextMultipleLineView>(piece))
            block->setColor(c);
        else if (auto curved = std::dynamic_pointer_cast<SCBCurvedTextView>(piece))
            curved->setColor(c);
        else if (auto picture = std::dynamic_pointer_cast<SCBSlabPictureView>(piece))
            picture->setColor(c);
        else
            piece->setBackgroundColor(c);
    }
}

void SCBSlabTextElementView::setBadgeColor(const gfx::Color& color) {
    m_badgeColor = color;
    if (m_badgeImageView) m_badgeImageView->setColor(color);
    // The background is recoloured only when the model colours it.
    if (m_textBorderView && m_slabText->colorsBackground) m_textBorderView->setBackgroundColor(color);
}

void SCBSlabTextElementView::setTextOpacity(double opacity) {
    // Pieces are left as they are; only their container's alpha changes.
    if (m_slabTextContainerView) m_slabTextContainerView->setAlpha(opacity);
}

SCBSlabTextElementViewDesignDataPtr SCBSlabTextElementView::designData() {
    // The record is made once and reused, and each call overwrites its fields.
    if (!m_designData) m_designData = std::make_shared<SCBSlabTextElementViewDesignData>();
    SCBSlabTextElementViewDesignData& data = *m_designData;
    // The style the record names is the editor's, the one last chosen for the element: a style
    // tapped while a drawing fades in, or a history item shown in another style, leaves it for the
    // next text edit. Only a record without one takes the drawn instance's.
    if (!data.textStyle) data.textStyle = m_slabText->textStyle;
    data.colors = colors();
    data.opacity = opacity();
    // The scale and the place on the canvas designs are measured on: the canvas's scale to it (a
    // window of another size) is taken out, and the record stays within the scale bounds.
    data.scale = designScale();
    // A centre of (300, 150) at canvas scale 1.5 is stored as (200, 100); setDesignData multiplies
    // the scale back.
    data.position = {center().x / canvasScale(), center().y / canvasScale()};
    data.rotationAngle = rotationAngle();
    data.shadowOpacity = shadowOpacity();
    data.shadowColor = shadowColor();
    data.shadowOffset = shadowOffset();
    data.shadowBlurRadius = shadowBlurRadius();
    data.gradientFillOpacity = gradientFillOpacity();
    data.gradientReferencePoints = gradientPoints();
    data.gradientStartColor = gradientStartColor();
    data.gradientEndColor = gradientEndColor();
    data.eraserSize = eraserSize();
    data.eraserIntensity = eraserIntesity();
    data.eraseMaskImage = eraseMaskImage();
    data.highResolutionEraseMaskImage = highResolutionEraseMaskImage();
    // The masks are the element's now, whatever the archive the record was read from held.
    data.archivedEraseMask.reset();
    data.archivedHighResolutionEraseMask.reset();
    data.threeDRotateAngleForX = threeDimensionRotateAngleForX();
    data.threeDRotateAngleForY = threeDimensionRotateAngleForY();
    data.threeDPerspectiveValue = threeDimensionalPerspectiveValue();
    return m_designData;
}

void SCBSlabTextElementView::setDesignData(SCBSlabTextElementViewDesignDataPtr designData) {
    m_designData = std::move(designData);
    if (!m_designData) return;
    const SCBSlabTextElementViewDesignData& data = *m_designData;
    // Colours, position, rotation and the erase masks in the record are not applied here, and
    // colours in the record are applied only when present.
    setOpacity(data.opacity);
    setScale(data.scale * canvasScale());
    setShadowBlurRadius(data.shadowBlurRadius);
    if (data.shadowColor) setShadowColor(*data.shadowColor);
    setShadowOffset(data.shadowOffset);
    setGradientPoints(data.gradientReferencePoints);
    setEraserIntesity(data.eraserIntensity);
    setEraserSize(data.eraserSize);
    setThreeDimensionRotateAngleForX(data.threeDRotateAngleForX);
    setThreeDimensionRotateAngleForY(data.threeDRotateAngleForY);
    setThreeDimensionalPerspectiveValue(data.threeDPerspectiveValue);
    if (data.gradientStartColor) setGradientStartColor(*data.gradientStartColor);
    if (data.gradientEndColor) setGradientEndColor(*data.gradientEndColor);
}

void SCBSlabTextElementView::setButtonsZoomScale(float scale) {
    SCBBaseElementView::setButtonsZoomScale(scale);
    // The border thickness is recomputed at once after each buttons zoom change.
    adjustBorderThickness();
}

void SCBSlabTextElementView::adjustScaleToFitScreen() {
    if (const ui::View* parent = superview()) {
        const gfx::Rect bounds = parent->frame();
        if (frame().height() > bounds.height()) {
            // Shrinks to 80 % of the parent's height when taller, then again to 80 % of its width
            // if still wider. For example, 500 tall in 400 gives 0.64.
            const double f = bounds.height() / frame().height() * 0.8;
            setTransform(transform().scaledBy(f, f));
        }
        if (frame().width() > bounds.width()) {
            const double f = bounds.width() / frame().width() * 0.8;
            setTransform(transform().scaledBy(f, f));
        }
    }
    const gfx::AffineTransform t = transform();
    // The length of the transform's x axis is its scale even when turned: 0.64 turned by any angle
    // still gives 0.64.
    setScale(std::sqrt(t.a * t.a + t.c * t.c));
    // The buttons are zoomed by the inverse of that scale.
    setButtonsZoomScale(float(1 / scale()));
}

ui::View* SCBSlabTextElementView::gradientMaskingView() const {
    // A badge other than an empty circle masks the border box, a coloured background masks the
    // text container, and otherwise the whole items container is used.
    if (m_slabText->badge && !m_slabText->badge->emptyCircle) return m_textBorderView.get();
    if (m_slabText->colorsBackground) return m_slabTextContainerView.get();
    return m_itemsContainerView.get();
}

void SCBSlabTextElementView::resizeGradientMask() {
    if (!m_slabTextContainerView) return;
    // Full alpha while the mask is made, so translucent text still gives a full shape;
    // textOpacity() is put back afterwards.
    m_slabTextContainerView->setAlpha(1);
    m_slabTextContainerView->setNeedsLayout();
    m_slabTextContainerView->layoutIfNeeded();
    setupGradientWithView(*gradientMaskingView());
    m_slabTextContainerView->setAlpha(textOpacity());
}

void SCBSlabTextElementView::showSubViewsWithAnimationDuration(double d, std::function<void()> completion) {
    // Both pieces go back to transparent, so a repeated call fades from the start.
    if (m_textBorderView) m_textBorderView->setAlpha(0);
    if (m_badgeImageView) m_badgeImageView->setAlpha(0);
    const size_t pieces = m_slabTextContainerView ? m_slabTextContainerView->subviews().size() : 0;
    double t = 0;
    if (m_badgeImageView) {
        fadeIn(m_badgeImageView, d, t, [] {});
        // With d 1 and a badge, the badge starts at 0, the border at 0.75, and the pieces at 1.5,
        // 1.9, 2.3 and so on, each lasting 0.6.
        t = 0.75 * d;
    }
    if (m_textBorderView) {
        fadeIn(m_textBorderView, d, t, [] {});
        t += 0.75 * d;
    }
    // No piece to wait for (a blank text): the caller's chain goes on at once.
    if (pieces == 0) {
        finishFadeIn(completion);
        return;
    }
    // Each finished piece bumps the shared counter, and the completion that reads pieces − 1
    // before its bump is the last, whatever order they end in.
    auto counter = std::make_shared<size_t>(0);
    // The pending animations hold the element weakly.
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    for (const ui::ViewPtr& piece : m_slabTextContainerView->subviews()) {
        fadeIn(piece, 0.6 * d, t, [weakSelf, counter, pieces, completion] {
            if (*counter == pieces - 1) {
                // An element gone meanwhile (deleted, replaced) ends its fade all the same: the
                // caller may be waiting for it.
                if (auto self = std::static_pointer_cast<SCBSlabTextElementView>(weakSelf.lock()))
                    self->finishFadeIn(completion);
                else if (completion)
                    completion();
            }
            ++*counter;
        });
        t += 0.4 * d;
    }
}

void SCBSlabTextElementView::finishShowingSubViews() {
    // A piece's animations taken off leave it as they were taking it (its model values), and end
    // its step of the fade, so the last one runs the completion.
    for (ui::View* piece : {static_cast<ui::View*>(m_badgeImageView.get()), m_textBorderView.get()})
        if (piece) piece->layer()->removeAllAnimations();
    if (!m_slabTextContainerView) return;
    // A copy of the list is walked, so changes to the container's subviews do not disturb the
    // loop.
    for (const ui::ViewPtr& piece : std::vector<ui::ViewPtr>(m_slabTextContainerView->subviews()))
        piece->layer()->removeAllAnimations();
}

void SCBSlabTextElementView::finishFadeIn(const std::function<void()>& completion) {
    if (m_itemsContainerView && !m_pictureOnly) {
        // The fill takes the shape of the text as drawn: a fill switched on meanwhile hid the text
        // under it, which then drew no shape at all.
        const double opacity = m_slabTextContainerView ? m_slabTextContainerView->alpha() : 1;
        if (m_slabTextContainerView) m_slabTextContainerView->setAlpha(1);
        setupGradientWithView(*gradientMaskingView());
        if (m_slabTextContainerView) m_slabTextContainerView->setAlpha(opacity);
    }
    if (completion) completion();
}

void SCBSlabTextElementView::fadeIn(const ui::ViewPtr& view, double duration, double delay,
                                    std::function<void()> completion) {
    // The view starts at twice its size on top of its transform. Halving it in the animation
    // brings it back to that transform exactly.
    view->setTransform(view->transform().scaledBy(2, 2));
    ui::View::animate(
        duration, delay, ui::AnimationOptions::CurveLinear,
        [&view] {
            view->setAlpha(1);
            view->setTransform(view->transform().scaledBy(0.5, 0.5));
        },
        [completion = std::move(completion)](bool) {
            if (completion) completion();
        });
}

// Curved lines rescale their font in layout only once a frame of positive width is recorded here;
// blocks record their own.
void SCBSlabTextElementView::storeSubViewOriginalFrameValues() {
    if (!m_slabTextContainerView) return;
    for (const ui::ViewPtr& piece : m_slabTextContainerView->subviews()) {
        if (auto line = std::dynamic_pointer_cast<SCBSlabTextLineView>(piece))
            line->frameBeforeAutoResize = line->frame();
        else if (auto curved = std::dynamic_pointer_cast<SCBCurvedTextView>(piece))
            curved->frameBeforeAutoResize = curved->frame();
        else if (auto block = std::dynamic_pointer_cast<SCBSlabTextMultipleLineView>(piece))
            block->storeSubViewOriginalFrameValues();
    }
}

void SCBSlabTextElementView::resetSubViewRotationAndTransforms() {
    if (!m_slabTextContainerView) return;
    // Identity for every piece, including the side-item shrink.
    for (const ui::ViewPtr& piece : m_slabTextContainerView->subviews())
        piece->setTransform(gfx::AffineTransform::identity());
}

void SCBSlabTextElementView::handleSubViewTransforms() {
    if (!m_slabTextContainerView) return;
    const auto& pieces = m_slabTextContainerView->subviews();
    if (m_slabText->skewsLines) {
        for (const SCBSlabLineData& D : m_slabText->linesData()) {
            for (const ui::ViewPtr& piece : pieces) {
                // Each line's piece is found by its tag, and only the first piece with that tag
                // turns.
                if (piece->tag() != D.index) continue;
                const double angle = double(D.skewingAngle.value_or(0.0f)) * std::numbers::pi / 180;
                // The skew angle is in degrees, and a missing angle means no turn.
                piece->setTransform(gfx::AffineTransform::rotation(angle));
                break;
            }
        }
    } else if (m_slabText->slantsLines) {
        // Every piece, ornaments included, is sheared about its centre, so a point 100 to the
        // right sits 15 higher. Like the skew, this replaces any side-item shrink.
        for (const ui::ViewPtr& piece : pieces)
            piece->setTransform(gfx::AffineTransform(1, -0.15, 0, 1, 0, 0));
    } else {
        // Without skew or slant, only shrunk lines get their target scale back.
        for (const ui::ViewPtr& piece : pieces)
            if (auto line = std::dynamic_pointer_cast<SCBSlabTextLineView>(piece);
                line && line->targetScale() > 0)
                line->setTransform(gfx::AffineTransform::scale(line->targetScale(), line->targetScale()));
    }
    // A blocked line takes its own scale back under the transform it was given (or under none,
    // after a reset) at once: no layout pass of its own may come before it is shown or rendered.
    for (const ui::ViewPtr& piece : pieces)
        if (auto block = std::dynamic_pointer_cast<SCBSlabTextMultipleLineView>(piece)) block->putScaleBack();
}
