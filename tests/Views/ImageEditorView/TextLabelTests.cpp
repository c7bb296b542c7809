// The watermark's text label: the font follows the label's area, the colour changes alone.

#include "ViewPixels.h"

#include "Views/ImageEditorView/Elements/SCBTextLabel.h"
#include "platform/text/FontRegistry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

txt::AttributedString watermarkText(double size = 40) {
    txt::TextAttributes attributes;
    attributes.font = txt::FontRegistry::shared().fontWithName("WorkSans-Regular", size);
    attributes.foregroundColor = {0.2, 0.4, 0.6, 1};
    attributes.paragraphStyle.alignment = txt::TextAlignment::Center;
    return txt::AttributedString(u"Studio", attributes);
}

double fontSize(const SCBTextLabel& label) {
    return label.attributedString().attributesAt(0).font->pointSize();
}

TEST(TextLabel, FontFollowsTheSquareRootOfTheArea) {
    struct Case {
        gfx::Size size;
        double font;
    };
    // From a label of 180 x 60 at 40 points.
    for (const Case c : {Case{{360, 120}, 80}, Case{{90, 30}, 20}, Case{{360, 60}, 40 * std::sqrt(2.0)},
                         Case{{180, 60}, 40}}) {
        SCBTextLabel label({10, 10, 180, 60}, watermarkText());
        label.setFrame({10, 10, c.size.width, c.size.height});
        EXPECT_NEAR(fontSize(label), c.font, 1e-9) << c.size.width << " x " << c.size.height;
        EXPECT_EQ(label.attributedString().attributesAt(0).font->postScriptName(), "WorkSans-Regular");
        EXPECT_EQ(label.attributedString().string(), u"Studio");
        EXPECT_DOUBLE_EQ(label.areaBeforeRotate(), c.size.width * c.size.height);
    }
}

TEST(TextLabel, ResizedByItsSuperviewRefitsOnLayout) {
    auto content = ui::View::create({0, 0, 200, 80});
    auto label = std::make_shared<SCBTextLabel>(gfx::Rect{10, 10, 180, 60}, watermarkText());
    content->addSubview(label);
    content->setFrame({0, 0, 380, 140}); // every part of the label's mask is flexible
    const gfx::Size grown = label->frame().size;
    EXPECT_EQ(grown, (gfx::Size{342, 105}));
    content->layoutIfNeeded();
    EXPECT_NEAR(fontSize(*label), 40 * std::sqrt(grown.width * grown.height / (180 * 60)), 1e-9);
}

// A label with no area has no ratio to scale by: the font keeps its size until there is one.
TEST(TextLabel, NoAreaLeavesTheFontAsItIs) {
    SCBTextLabel label({10, 10, 0, 60}, watermarkText());
    label.setFrame({10, 10, 180, 60});
    EXPECT_EQ(fontSize(label), 40);
    label.setFrame({10, 10, 0, 0});
    EXPECT_EQ(fontSize(label), 40);
    label.setFrame({10, 10, 360, 120});
    EXPECT_EQ(fontSize(label), 40);
    label.setFrame({10, 10, 180, 60});
    EXPECT_NEAR(fontSize(label), 20, 1e-9);
}

TEST(TextLabel, ColourChangesAloneAndDraws) {
    SCBTextLabel label({0, 0, 180, 60}, watermarkText());
    label.setColor({1, 0, 0, 1});
    const txt::TextAttributes& a = label.attributedString().attributesAt(0);
    EXPECT_EQ(a.foregroundColor, (gfx::Color{1, 0, 0, 1}));
    EXPECT_EQ(a.font->pointSize(), 40);
    EXPECT_EQ(a.paragraphStyle.alignment, txt::TextAlignment::Center);
    EXPECT_EQ(label.attributedString().string(), u"Studio");
    EXPECT_EQ(label.color(), (gfx::Color{1, 0, 0, 1}));

    const gfx::ImagePtr drawn = viewpixels::render(label, 1, {180, 60});
    ASSERT_TRUE(drawn);
    const viewpixels::PixelBox ink = viewpixels::inkBox(*drawn);
    ASSERT_FALSE(ink.empty());
    // Centred: the ink's margins on the left and right match within a few pixels.
    EXPECT_NEAR(ink.left, 179 - ink.right, 4);
    const viewpixels::PixelBox solidRed =
        viewpixels::boxOf(*drawn, [](uint32_t p) { return p == 0xffff0000; });
    EXPECT_FALSE(solidRed.empty());
}

} // namespace
