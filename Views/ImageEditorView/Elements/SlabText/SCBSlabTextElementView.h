#pragma once
// The canvas element that shows one slab text: a drawn instance of a text style with its lines and
// per-line data. The element builds its view tree once, from the instance, when it is made, and is
// replaced by a new element when the text or the style changes.
//
// Inside the base element's content view, an items container holds the badge (behind everything)
// and the border box, which strokes the optional border, carries the optional background colour and
// holds the text container. The text container's subviews come in this order, which recolouring
// and the staged fade-in rely on: the header ornament; for each line its left and right side items,
// the line's view and the separator below it (each when present); the footer ornament.
//
// Every piece starts invisible (alpha 0) and appears through showSubViewsWithAnimationDuration().
// Where the instance marks a piece whose decoration list does not hold it (a side item or an image
// separator index past its list), the line is drawn without that piece.

#include "Views/ImageEditorView/Elements/SCBBaseElementView.h"
#include "model/Forward.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Forward.h"
#include "textstyles/Forward.h"

#include <functional>
#include <memory>
#include <vector>

class SCBSlabPictureView;
class SCBSlabTextLineView;

// Adds nothing to the base element's delegate.
class SCBSlabTextElementViewDelegate : public SCBBaseElementViewDelegate {};

class SCBSlabTextElementView : public SCBBaseElementView {
public:
    // Builds the tree for the instance inside `frame`; the editor passes (0, 0, box width, box
    // width). An instance whose text is blank gives an element without a tree, at the frame given.
    SCBSlabTextElementView(const gfx::Rect& frame, std::shared_ptr<SCBSlabText> slabText);

    const std::shared_ptr<SCBSlabText>& slabText() const { return m_slabText; }

    // None for an element without a tree (blank text); the badge only with a badge.
    const ui::ViewPtr& itemsContainerView() const { return m_itemsContainerView; }
    const std::shared_ptr<SCBSlabPictureView>& badgeImageView() const { return m_badgeImageView; }
    const ui::ViewPtr& textBorderView() const { return m_textBorderView; }
    const ui::ViewPtr& slabTextContainerView() const { return m_slabTextContainerView; }
    const ui::ViewPtr& getSlabTextContainerView() const { return m_slabTextContainerView; }

    // The border's thickness in the element's own points: it follows the element's frame width
    // (upright, whatever its turn) divided by its scale, so the stroke keeps its weight while the
    // user scales or turns the element.
    double borderThickness() const;
    // Strokes the border box at borderThickness() (and rounds its corners to half of it) when the
    // instance draws a border and does not force equal font sizes.
    void adjustBorderThickness();

    // The first colour strokes the border; the container's pieces take the colours in turn, in
    // the container's order (so a line and its separator differ with two colours).
    void setColors(std::vector<gfx::Color> colors) override;
    const gfx::Color& badgeColor() const { return m_badgeColor; }
    // Tints the badge, and fills the border box when the instance colours its background.
    void setBadgeColor(const gfx::Color& color);
    // Always 0: setTextOpacity() sets the text container's alpha and stores nothing.
    double textOpacity() const { return 0; }
    void setTextOpacity(double opacity);

    // The one design record of the element: the record last set (made on the first read when none
    // was), refreshed from the element on every read. The record's text is the editor's, and so is
    // its style once it names one. Its scale and position are those on the canvas designs are
    // measured on (canvasScale() taken out).
    SCBSlabTextElementViewDesignDataPtr designData();
    // Keeps the record (no copy) and applies its opacity, scale, shadow, gradient points, eraser,
    // tilt and gradient colours to the element.
    void setDesignData(SCBSlabTextElementViewDesignDataPtr designData);

    void setButtonsZoomScale(float scale) override;
    // Shrinks an element taller or wider than its superview to 0.8 of it, then sets the scale and
    // the handles' zoom from the transform.
    void adjustScaleToFitScreen();

    // The staged fade-in: the badge, then the border box, then every piece of the container in
    // order, each growing from double size into place. `completion` runs once, after the last
    // piece (also when the element is gone by then); at once for an element with nothing to fade
    // in. At its end the gradient fill gets its mask from the text at full opacity, unless the
    // element is a picture only (setPictureOnly).
    void showSubViewsWithAnimationDuration(double duration, std::function<void()> completion);
    // Ends a staged fade-in under way at once: every piece in place, and its completion run now,
    // as at the fade's end. Nothing when none is under way.
    void finishShowingSubViews();
    // An element only ever drawn as it is (the text styles history's thumbnail), never edited:
    // it makes no mask for a gradient fill or for the eraser.
    void setPictureOnly(bool pictureOnly) { m_pictureOnly = pictureOnly; }
    // One piece: scaled to twice its size, then animated linearly to alpha 1 and back to its size.
    static void fadeIn(const ui::ViewPtr& view, double duration, double delay,
                       std::function<void()> completion);

    // Rebuilds the gradient fill's mask after the text changed size; the text container is left
    // transparent (the fill shows instead of it).
    void resizeGradientMask();

    // Around an export resize: record the line frames, clear the pieces' transforms, and apply
    // the line transforms (skew, slant, or the scale of lines with side items) again.
    void storeSubViewOriginalFrameValues();
    void resetSubViewRotationAndTransforms();
    void handleSubViewTransforms();

    void layoutSubviews() override;

protected:
    // The slab-text element makes its erase mask on its first selection and puts the live mask back
    // at the end of every touch.
    bool wantsEraseMaskOnSelection() const override { return !m_pictureOnly; }

private:
    // The tree is built in steps, top to bottom, each adding one group of pieces.
    struct TreeLayout;
    void buildTree();
    // The items container with the badge, the border box and the text container inside it.
    void addContainers(TreeLayout& tree);
    void addHeaderOrnament(TreeLayout& tree);
    // One line: curved, blocked or ornamented, or a line of text (with its side items). Sets
    // hasRibbon when the line is drawn on a ribbon.
    ui::ViewPtr addLine(TreeLayout& tree, const SCBSlabLineData& line, size_t index, bool& hasRibbon);
    ui::ViewPtr makeCurvedLine(TreeLayout& tree, const SCBSlabLineData& line);
    // A blocked or ornamented line, line `n` of the instance: its phrase fonts are kept with it.
    ui::ViewPtr makeBlockLine(TreeLayout& tree, const SCBSlabLineData& line, size_t n);
    ui::ViewPtr makeTextLine(TreeLayout& tree, const SCBSlabLineData& line, bool& hasRibbon);
    // Shrinks the line and puts the side item left of it and, mirrored, right of it.
    void addSideItems(const TreeLayout& tree, const SCBSlabLineData& line, SCBSlabTextLineView& lineView);
    // The separator below a line: its picture, or a bar of half the border's thickness.
    void addSeparator(TreeLayout& tree, const SCBSlabLineData& line, const ui::View& lineView);
    void addFooterOrnament(TreeLayout& tree);
    void strokeBorder(const TreeLayout& tree);
    // Sizes the text container and the border box to the text, then fits the border box into the
    // badge or sizes the element around it.
    void fitToText(const TreeLayout& tree);
    // The base element's views and handles over the element's final frame.
    void fitBaseViewsToFrame();
    // The view that gives the gradient fill its shape: the border box behind a filled badge, the
    // container when the background is coloured, else the items container. The fade-in and every
    // later rebuild of the mask take the same view, so a fill spans the same box however the
    // element came to be (a tapped style, a gradient change, a reopened design, an export).
    ui::View* gradientMaskingView() const;
    void finishFadeIn(const std::function<void()>& completion);

    std::shared_ptr<SCBSlabText> m_slabText;
    bool m_pictureOnly = false;
    ui::ViewPtr m_itemsContainerView;
    std::shared_ptr<SCBSlabPictureView> m_badgeImageView;
    ui::ViewPtr m_textBorderView;
    ui::ViewPtr m_slabTextContainerView;
    gfx::Color m_badgeColor;
    SCBSlabTextElementViewDesignDataPtr m_designData;
};

using SCBSlabTextElementViewPtr = std::shared_ptr<SCBSlabTextElementView>;
