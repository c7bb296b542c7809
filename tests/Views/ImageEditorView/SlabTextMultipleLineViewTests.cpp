// The blocked and ornamented blocks with real fonts: phrase cleaning, where each phrase and the
// ornament go for both sides, the font picks, the scale to the fit width, recolouring and the
// transform kept through layout.

#include "ViewPixels.h"

#include "Views/ImageEditorView/Elements/SlabText/SCBDecorationPictures.h"
#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextLineView.h"
#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextMultipleLineView.h"
#include "content/SCBFont.h"
#include "tests/support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Builds a font record that carries only its PostScript name; every other field keeps its default.
SCBConstFontPtr font(const char* postScriptName) {
    auto made = std::make_shared<SCBFont>();
    made->postScriptName = postScriptName;
    return made;
}

// The order matters: scripted draws are indices into this list, so 0 is League Gothic, 1 is
// Quicksand and 2 is Abril Fatface.
const std::vector<SCBConstFontPtr> kFonts = {font("LeagueGothic-Regular"), font("Quicksand-Bold"),
                                             font("AbrilFatface-Regular")};

// Installs a scripted source as the process-wide random source for the guard's lifetime and clears
// it again on destruction, so no test leaks its draws into another. The tests compare the source's
// recorded bounds with the font count.
struct ScriptedDraws {
    std::shared_ptr<ScriptedRandom> random = std::make_shared<ScriptedRandom>();
    explicit ScriptedDraws(std::deque<std::uint32_t> script) {
        random->script = std::move(script);
        core::RandomSource::install(random);
    }
    ~ScriptedDraws() { core::RandomSource::install(nullptr); }
};

// Frames come back from a centre and a size, so their edges carry rounding.
constexpr double kEps = 1e-9;

// Throws if the block has fewer subviews, and yields null if the subview there is not a line view.
std::shared_ptr<SCBSlabTextLineView> lineAt(const ui::View& block, size_t index) {
    return std::dynamic_pointer_cast<SCBSlabTextLineView>(block.subviews().at(index));
}

TEST(SlabTextMultipleLineView, PhrasesLoseCommasSemicolonsAndBracketsAndAreUpperCased) {
    struct Case {
        const char* phrase;
        const char* cleaned;
    } cases[] = {
        {"(hello),", "HELLO"}, {"world!", "WORLD!"}, {"a;b", "AB"}, {"straße", "STRASSE"}, {"", ""},
    };
    // Commas, semicolons and brackets are dropped, "!" survives, "ß" upper-cases to two letters,
    // and an empty phrase stays empty.
    for (const Case& c : cases)
        EXPECT_EQ(SCBSlabTextMultipleLineView::cleanedPhrase(c.phrase), c.cleaned) << c.phrase;
}

TEST(SlabTextMultipleLineView, BlockedPhrasesStandInAColumnBesideTheSidePiece) {
    constexpr double kFitWidth = 252;
    for (bool twoLinesOnLeft : {true, false}) {
        // Draws 1, 0 and 2 pick Quicksand, League Gothic and Abril in the order top phrase, lower
        // phrase, side piece.
        ScriptedDraws draws({1, 0, 2});
        auto block = std::make_shared<SCBSlabTextMultipleLineView>(
            gfx::Point{4, 8}, kFitWidth, std::vector<std::string>{"the big,", "brown", "dog"}, twoLinesOnLeft,
            kFonts, gfx::Color::black());
        // Three draws, each bounded by 3, the size of kFonts.
        EXPECT_EQ(draws.random->bounds, (std::vector<std::uint32_t>{3, 3, 3}));
        ASSERT_EQ(block->subviews().size(), 3u);
        auto v1 = lineAt(*block, 0), v2 = lineAt(*block, 1), v3 = lineAt(*block, 2);
        const std::vector<std::string> texts = {v1->text(), v2->text(), v3->text()};
        // Subviews always run top phrase, lower phrase, side piece. With two lines on the left,
        // the first two phrases form the column. Otherwise the first phrase becomes the side piece
        // and the last two form the column.
        const std::vector<std::string> expected = twoLinesOnLeft
                                                      ? std::vector<std::string>{"THE BIG", "BROWN", "DOG"}
                                                      : std::vector<std::string>{"BROWN", "DOG", "THE BIG"};
        EXPECT_EQ(texts, expected);
        // Picks in the order top phrase, lower phrase, side piece.
        EXPECT_EQ(v1->font()->postScriptName(), "Quicksand-Bold");
        EXPECT_EQ(v2->font()->postScriptName(), "LeagueGothic-Regular");
        EXPECT_EQ(v3->font()->postScriptName(), "AbrilFatface-Regular");
        EXPECT_TRUE(v1->alignsTextToBounds());
        EXPECT_FALSE(v1->ribbon());

        const gfx::Rect f1 = v1->frame(), f2 = v2->frame(), f3 = v3->frame();
        // The column is both phrase heights plus a 5-point gap between them.
        const double column = f1.height() + f2.height() + 5;
        EXPECT_LE(f1.width(), 140);
        EXPECT_LE(f2.width(), f1.width() + 1e-9);
        // The side piece is scaled to fit the column's height, but it may not fill it fully; more
        // than 80% is expected.
        EXPECT_LE(f3.height(), column + 1e-9);
        EXPECT_GT(f3.height(), 0.8 * column);
        EXPECT_NEAR(f2.y(), f1.height() + 5, kEps);
        EXPECT_NEAR(f1.y(), 0, kEps);
        EXPECT_NEAR(f3.y(), 0, kEps);
        // A 10-point gap separates the side piece from the column, and whichever comes first
        // starts at x 0.
        const double columnX = twoLinesOnLeft ? 0 : f3.width() + 10;
        EXPECT_NEAR(f1.x(), columnX, kEps);
        EXPECT_NEAR(f2.x(), columnX, kEps);
        EXPECT_NEAR(f3.x(), twoLinesOnLeft ? f1.width() + 10 : 0, kEps);

        // Bounds stay unscaled. rescaleRatio shrinks or grows them to the fit width through the
        // transform. For example, bounds 300 wide give 252/300 = 0.84, and the frame then measures
        // 252 wide.
        EXPECT_EQ(block->bounds().size, gfx::Size(f1.width() + f3.width() + 10, column));
        EXPECT_DOUBLE_EQ(block->rescaleRatio(), kFitWidth / block->bounds().width());
        EXPECT_EQ(block->transform(),
                  gfx::AffineTransform::scale(block->rescaleRatio(), block->rescaleRatio()));
        EXPECT_NEAR(block->frame().width(), kFitWidth, 1e-9);
        EXPECT_NEAR(block->frame().height(), column * block->rescaleRatio(), 1e-9);
        // The centre's x is the given origin's x plus half the unscaled bounds width.
        EXPECT_NEAR(block->center().x, 4 + block->bounds().width() / 2, 1e-9);
    }
}

TEST(SlabTextMultipleLineView, OrnamentIsAColumnHighSquareBesideThePhrases) {
    for (bool ornamentOnLeftSide : {true, false}) {
        // Only two draws happen: index 2 (Abril) for the top phrase and 1 (Quicksand) for the
        // lower one. The ornament takes no font.
        ScriptedDraws draws({2, 1});
        auto block = std::make_shared<SCBSlabTextMultipleLineView>(
            gfx::Point{0, 0}, 300, std::vector<std::string>{"merry", "christmas"}, ornamentOnLeftSide, kFonts,
            std::optional<std::string>("ChristmasIcon1"), gfx::Color(1, 0, 0, 1));
        EXPECT_EQ(draws.random->bounds, (std::vector<std::uint32_t>{3, 3}));
        ASSERT_EQ(block->subviews().size(), 3u);
        auto v1 = lineAt(*block, 0), v2 = lineAt(*block, 1);
        auto ornament = std::dynamic_pointer_cast<SCBSlabPictureView>(block->subviews()[2]);
        ASSERT_TRUE(ornament);
        EXPECT_EQ(v1->text(), "MERRY");
        EXPECT_EQ(v2->font()->postScriptName(), "Quicksand-Bold");
        EXPECT_LE(v1->frame().width(), 350);
        EXPECT_LE(v2->frame().width(), v1->frame().width() + 1e-9);

        const double column = v1->frame().height() + v2->frame().height() + 5;
        // The ornament is a square whose side is the column height, set 15 points from the
        // phrases.
        EXPECT_NEAR(ornament->frame().width(), column, kEps);
        EXPECT_NEAR(ornament->frame().height(), column, kEps);
        EXPECT_EQ(ornament->contentMode(), ui::ContentMode::ScaleAspectFit);
        ASSERT_TRUE(ornament->hasPicture());
        const double phrasesX = ornamentOnLeftSide ? column + 15 : 0;
        EXPECT_NEAR(v1->frame().x(), phrasesX, kEps);
        EXPECT_NEAR(v2->frame().x(), phrasesX, kEps);
        EXPECT_NEAR(ornament->frame().x(), ornamentOnLeftSide ? 0 : v1->frame().width() + 15, kEps);
        EXPECT_EQ(block->bounds().size, gfx::Size(v1->frame().width() + column + 15, column));
        EXPECT_NEAR(block->frame().width(), 300, 1e-9);
    }
}

// The colour of the most opaque pixel of an image.
gfx::Color opaqueColourOf(const gfx::Image& image) {
    // Starting from 0 means a fully transparent image yields colour 0. The strict comparison keeps
    // the first pixel found among equally opaque ones.
    uint32_t best = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            if ((image.pixel(x, y) >> 24) > (best >> 24)) best = image.pixel(x, y);
    // Pixels are premultiplied, so the colour is divided back out of the alpha before comparing.
    return gfx::Color::fromPremultipliedARGB(best);
}

TEST(SlabTextMultipleLineView, SetColorRecoloursThePhrasesAndTintsTheOrnamentAgain) {
    auto block = std::make_shared<SCBSlabTextMultipleLineView>(
        gfx::Point{0, 0}, 300, std::vector<std::string>{"summer", "travel"}, true, kFonts,
        std::optional<std::string>("TravelDoodleIcon3"), gfx::Color(1, 0, 0, 1));
    auto ornament = std::dynamic_pointer_cast<SCBSlabPictureView>(block->subviews()[2]);
    ASSERT_TRUE(ornament && ornament->hasPicture());
    const gfx::Size size = ornament->bounds().size;
    // At construction the ornament is already tinted in the block's colour.
    EXPECT_TRUE(opaqueColourOf(*viewpixels::render(*ornament, 1, size)).isClose(gfx::Color(1, 0, 0, 1)));

    const gfx::Color blue(0, 0, 1, 1);
    block->setColor(blue);
    EXPECT_EQ(block->color(), blue);
    EXPECT_EQ(lineAt(*block, 0)->color(), blue);
    EXPECT_EQ(lineAt(*block, 1)->color(), blue);
    // The ornament is drawn again in the new colour, not only the phrases.
    EXPECT_TRUE(opaqueColourOf(*viewpixels::render(*ornament, 1, size)).isClose(blue));
}

TEST(SlabTextMultipleLineView, LayoutPutsTheScaleBackUnderTheElementsTurn) {
    auto block = std::make_shared<SCBSlabTextMultipleLineView>(
        gfx::Point{0, 0}, 200, std::vector<std::string>{"one", "two", "three"}, true, kFonts,
        gfx::Color::black());
    const double r = block->rescaleRatio();
    const auto scale = gfx::AffineTransform::scale(r, r);
    block->layoutIfNeeded();
    EXPECT_EQ(block->transform(), scale);

    // A skewed line's rotation replaces the transform: the block keeps the turn and its scale.
    const auto turn = gfx::AffineTransform::rotation(5 * std::numbers::pi / 180);
    block->setTransform(turn);
    block->setNeedsLayout();
    block->layoutIfNeeded();
    const auto both = scale.concatenating(turn);
    EXPECT_EQ(block->transform(), both);
    // A second pass after the same transform must not apply the scale twice.
    block->setNeedsLayout();
    block->layoutIfNeeded();
    EXPECT_EQ(block->transform(), both);

    // Taking the transforms off before an export resize leaves the scale.
    block->setTransform({});
    block->setNeedsLayout();
    block->layoutIfNeeded();
    EXPECT_EQ(block->transform(), scale);
}

TEST(SlabTextMultipleLineView, StoresEachPhrasesFrameBeforeAnExportResize) {
    auto block = std::make_shared<SCBSlabTextMultipleLineView>(
        gfx::Point{0, 0}, 200, std::vector<std::string>{"one", "two"}, false, kFonts,
        std::optional<std::string>("NoSuchOrnament"), gfx::Color::black());
    auto ornament = std::dynamic_pointer_cast<SCBSlabPictureView>(block->subviews()[2]);
    // An unknown ornament name still yields a picture view, sized as a square of the block's
    // height, so the phrases keep the same places.
    EXPECT_FALSE(ornament->hasPicture()); // an empty ornament, the layout unchanged
    EXPECT_NEAR(ornament->frame().width(), block->bounds().height(), kEps);
    // Records each phrase's current frame as frameBeforeAutoResize, which a later resize relies on
    // to set the font again.
    block->storeSubViewOriginalFrameValues();
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(lineAt(*block, i)->frameBeforeAutoResize, lineAt(*block, i)->frame());
}

TEST(SlabTextMultipleLineView, DamagedPhraseAndFontListsStillBuildABlock) {
    // An empty script with an empty font list: the three draws ask for bound 0 and still build the
    // block.
    ScriptedDraws draws({});
    auto block = std::make_shared<SCBSlabTextMultipleLineView>(
        gfx::Point{0, 0}, 200, std::vector<std::string>{"only"}, true, std::vector<SCBConstFontPtr>{},
        gfx::Color::black());
    EXPECT_EQ(draws.random->bounds, (std::vector<std::uint32_t>{0, 0, 0}));
    // One phrase still gives three subviews. The missing second phrase becomes a line of zero
    // size.
    ASSERT_EQ(block->subviews().size(), 3u);
    EXPECT_EQ(lineAt(*block, 0)->text(), "ONLY");
    EXPECT_EQ(lineAt(*block, 1)->frame().size, gfx::Size(0, 0));
    EXPECT_GT(block->bounds().width(), 0);
    // The bounds stay wider than zero, so the fit-width ratio cannot divide by zero.
    EXPECT_TRUE(std::isfinite(block->rescaleRatio()));
}

} // namespace
