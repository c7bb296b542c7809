/*
 * Builds a small block of phrase line views and scales it as a whole to a fit width. Each public
 * constructor first makes a square view through the private constructor. It then adds each phrase
 * as an SCBSlabTextLineView through addPhrase, which records the phrase's font name in
 * m_phraseFonts and fits the phrase's size to a width or a height. Once the phrases are placed,
 * finish sets the frame to the natural size and applies the uniform scale fitWidth / width.
 * m_appliedTransform is shared between finish and putScaleBack, which every layout pass runs to
 * tell its own transform from one set from outside.
 */
#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextMultipleLineView.h"

#include "Views/ImageEditorView/Elements/SlabText/SCBDecorationPictures.h"
#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextLineView.h"
#include "content/SCBFont.h"
#include "textstyles/SCBRandomDraws.h"
#include "textstyles/SCBTextMeasuring.h"
#include "textstyles/SCBTextUtilities.h"

#include <cmath>

namespace {

// Starting square sides. finish replaces the frame size, so the blocked side never reaches a
// phrase, and the ornamented side of 350 is the width the first ornamented phrase is fitted to.
constexpr double kBlockedSide = 300;
constexpr double kOrnamentedSide = 350;
// The blocked column's top phrase is fitted to this width, and the lower phrase to the top
// phrase's real width, so the column's edges line up.
constexpr double kBlockedColumnWidth = 140;
// Gaps in the block's own units, before the block scale is applied.
constexpr double kStackGap = 5;
constexpr double kBlockedGap = 10;
constexpr double kOrnamentGap = 15;

// A phrase the list does not have (a damaged project) is set as an empty phrase.
std::string phraseAt(const std::vector<std::string>& phrases, size_t index) {
    // Each phrase is cleaned here, before it is measured, so the fitted size matches the text that
    // is drawn.
    return index < phrases.size() ? SCBSlabTextMultipleLineView::cleanedPhrase(phrases[index])
                                  : std::string();
}

// Only origin.x changes; the view keeps its y and size.
void moveHorizontally(ui::View& view, double x) {
    gfx::Rect frame = view.frame();
    frame.origin.x = x;
    view.setFrame(frame);
}

} // namespace

SCBSlabTextMultipleLineView::SCBSlabTextMultipleLineView(gfx::Point position, double side)
    : SCBBaseView({position.x, position.y, side, side}) {
    // Turned off so that later frame changes, such as the one in finish, leave the phrase views
    // where they were placed.
    setAutoresizesSubviews(false);
    setBackgroundColor(gfx::Color::clear());
}

SCBSlabTextMultipleLineView::SCBSlabTextMultipleLineView(gfx::Point position, double fitWidth,
                                                         const std::vector<std::string>& phrases,
                                                         bool twoLinesOnLeft,
                                                         const std::vector<SCBConstFontPtr>& fonts,
                                                         const gfx::Color& textColor,
                                                         std::vector<std::string> keptFonts)
    : SCBSlabTextMultipleLineView(position, kBlockedSide) {
    m_fonts = fonts;
    m_keptFonts = std::move(keptFonts);
    m_color = textColor;
    // With twoLinesOnLeft, phrases 1 and 2 form the column and 3 goes beside it; otherwise 1 goes
    // beside the column of 2 and 3.
    const std::string p1 = phraseAt(phrases, 0), p2 = phraseAt(phrases, 1), p3 = phraseAt(phrases, 2);
    const std::string& top = twoLinesOnLeft ? p1 : p2;
    const std::string& lower = twoLinesOnLeft ? p2 : p3;
    const std::string& side = twoLinesOnLeft ? p3 : p1;

    auto v1 = addPhrase(top, {0, 0}, true, kBlockedColumnWidth);
    // The lower phrase sits the top phrase's height plus 5 below it.
    auto v2 = addPhrase(lower, {0, v1->frame().height() + kStackGap}, true, v1->frame().width());
    // The column height is both stacked heights plus the gap, e.g. 40 + 30 + 5 = 75, and the side
    // phrase is fitted by height to it.
    const double column = v1->frame().height() + v2->frame().height() + kStackGap;
    auto v3 = addPhrase(side, {twoLinesOnLeft ? v1->frame().width() + kBlockedGap : 0, 0}, false, column);
    // A side phrase on the left is only measured once it is made, so the column moves right by its
    // width plus 10 afterwards.
    if (!twoLinesOnLeft) {
        moveHorizontally(*v1, v3->frame().width() + kBlockedGap);
        moveHorizontally(*v2, v3->frame().width() + kBlockedGap);
    }
    // Natural width is column plus side plus gap, e.g. 140 + 90 + 10 = 240; with fitWidth 120 the
    // block scale is 0.5.
    finish(v1->frame().width() + v3->frame().width() + kBlockedGap, column, fitWidth);
}

SCBSlabTextMultipleLineView::SCBSlabTextMultipleLineView(
    gfx::Point position, double fitWidth, const std::vector<std::string>& phrases, bool ornamentOnLeftSide,
    const std::vector<SCBConstFontPtr>& fonts, const std::optional<std::string>& ornamentImageName,
    const gfx::Color& textColor, std::vector<std::string> keptFonts)
    : SCBSlabTextMultipleLineView(position, kOrnamentedSide) {
    m_fonts = fonts;
    m_keptFonts = std::move(keptFonts);
    m_color = textColor;
    auto v1 = addPhrase(phraseAt(phrases, 0), {0, 0}, true, bounds().width());
    auto v2 =
        addPhrase(phraseAt(phrases, 1), {0, v1->frame().height() + kStackGap}, true, v1->frame().width());
    const double column = v1->frame().height() + v2->frame().height() + kStackGap;

    // The ornament is a square as tall as the column, tinted in the text colour.
    auto ornament = std::make_shared<SCBSlabPictureView>(gfx::Rect{0, 0, column, column}, ornamentImageName,
                                                         ui::ContentMode::ScaleAspectFit, textColor);
    if (ornamentOnLeftSide) {
        addSubview(ornament);
        moveHorizontally(*v1, column + kOrnamentGap);
        moveHorizontally(*v2, column + kOrnamentGap);
    } else {
        // On the right the ornament starts 15 past the phrase column's width.
        moveHorizontally(*ornament, v1->frame().width() + kOrnamentGap);
        addSubview(ornament);
    }
    finish(v1->frame().width() + column + kOrnamentGap, column, fitWidth);
}

SCBSlabTextLineViewPtr SCBSlabTextMultipleLineView::addPhrase(const std::string& phrase, gfx::Point position,
                                                              bool byWidth, double amount) {
    // The kept font, else one pick per phrase, made even from an empty list so that the draws stay
    // in step.
    std::string name;
    // m_phraseFonts.size() is this phrase's index, because each call pushes exactly one name, so
    // the Nth phrase takes keptFonts[N] when that entry exists.
    if (m_phraseFonts.size() < m_keptFonts.size()) {
        name = m_keptFonts[m_phraseFonts.size()];
    } else {
        const std::optional<SCBConstFontPtr> font = slabdraw::pick(m_fonts);
        // An empty name is still recorded, so phraseFonts stays aligned with the phrases by index.
        name = font && *font ? (*font)->postScriptName.value_or("") : "";
    }
    m_phraseFonts.push_back(name);
    auto view = std::make_shared<SCBSlabTextLineView>(
        position, phrase, attributesForText(phrase, m_color, name, 0, byWidth, amount), nullptr, true);
    addSubview(view);
    return view;
}

void SCBSlabTextMultipleLineView::finish(double width, double height, double fitWidth) {
    gfx::Rect frame = this->frame();
    // The origin is kept; only the size becomes the natural size.
    frame.size = {width, height};
    setFrame(frame);
    m_rescaleRatio = fitWidth / width;
    // Remembered so that putScaleBack can tell whether a transform set later replaced this one.
    m_appliedTransform = gfx::AffineTransform::scale(m_rescaleRatio, m_rescaleRatio);
    setTransform(m_appliedTransform);
}

txt::TextAttributes
SCBSlabTextMultipleLineView::attributesForText(const std::string& text, const gfx::Color& textColor,
                                               const std::string& fontName, double kerningPercentage,
                                               bool respectingWidth, double respectAmount) {
    const double size = respectingWidth ? getBestFontSizeWithKerning(text, 0, fontName, respectAmount)
                                        : getBestFontSizeOfText(text, 0, fontName, respectAmount);
    txt::TextAttributes attributes;
    attributes.font = fontForPostScriptName(fontName, size);
    // The kern scales with the size, e.g. 40 points × 0.05 = 2; addPhrase passes 0, so phrases are
    // unkerned.
    attributes.kern = size * kerningPercentage;
    attributes.foregroundColor = textColor;
    attributes.paragraphStyle.alignment = txt::TextAlignment::Center;
    return attributes;
}

std::string SCBSlabTextMultipleLineView::removeOccurancesOfStrings(const std::vector<std::string>& strings,
                                                                   std::string text) {
    // Empty strings are skipped, and each removal works on the result of the previous one.
    for (const std::string& removed : strings)
        if (!removed.empty()) text = slabtext::replacingAll(text, removed, "");
    return text;
}

std::string SCBSlabTextMultipleLineView::cleanedPhrase(const std::string& phrase) {
    // Removal happens before upper-casing.
    return slabtext::uppercased(removeOccurancesOfStrings({",", ";", ")", "("}, phrase));
}

void SCBSlabTextMultipleLineView::setColor(const gfx::Color& color) {
    m_color = color;
    // Line views and picture views are recoloured; any other subview is left alone.
    for (const ui::ViewPtr& subview : subviews()) {
        if (auto line = std::dynamic_pointer_cast<SCBSlabTextLineView>(subview)) {
            line->setColor(color);
        } else if (auto picture = std::dynamic_pointer_cast<SCBSlabPictureView>(subview)) {
            picture->setColor(color);
        }
    }
}

void SCBSlabTextMultipleLineView::storeSubViewOriginalFrameValues() {
    // Only phrase lines record a frame; a positive width here is what lets each line refit its
    // font at its next layout.
    for (const ui::ViewPtr& subview : subviews())
        if (auto line = std::dynamic_pointer_cast<SCBSlabTextLineView>(subview))
            line->frameBeforeAutoResize = line->frame();
}

void SCBSlabTextMultipleLineView::layoutSubviews() {
    // The base layout runs first; the block scale is then checked against what that pass left.
    SCBBaseView::layoutSubviews();
    putScaleBack();
}

void SCBSlabTextMultipleLineView::putScaleBack() {
    const gfx::AffineTransform current = transform();
    // An unchanged transform means this pass already has its scale, so repeated passes do nothing.
    if (current == m_appliedTransform) return;
    // A transform that keeps areas (the identity, a rotation, a shear) was set from outside in
    // place of the block's scale: the scale goes back under it. Anything else already scales the
    // block (an animation's start) and is left alone.
    if (std::abs(std::abs(current.determinant()) - 1) > 1e-9) return;
    // Stored so that the next pass finds its own transform and returns early.
    m_appliedTransform = gfx::AffineTransform::scale(m_rescaleRatio, m_rescaleRatio).concatenating(current);
    setTransform(m_appliedTransform);
}
