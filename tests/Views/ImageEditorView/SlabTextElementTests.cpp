// The slab-text element: the tree it builds from an instance (order, keep rules, geometry, guards),
// its colours, transforms, design record, fit and staged fade-in.
//
// Instances are drawn from small styles of our own with chances of 0 or 100 and a random source
// that always draws 0, so every chance that is above 0 fires and every pick takes the first entry.
// A measurer whose ink is `ratio` x size wide and `size` tall gives each line the proportions a
// case needs.

#include "ViewPixels.h"

#include "Views/ImageEditorView/Elements/SlabText/SCBCurvedTextView.h"
#include "Views/ImageEditorView/Elements/SlabText/SCBDecorationPictures.h"
#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextElementView.h"
#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextLineView.h"
#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextMultipleLineView.h"
#include "content/SCBContentArchiving.h"
#include "content/SCBFont.h"
#include "model/SCBProject.h"
#include "model/SCBProjectsManager.h"
#include "platform/core/Clock.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/controls/Button.h"
#include "tests/support/ArchiveEditor.h"
#include "tests/support/ScriptedRandom.h"
#include "tests/support/TestSupport.h"
#include "textstyles/SCBSlabText.h"
#include "textstyles/SCBSlabTextStyle.h"
#include "textstyles/SCBTextMeasuring.h"
#include "textstyles/SCBTextUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace {

constexpr double kBox = 300;
const gfx::Color kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1};

// Ink `ratio` x size wide (half a unit per UTF-16 unit unless the text has its own ratio) and
// `size` tall, sitting on the baseline.
class ProportionalMeasurer final : public SCBTextMeasurer {
public:
    std::map<std::string, double> ratio;
    SCBInkRect inkBounds(std::string_view text, const std::string&, double size, double kerning) override {
        const auto it = ratio.find(std::string(text));
        const double r = it != ratio.end() ? it->second : 0.5 * double(slabtext::utf16Length(text));
        return {0, 0, r * size + kerning * double(slabtext::utf16Length(text)), size};
    }
    bool fontHasGlyph(const std::string&, char32_t) override { return true; }
};

SCBConstFontPtr font(bool curvable = false, bool ribbonable = false, bool leftRightItemable = true) {
    auto made = std::make_shared<SCBFont>();
    made->postScriptName = "LeagueGothic-Regular";
    made->curvable = curvable;
    made->ribbonable = ribbonable;
    made->leftRightItemable = leftRightItemable;
    return made;
}

class SlabElement : public ::testing::Test {
protected:
    SlabElement() {
        core::RandomSource::install(random);
        SCBTextMeasurer::install(measurer);
    }
    ~SlabElement() override {
        core::RunLoop::main().cancelAllTimers();
        core::RandomSource::install(nullptr);
        SCBTextMeasurer::install(nullptr);
    }

    // A style with one font and whatever `adjust` sets; lines are given one per text line.
    SCBSlabTextElementViewPtr element(const std::string& text,
                                      const std::function<void(SCBSlabTextStyleValues&)>& adjust,
                                      std::vector<gfx::Color> colors = {kRed}) {
        SCBSlabTextStyleValues values;
        values.name = "Test";
        values.fonts = {font()};
        values.useSameFontForAllLines = true;
        values.averageCharacterCountPerLineRange = {20, 0};
        adjust(values);
        auto style = std::make_shared<const SCBSlabTextStyle>(values);
        slab = std::make_shared<SCBSlabText>(style, text, kBox, colors, true);
        return std::make_shared<SCBSlabTextElementView>(gfx::Rect{0, 0, kBox, kBox}, slab);
    }

    static std::vector<std::string> kinds(const SCBSlabTextElementView& view) {
        std::vector<std::string> made;
        for (const auto& piece : view.slabTextContainerView()->subviews()) {
            if (dynamic_cast<SCBSlabTextLineView*>(piece.get()))
                made.push_back("line");
            else if (dynamic_cast<SCBCurvedTextView*>(piece.get()))
                made.push_back("curved");
            else if (dynamic_cast<SCBSlabTextMultipleLineView*>(piece.get()))
                made.push_back("block");
            else if (dynamic_cast<SCBSlabPictureView*>(piece.get()))
                made.push_back("image");
            else
                made.push_back("plain");
        }
        return made;
    }

    static SCBSlabTextLineView& lineAt(const SCBSlabTextElementView& view, size_t i) {
        return dynamic_cast<SCBSlabTextLineView&>(*view.slabTextContainerView()->subviews().at(i));
    }

    // A picture piece drawn on its own into a bitmap of its size at scale 2.
    static gfx::ImagePtr drawn(ui::View& piece) {
        auto context = gfx::Context::create(piece.bounds().size, 2);
        EXPECT_TRUE(context.ok());
        dynamic_cast<SCBSlabPictureView&>(piece).drawRect(**context, piece.bounds());
        return (*context)->target();
    }

    // The straight colour of the most opaque pixel of a picture piece as drawn.
    static gfx::Color inkColour(ui::View& piece) {
        const gfx::ImagePtr image = drawn(piece);
        uint32_t best = 0;
        for (int y = 0; y < image->pixelHeight(); y += 3)
            for (int x = 0; x < image->pixelWidth(); x += 3)
                if ((image->pixel(x, y) >> 24) > (best >> 24)) best = image->pixel(x, y);
        return gfx::Color::fromPremultipliedARGB(best);
    }

    std::shared_ptr<ScriptedRandom> random = std::make_shared<ScriptedRandom>();
    std::shared_ptr<ProportionalMeasurer> measurer = std::make_shared<ProportionalMeasurer>();
    std::shared_ptr<SCBSlabText> slab;
};

TEST_F(SlabElement, ContainerOrderAndColourCycling) {
    // Header; line 1 with side items and a plain separator; line 2; footer (the header upside down).
    auto view = element("LEFT AND RIGHT\nLAST", [](SCBSlabTextStyleValues& s) {
        s.headerOrnamentImages = {"Heart"};
        s.chanceToShowHeaderOrnaments = 100;
        s.chanceToShowFooterOrnaments = 100;
        s.headerOrnamentImageHeightPercentage = 10;
        s.footerOrnamentImageHeightPercentage = 10;
        s.leftRightItems = {SCBSlabLeftRightItem::leftRightItemWithImageName("Hearts", 1)};
        s.chanceToPutLeftRightLineItems = 100;
        s.chanceToPutSeparatorLines = 100;
        s.chanceToDrawBorderAroundWholeText = 100;
        s.borderThicknessPercentageRange = {2, 0};
    });
    EXPECT_EQ(kinds(*view),
              (std::vector<std::string>{"image", "image", "image", "line", "plain", "line", "image"}));
    EXPECT_EQ(view->slabTextContainerView()->frame().width(), slab->slabTextContainerWidth());

    view->setColors({kRed, kGreen, kBlue});
    const auto& pieces = view->slabTextContainerView()->subviews();
    EXPECT_TRUE(inkColour(*pieces[0]).isClose(kRed));   // header
    EXPECT_TRUE(inkColour(*pieces[1]).isClose(kGreen)); // left item
    EXPECT_TRUE(inkColour(*pieces[2]).isClose(kBlue));  // right item
    EXPECT_EQ(lineAt(*view, 3).color(), kRed);
    EXPECT_EQ(pieces[4]->backgroundColor(), kGreen); // separator
    EXPECT_EQ(lineAt(*view, 5).color(), kBlue);
    EXPECT_TRUE(inkColour(*pieces[6]).isClose(kRed)); // footer
    EXPECT_EQ(view->textBorderView()->layer()->borderColor(), kRed);
    EXPECT_EQ(view->colors().size(), 3u);

    // An empty list only empties the stored colours.
    view->setColors({});
    EXPECT_EQ(lineAt(*view, 3).color(), kRed);
    EXPECT_TRUE(view->colors().empty());

    // Every piece starts invisible.
    for (const auto& piece : pieces)
        EXPECT_EQ(piece->alpha(), 0);
    EXPECT_EQ(view->textBorderView()->alpha(), 0);
}

TEST_F(SlabElement, RibbonKeepRules) {
    struct Case {
        const char* ribbon;
        double ratio;
        bool ribbonable;
        bool kept;
    };
    const Case cases[] = {
        {"ribbon5", 2, false, true},  {"ribbon5", 30, false, true}, {"ribbon1", 5, true, true},
        {"ribbon1", 4, true, false},  {"ribbon1", 10, true, false}, {"ribbon1", 9.5, true, true},
        {"ribbon1", 5, false, false},
    };
    for (const Case& c : cases) {
        measurer->ratio["RIBBON LINE"] = c.ratio;
        auto view = element("RIBBON LINE\nNEXT", [&](SCBSlabTextStyleValues& s) {
            s.fonts = {font(false, c.ribbonable)};
            s.ribbons = {SCBSlabRibbon::ribbonWithImageName(c.ribbon, 0)};
            s.chanceToPlaceRibbonsBehindLines = 100;
            s.leftRightItems = {SCBSlabLeftRightItem::leftRightItemWithImageName("dash", 1)};
            s.chanceToPutLeftRightLineItems = 100;
            s.chanceToPutSeparatorLines = 100;
        });
        const auto shape = kinds(*view);
        SCOPED_TRACE(std::string(c.ribbon) + " " + std::to_string(c.ratio));
        if (c.kept) {
            // A ribbon line has neither side items nor a separator.
            EXPECT_EQ(shape, (std::vector<std::string>{"line", "line"}));
            EXPECT_NE(lineAt(*view, 0).ribbon(), nullptr);
        } else {
            EXPECT_EQ(shape, (std::vector<std::string>{"image", "image", "line", "plain", "line"}));
            EXPECT_EQ(lineAt(*view, 2).ribbon(), nullptr);
        }
    }
}

TEST_F(SlabElement, SideItemsByLengthWithTheirWidthsAndMirror) {
    struct Case {
        const char* text;
        bool items;
    };
    const Case cases[] = {
        {"ABCDE", false}, {"ABCDEF", true}, {"ABCDEFGHIJKLMNOPQ", true}, {"ABCDEFGHIJKLMNOPQR", false}};
    for (const Case& c : cases) {
        for (const bool equalSizes : {false, true}) {
            auto view = element(c.text, [&](SCBSlabTextStyleValues& s) {
                s.leftRightItems = {SCBSlabLeftRightItem::leftRightItemWithImageName("handdrawnArrow", 1)};
                s.chanceToPutLeftRightLineItems = 100;
                s.chanceToForceEqualFontSizes = equalSizes ? 100 : 0;
            });
            SCOPED_TRACE(c.text);
            const auto shape = kinds(*view);
            if (!c.items) {
                EXPECT_EQ(shape, std::vector<std::string>{"line"});
                continue;
            }
            ASSERT_EQ(shape, (std::vector<std::string>{"image", "image", "line"}));
            const auto& pieces = view->slabTextContainerView()->subviews();
            const auto& line = lineAt(*view, 2);
            const double s = equalSizes ? 0.75 : 0.5;
            EXPECT_EQ(line.targetScale(), s);
            EXPECT_NEAR(line.transform().a, s, 1e-12);
            const double cw = view->slabTextContainerView()->frame().width();
            const double w = (cw - line.frame().width()) / 2;
            EXPECT_NEAR(pieces[0]->frame().width(), w, 1e-9);
            EXPECT_NEAR(pieces[1]->frame().x(), cw - w, 1e-9);
            EXPECT_NEAR(pieces[0]->frame().height(), line.frame().height(), 1e-9);
            // The right item is the left one mirrored.
            const auto& left = dynamic_cast<SCBSlabPictureView&>(*pieces[0]).picture();
            const auto& right = dynamic_cast<SCBSlabPictureView&>(*pieces[1]).picture();
            EXPECT_EQ(left.name(), "handdrawnArrow");
            EXPECT_EQ(right.name(), "handdrawnArrow");
            EXPECT_EQ(left.orientation(), gfx::ImageOrientation::Up);
            EXPECT_EQ(right.orientation(), gfx::ImageOrientation::UpMirrored);
        }
    }
}

// A text the engine breaks into lines is one paragraph: every line reads in the direction of the
// text's first strong letter, also a line that starts in the other script. Typed lines kept as
// they are each read in their own direction.
TEST_F(SlabElement, LinesOfOneParagraphTakeItsDirection) {
    struct Case {
        std::string text;
        bool manualLineBreaks;
        txt::TextDirection direction;
    };
    const Case cases[] = {
        {"Hello world, this is a test مرحبا بالعالم يا أصدقاء end", false, txt::TextDirection::LeftToRight},
        {"مرحبا بالعالم يا أصدقاء Hello world, this is a test", false, txt::TextDirection::RightToLeft},
        {"Hello world\nمرحبا بالعالم", true, txt::TextDirection::Natural},
    };
    for (const auto& c : cases) {
        SCBSlabTextStyleValues values;
        values.name = "Test";
        values.fonts = {font()};
        values.averageCharacterCountPerLineRange = {12, 0};
        auto style = std::make_shared<const SCBSlabTextStyle>(values);
        slab = std::make_shared<SCBSlabText>(style, c.text, kBox, std::vector<gfx::Color>{kRed},
                                             c.manualLineBreaks);
        ASSERT_GE(slab->lines().size(), 2u) << c.text;
        SCBSlabTextElementView view({0, 0, kBox, kBox}, slab);
        size_t lines = 0;
        for (const auto& piece : view.slabTextContainerView()->subviews())
            if (auto line = dynamic_cast<SCBSlabTextLineView*>(piece.get())) {
                ++lines;
                EXPECT_EQ(line->textAttributes().paragraphStyle.baseWritingDirection, c.direction)
                    << line->text();
            }
        EXPECT_EQ(lines, slab->lines().size()) << c.text;
    }
}

TEST_F(SlabElement, SideItemsMarkedWithoutItemsAreLeftOut) {
    // A style that asks for side items but lists none must build the line without them.
    auto view =
        element("SKYSCRAPER\nTWO", [](SCBSlabTextStyleValues& s) { s.chanceToPutLeftRightLineItems = 100; });
    EXPECT_EQ(kinds(*view), (std::vector<std::string>{"line", "line"}));
    EXPECT_EQ(lineAt(*view, 0).targetScale(), 0);
}

TEST_F(SlabElement, CurvedFirstLineOnlyForFiveToElevenUnitsAndNoSeparators) {
    struct Case {
        const char* text;
        bool curvedFont;
        bool curved;
    };
    const Case cases[] = {{"ABCD\nSECOND", true, false},       {"ABCDE\nSECOND", true, true},
                          {"ABCDEFGHIJK\nSECOND", true, true}, {"ABCDEFGHIJKL\nSECOND", true, false},
                          {"ABCDE\nSECOND", false, false},     {"AB\nCURVE", true, false}};
    for (const Case& c : cases) {
        auto view = element(c.text, [&](SCBSlabTextStyleValues& s) {
            s.fonts = {font(c.curvedFont)};
            s.chanceToCurveFirstLine = 100;
            s.chanceToPutSeparatorLines = 100;
        });
        SCOPED_TRACE(c.text);
        const auto shape = kinds(*view);
        if (c.curved) {
            EXPECT_EQ(shape, (std::vector<std::string>{"curved", "line"}));
            EXPECT_NEAR(view->slabTextContainerView()->subviews()[0]->frame().height(), 0.7 * kBox, 1e-9);
        } else {
            EXPECT_EQ(shape, (std::vector<std::string>{"line", "plain", "line"}));
        }
    }
}

TEST_F(SlabElement, SeparatorsAndElementHeight) {
    // Image separators are 2G high, plain ones 0.5 T; the last line never has one.
    for (const bool images : {false, true}) {
        auto view = element("ONE\nTWO\nTHREE", [&](SCBSlabTextStyleValues& s) {
            if (images) s.separatorImageNames = {"Divider1"};
            s.chanceToPutSeparatorLines = 100;
            s.widthBasedLineSpacingPercentage = 2;
            s.lineSpacingPercentageRange = {10, 0};
            s.borderPaddingPercentageRange = {5, 0};
            s.borderThicknessPercentageRange = {1, 0};
        });
        ASSERT_EQ(kinds(*view), (std::vector<std::string>{"line", images ? "image" : "plain", "line",
                                                          images ? "image" : "plain", "line"}));
        const double I = kBox * 0.02, T = kBox * 0.01, L = T + kBox * 0.05;
        const double G = I + 10 * double(slab->linesData()[0].fontSize) / 100;
        const auto& pieces = view->slabTextContainerView()->subviews();
        EXPECT_NEAR(pieces[1]->frame().height(), images ? 2 * G : 0.5 * T, 1e-9);
        // Lines and separators stack G apart; the container ends at the last line.
        for (size_t i = 1; i < pieces.size(); ++i)
            EXPECT_NEAR(pieces[i]->frame().y(), pieces[i - 1]->frame().maxY() + G, 1e-3) << i;
        const double containerHeight = view->slabTextContainerView()->frame().height();
        EXPECT_NEAR(containerHeight, pieces.back()->frame().maxY(), 1e-3);
        // Without a badge the element keeps W0 and takes the text's height.
        EXPECT_EQ(view->frame().width(), kBox);
        EXPECT_NEAR(view->frame().height(), 2 * I + 2 * L + containerHeight, 1e-3);
        EXPECT_EQ(view->contentView()->frame().size, view->frame().size);
        EXPECT_EQ(view->rotateAndScaleButton()->frame(),
                  (gfx::Rect{kBox - 12.5, view->frame().height() - 12.5, 25, 25}));
    }
}

TEST_F(SlabElement, BadgeKeepsTheSquareAndScalesTheTextInto) {
    auto view = element("BADGE\nTEXT", [](SCBSlabTextStyleValues& s) {
        s.badges = {SCBSlabBadge::badgeWithImageName("NewRound1.png", false, 0.8)};
        s.chanceToShowBadge = 100;
    });
    ASSERT_TRUE(view->badgeImageView());
    EXPECT_EQ(view->frame(), (gfx::Rect{0, 0, kBox, kBox}));
    EXPECT_NEAR(view->textBorderView()->transform().a, 0.8, 1e-12);
    EXPECT_EQ(view->textBorderView()->center(), view->badgeImageView()->center());
    EXPECT_EQ(view->itemsContainerView()->subviews().front(), view->badgeImageView());

    view->setBadgeColor(kBlue);
    EXPECT_TRUE(inkColour(*view->badgeImageView()).isClose(kBlue));
}

TEST_F(SlabElement, AlignmentAndTheOverlapOfModeOne) {
    for (const int64_t alignment : {0, 2}) {
        random->script = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint32_t(alignment)};
        auto view = element("SHORT\nA LONGER LINE",
                            [](SCBSlabTextStyleValues& s) { s.hasRandomTextAlignment = true; });
        ASSERT_EQ(slab->textAlignment, alignment);
        const double cw = view->slabTextContainerView()->frame().width();
        for (size_t i = 0; i < 2; ++i) {
            const double x = lineAt(*view, i).frame().x();
            EXPECT_NEAR(x, alignment == 0 ? 0 : cw - double(float(slab->linesData()[i].lineWidth)), 1e-3);
        }
    }
    auto view = element("FIRST\nSECOND", [](SCBSlabTextStyleValues& s) { s.lineSpacingMode = 1; });
    EXPECT_LT(lineAt(*view, 1).frame().y(), lineAt(*view, 0).frame().maxY());
}

TEST_F(SlabElement, LineTransforms) {
    // Skewed: each tagged line turns by its own angle; a curved first line stays upright.
    auto skewed = element("CURVE\nSKEWED", [](SCBSlabTextStyleValues& s) {
        s.fonts = {font(true)};
        s.chanceToCurveFirstLine = 100;
        s.chanceToSkewLines = 100;
    });
    const auto& pieces = skewed->slabTextContainerView()->subviews();
    EXPECT_TRUE(pieces[0]->transform().isIdentity());
    const double angle = double(*slab->linesData()[1].skewingAngle) * M_PI / 180;
    EXPECT_NEAR(pieces[1]->transform().b, std::sin(angle), 1e-9);
    EXPECT_NE(angle, 0);

    // Slanted: every piece, ornaments included, is sheared by b = -0.15.
    auto slanted = element("ONE\nTWO", [](SCBSlabTextStyleValues& s) {
        s.chanceToSlantLines = 100;
        s.chanceToShowHeaderOrnaments = 100;
        s.headerOrnamentImages = {"Star"};
        s.headerOrnamentImageHeightPercentage = 10;
    });
    for (const auto& piece : slanted->slabTextContainerView()->subviews())
        EXPECT_EQ(piece->transform(), gfx::AffineTransform(1, -0.15, 0, 1, 0, 0));

    // Neither: lines with side items are shown at their target scale, after an export reset too.
    auto plain = element("WITH ITEMS", [](SCBSlabTextStyleValues& s) {
        s.leftRightItems = {SCBSlabLeftRightItem::leftRightItemWithImageName("Curl", 1)};
        s.chanceToPutLeftRightLineItems = 100;
    });
    plain->resetSubViewRotationAndTransforms();
    EXPECT_TRUE(lineAt(*plain, 2).transform().isIdentity());
    plain->handleSubViewTransforms();
    EXPECT_EQ(lineAt(*plain, 2).transform(), gfx::AffineTransform::scale(0.5, 0.5));
}

// A window of another size clears the pieces' transforms and applies the line transforms again: a
// blocked line keeps its own scale under them, upright or skewed (it lost it, and its phrases came
// out at their natural size, far larger or smaller than the rest of the text).
TEST_F(SlabElement, ABlockedLineKeepsItsScaleWhenTheLineTransformsAreAppliedAgain) {
    for (const bool skews : {false, true}) {
        SCOPED_TRACE(skews ? "skewed" : "upright");
        auto view = element("GOOD MORNING SUNSHINE", [&](SCBSlabTextStyleValues& s) {
            s.chanceToCreateMultilineBlockedText = 100;
            s.chanceToSkewLines = skews ? 100 : 0;
        });
        const auto& pieces = view->slabTextContainerView()->subviews();
        const auto block = std::find_if(pieces.begin(), pieces.end(), [](const ui::ViewPtr& piece) {
            return dynamic_cast<SCBSlabTextMultipleLineView*>(piece.get()) != nullptr;
        });
        ASSERT_NE(block, pieces.end());
        ASSERT_GT(std::abs(dynamic_cast<SCBSlabTextMultipleLineView&>(**block).rescaleRatio() - 1), 0.1);
        view->layoutIfNeeded();
        const gfx::AffineTransform shown = (*block)->transform();
        view->resetSubViewRotationAndTransforms();
        view->handleSubViewTransforms();
        const gfx::AffineTransform again = (*block)->transform();
        EXPECT_NEAR(again.a, shown.a, 1e-9);
        EXPECT_NEAR(again.b, shown.b, 1e-9);
        EXPECT_NEAR(again.c, shown.c, 1e-9);
        EXPECT_NEAR(again.d, shown.d, 1e-9);
    }
}

// The border around the whole text keeps its thickness in the element's own points whatever the
// element's scale and turn: a turned element drew it as thick as the box upright around the turned
// one is wide (a third thicker at 1.1 rad), so a layout pass while it was turned or upright (a resize,
// a design opened again) drew another border.
TEST_F(SlabElement, TheBorderKeepsItsThicknessWhenTheElementTurnsOrGrows) {
    auto view = element("ONE\nTWO", [](SCBSlabTextStyleValues& s) {
        s.chanceToDrawBorderAroundWholeText = 100;
        s.borderThicknessPercentageRange = {2, 0};
    });
    const double made = 2 * kBox / 100;
    ASSERT_DOUBLE_EQ(view->borderThickness(), made);
    for (const auto& [turn, grow] : {std::pair{1.1, 1.0}, std::pair{0.0, 1.5}, std::pair{-2.0, 0.5}}) {
        SCOPED_TRACE(testing::Message() << "turned " << turn << ", grown " << grow);
        view->setTransform(gfx::AffineTransform::rotation(turn).scaledBy(grow, grow));
        view->setScale(grow);
        view->setNeedsLayout();
        view->layoutIfNeeded();
        EXPECT_NEAR(view->borderThickness(), made, 1e-9);
        EXPECT_NEAR(view->textBorderView()->layer()->borderWidth(), made, 1e-9);
    }
}

TEST_F(SlabElement, FitToTheCanvas) {
    auto canvas = std::make_shared<ui::View>(gfx::Rect{0, 0, 400, 100});
    auto view = element("TALL\nTEXT\nHERE", [](SCBSlabTextStyleValues&) {});
    gfx::Rect frame = view->frame();
    frame.size.height = 200;
    view->setFrame(frame);
    canvas->addSubview(view);
    view->adjustScaleToFitScreen();
    EXPECT_NEAR(view->frame().height(), 80, 1e-9);
    EXPECT_NEAR(view->scale(), 0.4, 1e-12);
    EXPECT_FLOAT_EQ(float(view->rotateAndScaleButton()->transform().a), 2.5f);

    // An element that fits keeps its transform; only the scale and zoom are set again.
    auto small = element("FITS", [](SCBSlabTextStyleValues&) {});
    canvas->setFrame({0, 0, 1000, 1000});
    canvas->addSubview(small);
    small->setScale(7);
    small->adjustScaleToFitScreen();
    EXPECT_TRUE(small->transform().isIdentity());
    EXPECT_EQ(small->scale(), 1);
}

TEST_F(SlabElement, BlankTextBuildsNoTreeAndCompletesAtOnce) {
    auto view = element(" \n\t ", [](SCBSlabTextStyleValues&) {});
    EXPECT_FALSE(view->slabTextContainerView());
    EXPECT_EQ(view->frame(), (gfx::Rect{0, 0, kBox, kBox}));
    view->setColors({kRed});
    view->setBadgeColor(kRed);
    view->resizeGradientMask();
    int completions = 0;
    view->showSubViewsWithAnimationDuration(1, [&] { ++completions; });
    EXPECT_EQ(completions, 1);
}

class SlabElementFadeIn : public SlabElement {
protected:
    core::ManualClockScope clock;
};

TEST_F(SlabElementFadeIn, StagedScheduleWithABadge) {
    auto view = element("ONE\nTWO", [](SCBSlabTextStyleValues& s) {
        s.badges = {SCBSlabBadge::badgeWithImageName("NewCircle1.png", true, 0.75)};
        s.chanceToShowBadge = 100;
    });
    int completions = 0;
    view->showSubViewsWithAnimationDuration(1, [&] { ++completions; });
    const auto& pieces = view->slabTextContainerView()->subviews();
    ASSERT_EQ(pieces.size(), 2u);
    auto start = [&](const ui::ViewPtr& v) {
        return v->layer()->animationForKey("opacity")->beginTime - clock.clock().now();
    };
    EXPECT_NEAR(start(view->badgeImageView()), 0, 1e-9);
    EXPECT_NEAR(start(view->textBorderView()), 0.75, 1e-9);
    EXPECT_NEAR(start(pieces[0]), 1.5, 1e-9);
    EXPECT_NEAR(start(pieces[1]), 1.9, 1e-9);
    // Each piece grows from double size into place, linearly.
    EXPECT_NEAR(pieces[0]->layer()->presentation().opacity, 0, 1e-9);
    clock.advance(1.5 + 0.3);
    EXPECT_NEAR(pieces[0]->layer()->presentation().opacity, 0.5, 1e-6);
    EXPECT_EQ(completions, 0);
    clock.advance(1.9 + 0.6 - 1.8 - 0.01);
    EXPECT_EQ(completions, 0);
    clock.advance(0.02);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(pieces[1]->alpha(), 1);
    EXPECT_TRUE(pieces[1]->transform().isIdentity());
    // An empty-circle badge without a coloured background masks the gradient by the items container.
    ASSERT_TRUE(view->gradientLayer());
    EXPECT_EQ(view->gradientLayer()->frame().size, view->itemsContainerView()->frame().size);
}

TEST_F(SlabElementFadeIn, ZeroDurationShowsEverythingAtOnce) {
    auto view =
        element("ONE\nTWO\nTHREE", [](SCBSlabTextStyleValues& s) { s.chanceToColorBackground = 100; });
    int completions = 0;
    view->showSubViewsWithAnimationDuration(0, [&] { ++completions; });
    clock.advance(0);
    EXPECT_EQ(completions, 1);
    for (const auto& piece : view->slabTextContainerView()->subviews())
        EXPECT_EQ(piece->alpha(), 1);
    // A coloured background masks it by the text container.
    ASSERT_TRUE(view->gradientLayer());
    EXPECT_EQ(view->gradientLayer()->frame().size, view->slabTextContainerView()->frame().size);

    view->setTextOpacity(1);
    view->resizeGradientMask();
    EXPECT_EQ(view->slabTextContainerView()->alpha(), 0);
}

// A fade ended part way (a save that draws the design at rest): every piece shows in place at once,
// the fill gets its mask and the completion runs, once; ending it again, or the clock running on,
// changes nothing.
TEST_F(SlabElementFadeIn, AFadeEndedAtOnceIsAtRestAndCompletesOnce) {
    auto view = element("ONE\nTWO\nTHREE", [](SCBSlabTextStyleValues& s) {
        s.badges = {SCBSlabBadge::badgeWithImageName("NewCircle1.png", true, 0.75)};
        s.chanceToShowBadge = 100;
    });
    std::vector<ui::ViewPtr> pieces = view->slabTextContainerView()->subviews();
    pieces.push_back(view->badgeImageView());
    pieces.push_back(view->textBorderView());
    std::vector<gfx::AffineTransform> placed;
    for (const auto& piece : pieces)
        placed.push_back(piece->transform());
    int completions = 0;
    view->showSubViewsWithAnimationDuration(1, [&] { ++completions; });
    clock.advance(1.6);
    EXPECT_FALSE(view->gradientLayer());
    view->finishShowingSubViews();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(view->gradientLayer());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_FALSE(pieces[i]->layer()->hasAnimations());
        EXPECT_EQ(pieces[i]->layer()->presentation().opacity, 1);
        EXPECT_EQ(pieces[i]->transform(), placed[i]);
    }
    view->finishShowingSubViews();
    clock.advance(10);
    EXPECT_EQ(completions, 1);
}

// A border box set inside the element's edge: the fill spans the items container both after the
// fade-in and after each rebuild of its mask (a gradient change, an export), so a design shows the
// same fill however it came to be drawn.
TEST_F(SlabElementFadeIn, EveryRebuildOfTheFillSpansTheSameBoxAsTheFadeIn) {
    auto view = element("ONE\nTWO", [](SCBSlabTextStyleValues& s) { s.widthBasedLineSpacingPercentage = 2; });
    ASSERT_LT(view->textBorderView()->frame().width(), view->itemsContainerView()->frame().width());
    view->showSubViewsWithAnimationDuration(0, [] {});
    clock.advance(0);
    ASSERT_TRUE(view->gradientLayer());
    const gfx::Rect faded = view->gradientLayer()->frame();
    EXPECT_EQ(faded.size, view->itemsContainerView()->frame().size);
    view->resizeGradientMask();
    EXPECT_EQ(view->gradientLayer()->frame(), faded);
}

// An element gone while it fades in (its text deleted or replaced) still ends its fade, once, for
// whoever waits for it: the editor holds its saves until every text it showed has come to rest.
TEST_F(SlabElementFadeIn, AnElementGoneWhileItFadesInStillEndsItsFade) {
    int completions = 0;
    {
        auto view = element("ONE\nTWO\nTHREE", [](SCBSlabTextStyleValues&) {});
        view->showSubViewsWithAnimationDuration(1, [&] { ++completions; });
        clock.advance(0.5);
        EXPECT_EQ(completions, 0);
    }
    clock.advance(5);
    EXPECT_EQ(completions, 1);
}

// A fill switched on while the text still fades in (the GRADIENT tab shown for the first time hides
// the text under its fill) takes the shape of the text, as one switched on at rest does: its mask is
// the drawing at full opacity, not the hidden text, which drew nothing, and left the text unseen on
// the canvas and in the thumbnail until the design was opened again.
TEST_F(SlabElementFadeIn, AFillSwitchedOnDuringTheFadeInTakesTheShapeOfTheText) {
    auto filled = [&](bool duringFadeIn) -> gfx::ImagePtr {
        auto view = element("ONE\nTWO", [](SCBSlabTextStyleValues&) {});
        view->setSelected(false);
        view->setGradientStartColor(kBlue);
        view->setGradientEndColor(kGreen);
        view->showSubViewsWithAnimationDuration(duringFadeIn ? 1 : 0, [] {});
        clock.advance(duringFadeIn ? 0.5 : 0);
        view->setTextOpacity(0);
        view->setGradientFillOpacity(1);
        clock.advance(5);
        auto image = ui::Renderer::snapshot(*view->layer(), 1, ui::LayerTree::Model);
        return image.ok() ? *image : nullptr;
    };
    const gfx::ImagePtr atRest = filled(false), duringFadeIn = filled(true);
    ASSERT_TRUE(atRest && duringFadeIn);
    ASSERT_FALSE(viewpixels::boxOf(*atRest, [](uint32_t p) { return (p >> 24) > 0; }).empty());
    ASSERT_EQ(atRest->pixelWidth(), duringFadeIn->pixelWidth());
    ASSERT_EQ(atRest->pixelHeight(), duringFadeIn->pixelHeight());
    for (int y = 0; y < atRest->pixelHeight(); ++y)
        ASSERT_TRUE(std::equal(atRest->row(y), atRest->row(y) + atRest->pixelWidth(), duringFadeIn->row(y)))
            << "row " << y;
}

// The history's thumbnail copy is a picture only: it makes no mask for a fill or the eraser and is
// drawn the same.
TEST_F(SlabElementFadeIn, APictureOnlyMakesNoMasksAndLooksTheSame) {
    auto faded = [&](bool pictureOnly) {
        auto view = element("ONE\nTWO", [](SCBSlabTextStyleValues& s) { s.chanceToColorBackground = 100; });
        view->setPictureOnly(pictureOnly);
        view->setColors({kRed});
        view->setSelected(true);
        view->setSelected(false);
        view->showSubViewsWithAnimationDuration(0, [] {});
        clock.advance(0);
        return view;
    };
    auto withMask = faded(false), without = faded(true);
    EXPECT_TRUE(withMask->gradientLayer());
    EXPECT_TRUE(withMask->eraseMaskImage());
    EXPECT_FALSE(without->gradientLayer());
    EXPECT_FALSE(without->eraseMaskImage());
    auto a = ui::Renderer::snapshot(*withMask->layer(), 1, ui::LayerTree::Model);
    auto b = ui::Renderer::snapshot(*without->layer(), 1, ui::LayerTree::Model);
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ((*a)->pixelWidth(), (*b)->pixelWidth());
    ASSERT_EQ((*a)->pixelHeight(), (*b)->pixelHeight());
    for (int y = 0; y < (*a)->pixelHeight(); ++y)
        ASSERT_TRUE(std::equal((*a)->row(y), (*a)->row(y) + (*a)->pixelWidth(), (*b)->row(y))) << "row " << y;
}

TEST_F(SlabElement, DesignDataIsOneRecordRefreshedOnEveryRead) {
    auto view = element("DESIGN", [](SCBSlabTextStyleValues&) {});
    auto record = std::make_shared<SCBSlabTextElementViewDesignData>();
    record->text = "kept by the editor";
    record->opacity = 0.7;
    record->scale = 1.25;
    record->shadowBlurRadius = 4;
    record->shadowColor = kBlue;
    record->shadowOffset = {2, 3};
    record->gradientReferencePoints = {{0, 0}, {1, 1}};
    record->eraserIntensity = 0.4;
    record->eraserSize = 30;
    record->threeDRotateAngleForX = 10;
    record->threeDRotateAngleForY = -5;
    record->threeDPerspectiveValue = 0.3;
    record->gradientStartColor = kRed;
    record->gradientEndColor = kGreen;
    view->setDesignData(record);
    view->setColors({kGreen});
    view->setCenter({50, 60});

    auto read = view->designData();
    EXPECT_EQ(read, record);
    EXPECT_EQ(view->designData(), record);
    EXPECT_EQ(read->text, "kept by the editor");
    EXPECT_EQ(read->textStyle, slab->textStyle);
    EXPECT_EQ(read->colors, std::vector<gfx::Color>{kGreen});
    EXPECT_EQ(read->position, (gfx::Point{50, 60}));
    EXPECT_EQ(read->opacity, 0.7);
    EXPECT_EQ(read->scale, 1.25);
    EXPECT_EQ(read->shadowOffset, (gfx::Size{2, 3}));
    EXPECT_EQ(read->threeDPerspectiveValue, 0.3);
    EXPECT_EQ(read->gradientEndColor, kGreen);

    // A record is made on the first read when none was set.
    auto fresh = element("FRESH", [](SCBSlabTextStyleValues&) {});
    auto made = fresh->designData();
    ASSERT_TRUE(made);
    EXPECT_EQ(fresh->designData(), made);
}

class SlabElementProject : public SlabElement {
protected:
    void SetUp() override {
        registerModelArchiveClasses();
        registerContentArchiveClasses();
        registerTextStyleArchiveClasses();
    }
    testing_support::TempDir home;
    testing_support::ScopedEnv env{"SCRIBLO_HOME", home.path().string()};
    core::ManualClockScope clock;
};

TEST_F(SlabElementProject, DesignRecordSurvivesASavedAndReopenedProject) {
    auto view = element("SAVED\nPROJECT", [](SCBSlabTextStyleValues&) {}, {kRed, kBlue});
    auto record = std::make_shared<SCBSlabTextElementViewDesignData>();
    record->text = "SAVED PROJECT";
    record->opacity = 0.8;
    record->scale = 0.9;
    record->shadowOffset = {1, -2};
    record->shadowBlurRadius = 3;
    record->gradientReferencePoints = {{0.1, 0.2}, {0.9, 0.8}};
    record->threeDRotateAngleForX = 12;
    record->threeDPerspectiveValue = 0.4;
    view->setDesignData(record);
    view->setCenter({120, 140});

    auto project = SCBProjectsManager::createProject();
    project->sharedObject = std::make_shared<SCBSharedObject>();
    project->slabTextItems = {std::make_shared<SCBSlabTextItem>(slab, view->designData())};
    bool saved = false;
    SCBProjectsManager::saveProject(project,
                                    [&](bool success, std::optional<core::Error>) { saved = success; });
    SCBProjectsManager::waitUntilAllWritesFinish();
    core::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(saved);

    auto loaded = SCBProjectsManager::loadProjectWithID(project->projectID);
    ASSERT_TRUE(loaded.ok()) << loaded.error().description;
    ASSERT_EQ((*loaded)->slabTextItems.size(), 1u);
    const auto& item = *(*loaded)->slabTextItems[0];
    auto reopenedSlab = std::dynamic_pointer_cast<SCBSlabText>(item.slabText);
    ASSERT_TRUE(reopenedSlab);
    auto reopened = std::make_shared<SCBSlabTextElementView>(gfx::Rect{0, 0, kBox, kBox}, reopenedSlab);
    reopened->setDesignData(item.designData);
    reopened->setColors(item.designData->colors);
    reopened->setCenter(item.designData->position);

    EXPECT_EQ(kinds(*reopened), kinds(*view));
    EXPECT_EQ(reopened->frame().size, view->frame().size);
    auto back = reopened->designData();
    EXPECT_EQ(back, item.designData);
    EXPECT_EQ(back->text, "SAVED PROJECT");
    EXPECT_EQ(back->colors, (std::vector<gfx::Color>{kRed, kBlue}));
    EXPECT_FLOAT_EQ(float(back->opacity), 0.8f);
    EXPECT_FLOAT_EQ(float(back->scale), 0.9f);
    EXPECT_EQ(back->position, (gfx::Point{120, 140}));
    EXPECT_EQ(back->shadowOffset, (gfx::Size{1, -2}));
    EXPECT_FLOAT_EQ(float(back->gradientReferencePoints.at(1).x), 0.9f);
    EXPECT_FLOAT_EQ(float(back->threeDRotateAngleForX), 12);
    EXPECT_FLOAT_EQ(float(back->threeDPerspectiveValue), 0.4f);
}

// A project saved by earlier builds, whose lines are objects of their own class, and the same
// project with its lines as dictionaries of the same keys, as another writer keeps them: each text
// draws the same picture from either.
TEST_F(SlabElementProject, DictionaryLinesDrawAsTheLineObjectsOfEarlierBuilds) {
    const core::Data kept = testing_support::archiveFixture("project-line-objects.archive");
    testing_support::ArchiveEditor editor(kept);
    editor.objectsToDictionaries("SCBSlabLineData");
    const core::Data dictionaries = editor.data();

    struct Drawn {
        std::vector<std::string> kinds;
        gfx::ImagePtr picture;
    };
    const auto draw = [](const core::Data& archive) {
        std::vector<Drawn> drawn;
        auto project = core::KeyedUnarchiver::unarchiveObjectOfClass<SCBProject>(archive);
        EXPECT_TRUE(project.ok()) << project.error().description;
        if (!project.ok()) return drawn;
        for (const auto& item : (*project)->slabTextItems) {
            auto slab = std::dynamic_pointer_cast<SCBSlabText>(item->slabText);
            auto view = std::make_shared<SCBSlabTextElementView>(
                gfx::Rect{0, 0, slab->boxWidth, slab->boxWidth}, slab);
            view->setDeletable(false);
            view->setColors(slab->colors);
            view->showSubViewsWithAnimationDuration(0, [] {});
            view->layoutIfNeeded();
            drawn.push_back({kinds(*view), viewpixels::render(*view, 1, view->bounds().size)});
        }
        return drawn;
    };
    const auto earlier = draw(kept);
    const auto now = draw(dictionaries);
    ASSERT_EQ(earlier.size(), 2u);
    ASSERT_EQ(now.size(), earlier.size());
    for (std::size_t i = 0; i < earlier.size(); ++i) {
        SCOPED_TRACE("text " + std::to_string(i));
        EXPECT_EQ(now[i].kinds, earlier[i].kinds);
        EXPECT_GE(std::count(earlier[i].kinds.begin(), earlier[i].kinds.end(), "block"), 1);
        ASSERT_TRUE(earlier[i].picture && now[i].picture);
        EXPECT_FALSE(viewpixels::inkBox(*earlier[i].picture).empty());
        EXPECT_EQ(viewpixels::maxDifference(*now[i].picture, *earlier[i].picture), 0);
    }
}

// The fonts a blocked line's phrases are set in are drawn when its block is first built and kept
// with the line: the element built again from the project, whatever the draws then, sets them in
// the same fonts (each build drew new ones, so a design opened again came back in other fonts).
TEST_F(SlabElementProject, ABlockedLineBuiltAgainKeepsItsPhraseFonts) {
    auto second = std::make_shared<SCBFont>();
    second->postScriptName = "Quicksand-Bold";
    auto view = element("GOOD MORNING SUNSHINE", [&](SCBSlabTextStyleValues& values) {
        values.fonts = {font(), second};
        values.useSameFontForAllLines = false;
        values.chanceToCreateMultilineBlockedText = 100;
    });
    const auto phraseFonts = [](const SCBSlabTextElementView& built) {
        std::vector<std::string> names;
        for (const auto& piece : built.slabTextContainerView()->subviews())
            if (dynamic_cast<SCBSlabTextMultipleLineView*>(piece.get()))
                for (const auto& phrase : piece->subviews())
                    if (auto line = std::dynamic_pointer_cast<SCBSlabTextLineView>(phrase))
                        names.push_back(line->font()->postScriptName());
        return names;
    };
    const std::vector<std::string> first = phraseFonts(*view);
    ASSERT_EQ(first, std::vector<std::string>(3, "LeagueGothic-Regular"))
        << "every draw 0 picks the first font";

    auto archive = core::KeyedArchiver::archivedData(std::static_pointer_cast<core::Archivable>(slab));
    ASSERT_TRUE(archive.ok());
    auto decoded = core::KeyedUnarchiver::unarchiveObjectOfClass<SCBSlabText>(*archive);
    ASSERT_TRUE(decoded.ok()) << decoded.error().description;
    // Every draw from here on picks the second font.
    random->script = std::deque<std::uint32_t>(40, 1);
    for (const auto& instance : {slab, std::shared_ptr<SCBSlabText>(*decoded)}) {
        auto again = std::make_shared<SCBSlabTextElementView>(gfx::Rect{0, 0, kBox, kBox}, instance);
        EXPECT_EQ(phraseFonts(*again), first);
    }
}

} // namespace
