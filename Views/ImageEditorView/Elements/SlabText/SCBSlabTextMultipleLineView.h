#pragma once
// A line of a slab of text set as a small block of phrases, each in its own font and size, fitted so
// that the block forms a rectangle, then scaled as a whole to a given width:
//
// - blocked: three phrases, two stacked in a column and the third beside them as tall as the
//   column (on the right with twoLinesOnLeft, else on the left);
// - ornamented: two phrases stacked, with a square ornament picture as tall as the stack beside
//   them (on the left with ornamentOnLeftSide).
//
// Phrases are cleaned (commas, semicolons and round brackets removed) and upper-cased. Each phrase
// takes the font kept for it (`keptFonts`, the names phraseFonts() gave when the block was first
// built), or else a font picked at random from the list given; phraseFonts() says which.
//
// The block's own scale (rescaleRatio) is put back by every layout pass. A transform the element
// gives the block instead (the rotation of a skewed line, the shear of a slanted one) is kept, with
// the block's scale applied under it, so a blocked line turns and shears like the element's other
// lines rather than losing its turn (or its scale) at the next layout.

#include "content/Forward.h"
#include "foundation/SCBBaseView.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Color.h"
#include "platform/text/AttributedString.h"

#include <optional>
#include <string>
#include <vector>

class SCBSlabTextMultipleLineView : public SCBBaseView {
public:
    // The blocked block. `phrases` should hold three phrases (a missing one is set as an empty
    // phrase) and `fonts` at least one font (with none, the phrases are set in the system font).
    SCBSlabTextMultipleLineView(gfx::Point position, double fitWidth, const std::vector<std::string>& phrases,
                                bool twoLinesOnLeft, const std::vector<SCBConstFontPtr>& fonts,
                                const gfx::Color& textColor, std::vector<std::string> keptFonts = {});
    // The ornamented block, with two phrases. An ornament name that names no picture gives an
    // empty ornament of the same size.
    SCBSlabTextMultipleLineView(gfx::Point position, double fitWidth, const std::vector<std::string>& phrases,
                                bool ornamentOnLeftSide, const std::vector<SCBConstFontPtr>& fonts,
                                const std::optional<std::string>& ornamentImageName,
                                const gfx::Color& textColor, std::vector<std::string> keptFonts = {});

    // Recolours the phrases and tints the ornament again.
    const gfx::Color& color() const { return m_color; }
    void setColor(const gfx::Color& color);

    // The fonts (PostScript names) its phrases are set in, in the order it sets them.
    const std::vector<std::string>& phraseFonts() const { return m_phraseFonts; }

    // The scale that brings the block's natural width to the fit width.
    double rescaleRatio() const { return m_rescaleRatio; }
    void setRescaleRatio(double ratio) { m_rescaleRatio = ratio; }

    // Every phrase view records its frame as its frameBeforeAutoResize, before an export resize.
    void storeSubViewOriginalFrameValues();

    void layoutSubviews() override;
    // What every layout pass does: a transform that keeps areas, set in place of the block's own,
    // gets the block's scale under it.
    void putScaleBack();

    // The attributes of one phrase: its size fitted by width (or by height) to `respectAmount` with
    // no kerning, kerned by `kerningPercentage` x the size, in the colour, centred.
    static txt::TextAttributes attributesForText(const std::string& text, const gfx::Color& textColor,
                                                 const std::string& fontName, double kerningPercentage,
                                                 bool respectingWidth, double respectAmount);
    // The text with every occurrence of each string removed, in the order given.
    static std::string removeOccurancesOfStrings(const std::vector<std::string>& strings, std::string text);
    // A phrase as the block sets it: without , ; ( ) and upper-cased.
    static std::string cleanedPhrase(const std::string& phrase);

private:
    explicit SCBSlabTextMultipleLineView(gfx::Point position, double side);
    // A phrase's line view at `position`, in its kept font or the next picked one, fitted to `amount`.
    std::shared_ptr<class SCBSlabTextLineView> addPhrase(const std::string& phrase, gfx::Point position,
                                                         bool byWidth, double amount);
    void finish(double width, double height, double fitWidth);

    gfx::Color m_color;
    double m_rescaleRatio = 1;
    std::vector<SCBConstFontPtr> m_fonts;
    std::vector<std::string> m_keptFonts;
    std::vector<std::string> m_phraseFonts;
    // The transform the last layout pass set.
    gfx::AffineTransform m_appliedTransform;
};

using SCBSlabTextMultipleLineViewPtr = std::shared_ptr<SCBSlabTextMultipleLineView>;
