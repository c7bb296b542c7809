#pragma once
// SCBImageEditorView is the editing canvas of a design: bottom to top a checkerboard (seen through
// transparent photos), the zoomable background photo in a scroll view, the text elements, the mask
// pictures, the watermark and the guide grid. It forwards the editor's filter choices to the photo,
// keeps the photo filling the canvas, routes touches (watermark over text over photo), and renders
// the whole design into one image for the export. Main thread only; made with create().

#include "Views/ImageEditorView/Forward.h"
#include "Views/ImageEditorView/SCBElementsView.h"
#include "Views/ImageEditorView/SCBWatermarkElementsView.h"
#include "content/SCBMask.h"
#include "foundation/SCBBaseView.h"
#include "model/Forward.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/Forward.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/scroll/ScrollView.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SCBImageEditorViewDelegate {
public:
    virtual ~SCBImageEditorViewDelegate() = default;
    virtual void imageEditorViewElementViewDoubledTapped(SCBImageEditorView& view,
                                                         SCBBaseElementView& element) = 0;
    virtual void imageEditorViewElementViewTouchesBegan(SCBImageEditorView& view,
                                                        SCBBaseElementView& element) = 0;
    virtual void imageEditorViewElementViewTouchesEnded(SCBImageEditorView& view,
                                                        SCBBaseElementView& element) = 0;
    virtual void imageEditorViewSelectedElementView(SCBImageEditorView& view,
                                                    SCBBaseElementView& element) = 0;
    virtual void imageEditorViewSlabTextElementViewRemoved(SCBImageEditorView& view) = 0;
    virtual void imageEditorViewWatermarkElementViewTouchesEnded(SCBImageEditorView& view,
                                                                 SCBBaseElementView& element) = 0;
    virtual void imageEditorViewRepositionedImage(SCBImageEditorView& view) = 0;
    // Declared for a double tap on the watermark; the canvas does not send it.
    virtual void imageEditorViewWatermarkElementViewDoubledTapped(SCBImageEditorView& view,
                                                                  SCBBaseElementView& element) = 0;
};

class SCBImageEditorView : public SCBBaseView,
                           public ui::ScrollViewDelegate,
                           public SCBElementsViewDelegate,
                           public SCBWatermarkViewDelegate {
public:
    // Use create(): the layers take the canvas as their delegate, which needs it shared.
    SCBImageEditorView();
    ~SCBImageEditorView() override;
    static SCBImageEditorViewPtr create(gfx::ImagePtr image, std::vector<SCBMask> masks, bool scrollEnabled);

    std::weak_ptr<SCBImageEditorViewDelegate> delegate;

    // The layers.
    const gfx::ImagePtr& initialImage() const { return m_initialImage; }
    const SCBImageEditorImageViewPtr& mainImageView() const { return m_mainImageView; }
    const std::shared_ptr<ui::ScrollView>& imageScrollView() const { return m_imageScrollView; }
    const std::shared_ptr<ui::ImageView>& checkerBoardView() const { return m_checkerBoardView; }
    const SCBElementsViewPtr& elementsView() const { return m_elementsView; }
    const SCBMasksViewPtr& masksView() const { return m_masksView; }
    const SCBWatermarkElementsViewPtr& watermarkElementsView() const { return m_watermarkElementsView; }
    const SCBGridViewPtr& gridView() const { return m_gridView; }

    // The background photo: a new one resets the zoom, which the next layout sets to fill.
    void setImage(gfx::ImagePtr image);

    // The photo view's preset filter and overlay, read and set through the canvas.
    const SCBFilterPtr& filter() const;
    void setFilter(SCBFilterPtr filter);
    double filterIntensity() const;
    void setFilterIntensity(double intensity);
    const SCBOverlayItemPtr& overlay() const;
    void setOverlay(SCBOverlayItemPtr overlay);
    double overlayIntensity() const;
    void setOverlayIntensity(double intensity);
    const std::vector<SCBMask>& masks() const { return m_masks; }
    void setMasks(std::vector<SCBMask> masks);

    // Around a slider drag: the photo's preview renders at the resolution it is shown at
    // meanwhile, and at full resolution when the drag ends (see SCBImageEditorImageView).
    void beginLiveChanges();
    void endLiveChanges();

    // The scroll view's zoom and content offset as projects store and restore them: those of the
    // canvas designs are measured on, canvasScale taken out.
    double mainImageViewZoomScale() const;
    void setMainImageViewZoomScale(double scale);
    gfx::Point mainImageViewPositioningOffset() const;
    void setMainImageViewPositioningOffset(gfx::Point offset);
    // How much larger the canvas is than the one designs are measured on (a window of another
    // size): the element layer's canvasScale, set where the canvas first takes its size.
    double canvasScale() const;
    void setCanvasScale(double scale);
    // The aspect-fill zoom of the last layout.
    double fillZoomScale() const { return m_fillZoomScale; }

    // Elements.
    void addElementView(const SCBBaseElementViewPtr& element);
    void removeSelectedSlabTextElementView();
    SCBBaseElementViewPtr selectedSlabTextElementView() const;
    void addWatermarkElementView(const SCBBaseElementViewPtr& element);
    void removeWatermarkElementView();
    SCBBaseElementViewPtr watermarkElementView() const;
    ui::View* getElementViewWithTag(int tag) const;
    // 0: the text elements present now take touches and the watermark does not; 1: the reverse;
    // any other value changes nothing.
    void setMode(int mode);

    // Before and after the canvas changes size (a window resize or rotation): the photo keeps its
    // framing, scaled by the square root of the change in area.
    void prepareSubViewsBeforeOrientationChange();
    void prepareSubViewsAfterOrientationChange();

    // The design as one image of floor(resolution) points: the visible part of the filtered photo
    // (transparent where it does not reach), the elements, the masks and the watermark, each
    // stretched over it. Returns at once; the block runs once, later, on the main queue. At render
    // quality 6 or more the image has the screen's scale. The two flags do not change the image.
    void getOutputImageAtResolution(gfx::Size resolution, bool transparent, bool showsScribloLogo,
                                    std::function<void(gfx::ImagePtr)> completion);
    // The part of the photo the canvas shows now, in whole photo pixels: what an export cuts.
    gfx::Rect visiblePhotoFrame() const;

    // One layer of the export: its image, stretched over the whole export, and the part of the
    // export (in points) that it may paint; nothing shows from it elsewhere.
    struct ExportLayer {
        gfx::ImagePtr image;
        gfx::Rect painted;
    };
    // The export's composition: a bitmap of `size` points at `scale` with the photo stretched over
    // it and the layers drawn over that in order. A photo that nobody else holds may become the
    // result itself.
    static gfx::ImagePtr composeExport(gfx::ImagePtr photo, const std::vector<ExportLayer>& layers,
                                       gfx::Size size, double scale);

    // The eraser's loupe: made at the first erase touch, shown in the canvas's superview at every
    // touch that begins erasing, moved with the finger and taken off the screen (kept) when the
    // touch ends. The point forms take the finger in canvas coordinates.
    const std::shared_ptr<SCBMagnifyingGlassView>& magnifyingGlass() const { return m_magnifyingGlass; }
    void createMagnifyingGlassAtPoint(const ui::Touch& touch);
    void createMagnifyingGlassAtPoint(gfx::Point point);
    void moveMagnifyingGlassAtPoint(const ui::Touch& touch);
    void moveMagnifyingGlassAtPoint(gfx::Point point);
    // Adds the loupe to the canvas's superview, redraws it and again 0.1 s later.
    void addMagnifyingGlass();
    void updateMagnifyingGlass();

    // Stops the photo view's drawing, the elements' timers and the loupe's refresh.
    void invalidate();

    ui::View* hitTest(gfx::Point point, const ui::Event* event = nullptr) override;
    void layoutSubviews() override;

    // Scroll view.
    ui::View* viewForZoomingInScrollView(ui::ScrollView&) override;
    void scrollViewDidScroll(ui::ScrollView&) override;
    void scrollViewDidZoom(ui::ScrollView&) override;
    void scrollViewDidEndZooming(ui::ScrollView&, ui::View* view, double scale) override;
    void scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) override;

    // Element layer.
    void elementsViewSelectedElementView(SCBElementsView&, SCBBaseElementView& element) override;
    void elementsViewElementViewDoubledTapped(SCBElementsView&, SCBBaseElementView& element) override;
    void elementsViewElementViewTouchesBegan(SCBElementsView&, SCBBaseElementView& element) override;
    void elementsViewElementViewTouchesEnded(SCBElementsView&, SCBBaseElementView& element) override;
    void elementsViewShowMagnifyingGlassWithTouch(const ui::Touch& touch) override;
    void elementsViewMoveMagnifyingGlassWithTouch(const ui::Touch& touch) override;
    void elementsViewRemovedElementView(SCBElementsView&) override;

    // Watermark layer.
    void watermarkViewElementViewDoubledTapped(SCBWatermarkElementsView&, SCBBaseElementView&) override {}
    void watermarkViewElementViewTouchesBegan(SCBWatermarkElementsView&,
                                              SCBBaseElementView& element) override;
    void watermarkViewElementViewTouchesEnded(SCBWatermarkElementsView&,
                                              SCBBaseElementView& element) override;

protected:
    void updateConstraints() override;

private:
    void setUp(gfx::ImagePtr image, std::vector<SCBMask> masks, bool scrollEnabled);
    void centerContent();
    // Tells the photo view the screen's pixels per photo pixel at the zoom now.
    void updateShownScale();
    void updateShownRect();
    void scheduleMagnifyingGlassUpdate();
    void removeMagnifyingGlass();
    // Stops a bounce or a glide and puts the photo back inside the scrollable range.
    void settleScrolling();
    template <typename F> void tellDelegate(F&& message) {
        auto keep = shared_from_this();
        if (auto d = delegate.lock()) message(*d);
    }

    gfx::ImagePtr m_initialImage;
    SCBImageEditorImageViewPtr m_mainImageView;
    std::shared_ptr<ui::ScrollView> m_imageScrollView;
    std::shared_ptr<ui::ImageView> m_checkerBoardView;
    SCBElementsViewPtr m_elementsView;
    SCBMasksViewPtr m_masksView;
    SCBWatermarkElementsViewPtr m_watermarkElementsView;
    SCBGridViewPtr m_gridView;
    std::shared_ptr<SCBMagnifyingGlassView> m_magnifyingGlass;
    core::TimerPtr m_magnifyingGlassUpdateTimer;

    std::vector<SCBMask> m_masks;
    double m_fillZoomScale = 1;
    // The scroll frame and photo sizes the zoom was last set up for: a layout pass that changes
    // neither leaves the user's zoom and pan alone.
    std::optional<std::pair<gfx::Size, gfx::Size>> m_zoomSetUpFor;

    gfx::Rect m_imageScrollViewFrameBeforeRotate;
    double m_imageScrollViewZoomScaleBeforeRotate = 1;
    gfx::Point m_imageScrollViewContentOffsetBeforeRotate;
    double m_imageScrollViewMaximumZoomScaleBeforeRotate = 1;
    double m_imageScrollViewMinimumZoomScaleBeforeRotate = 1;
};
