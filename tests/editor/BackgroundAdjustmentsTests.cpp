/*
 * Checks how background_adjustments::apply maps an adjustment panel's option and slider value onto
 * a new SCBImageEditorImageView. An option outside the panel must be rejected and leave the view
 * at its defaults.
 */
#include "Views/ImageEditorView/SCBImageEditorImageView.h"
#include "editor/SCBBackgroundAdjustments.h"
#include "platform/gfx/Image.h"

#include <gtest/gtest.h>

#include <functional>

using namespace background_adjustments;

namespace {

TEST(BackgroundAdjustments, PanelValuesMapOntoTheImageView) {
    struct Case {
        std::int32_t option;
        double value, expected;
        std::function<double(const SCBImageEditorImageView&)> read;
    };
    // Brightness is halved (0.5 becomes 0.25). Contrast and saturation sit around 1 (-0.5 gives
    // 0.5, 0.5 gives 1.5). Vignette is multiplied by four. Blur ignores the sign, so ±0.5 both
    // give 25.
    const Case cases[] = {
        {Brightness, 0.5, 0.25, &SCBImageEditorImageView::brightness},
        {Brightness, -0.5, -0.25, &SCBImageEditorImageView::brightness},
        {Exposure, -0.3, -0.3, &SCBImageEditorImageView::exposure},
        {Contrast, -0.5, 0.5, &SCBImageEditorImageView::contrast},
        {Vibrancy, 0.4, 0.4, &SCBImageEditorImageView::vibrancy},
        {Saturation, 0.5, 1.5, &SCBImageEditorImageView::saturation},
        {Vignette, -0.5, -2, &SCBImageEditorImageView::vignette},
        {Blur, -0.5, 25, &SCBImageEditorImageView::blur},
        {Blur, 0.5, 25, &SCBImageEditorImageView::blur},
        {Blur, 0, 0, &SCBImageEditorImageView::blur},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "option " << c.option << " at " << c.value);
        // A new view for each case keeps one case's setting from carrying into the next.
        SCBImageEditorImageView view({0, 0, 10, 10}, gfx::Image::create(10, 10).value());
        EXPECT_TRUE(apply(view, c.option, c.value));
        EXPECT_DOUBLE_EQ(c.read(view), c.expected);
    }
    // An option the panel does not have changes nothing.
    SCBImageEditorImageView view({0, 0, 10, 10}, gfx::Image::create(10, 10).value());
    // -1 and 7 fall outside the panel's options; the view keeps brightness 0, blur 0 and contrast
    // 1.
    for (std::int32_t option : {-1, 7}) {
        EXPECT_FALSE(apply(view, option, 0.5));
        EXPECT_EQ(view.brightness(), 0);
        EXPECT_EQ(view.blur(), 0);
        EXPECT_EQ(view.contrast(), 1);
    }
}

} // namespace
