// Every style of the table, for every text of the style gallery (long words, accented and non-Latin
// text, emoji, a single letter), builds its element and draws it; under the sanitizers this is the
// check that no style reads past a list or divides by an empty one.

#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextElementView.h"
#include "platform/core/Random.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Renderer.h"
#include "textstyles/SCBSlabText.h"
#include "textstyles/SCBTextStylesManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> galleryTexts() {
    std::vector<std::string> texts;
    std::ifstream in(SCRIBLO_GALLERY_TEXTS);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) texts.push_back(line);
    return texts;
}

TEST(SlabTextStyles, EveryStyleBuildsAndDrawsEveryGalleryText) {
    core::RandomSource::install(std::make_shared<core::SeededRandom>(7));
    const auto texts = galleryTexts();
    ASSERT_GE(texts.size(), 10u);
    const auto& styles = SCBTextStylesManager::sharedManager().allPresets();
    ASSERT_EQ(styles.size(), 54u);
    for (const auto& style : styles) {
        for (const auto& text : texts) {
            // Only the first text is sure to have glyphs in the fonts of the machine.
            const bool mustInk = &text == &texts.front();
            SCOPED_TRACE(style->name + ": " + text);
            const std::vector<gfx::Color> colors = {gfx::Color(0.9, 0.2, 0.3), gfx::Color::white()};
            auto slab = std::make_shared<SCBSlabText>(style, text, 300, colors, false);
            auto element = std::make_shared<SCBSlabTextElementView>(gfx::Rect{0, 0, 300, 300}, slab);
            element->setColors(colors);
            element->setBadgeColor(gfx::Color::black());
            element->showSubViewsWithAnimationDuration(0, [] {});
            element->layoutIfNeeded();
            const gfx::Size size = element->bounds().size;
            ASSERT_GT(size.width, 0);
            ASSERT_GT(size.height, 0);
            auto context = gfx::Context::create(size, 0.25);
            ASSERT_TRUE(context.ok());
            ui::Renderer::render(*element->layer(), **context, ui::LayerTree::Model);
            if (!mustInk) continue;
            const gfx::Image& image = *(*context)->target();
            bool inked = false;
            for (int y = 0; y < image.pixelHeight() && !inked; ++y)
                for (int x = 0; x < image.pixelWidth() && !inked; ++x)
                    inked = (image.pixel(x, y) >> 24) != 0;
            EXPECT_TRUE(inked);
        }
    }
    core::RandomSource::install(nullptr);
}

} // namespace
