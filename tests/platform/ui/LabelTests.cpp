#include "PixelHelpers.h"

#include "platform/text/FontRegistry.h"
#include "platform/text/TextMeasure.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/controls/Label.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using gfx::Rect;
using txt::LineBreakMode;

const std::u16string kEllipsis = u"\u2026";

double widthOf(const ui::Label& label, std::u16string_view text, double scale = 1) {
    return txt::measureLine(*label.font()->withSize(label.font()->pointSize() * scale), text).width;
}

// Whether a line is whole grapheme clusters of the text around one ellipsis, as the mode says.
void expectTruncation(const ui::Label& label, const std::u16string& text, const std::u16string& line,
                      LineBreakMode mode, double width) {
    SCOPED_TRACE(txt::toUtf8(line));
    size_t at = line.find(kEllipsis);
    ASSERT_NE(at, std::u16string::npos);
    std::u16string head = line.substr(0, at), tail = line.substr(at + 1);
    EXPECT_EQ(text.compare(0, head.size(), head), 0);
    EXPECT_EQ(text.compare(text.size() - tail.size(), tail.size(), tail), 0);
    auto clusters = [](const std::u16string& s) { return int(txt::graphemeBoundaries(s).size()) - 1; };
    if (mode == LineBreakMode::TruncatingHead) {
        EXPECT_TRUE(head.empty());
    } else if (mode == LineBreakMode::TruncatingTail) {
        EXPECT_TRUE(tail.empty());
    } else {
        EXPECT_LE(std::abs(clusters(head) - clusters(tail)), 1);
    }
    EXPECT_LE(widthOf(label, line), width + 1e-6);
    // Never inside a cluster.
    auto boundaries = txt::graphemeBoundaries(text);
    auto isBoundary = [&](size_t i) {
        return std::find(boundaries.begin(), boundaries.end(), i) != boundaries.end();
    };
    EXPECT_TRUE(isBoundary(head.size()));
    EXPECT_TRUE(isBoundary(text.size() - tail.size()));
}

TEST(LabelTest, OneLineTruncatesAtItsEndStartOrMiddle) {
    const std::u16string texts[] = {
        u"The quick brown fox jumps over the lazy dog",
        u"\U0001F44D\U0001F3FD\U0001F44D\U0001F3FD\U0001F44D\U0001F3FDe\u0301e\u0301"};
    for (const auto& text : texts) {
        for (auto mode : {LineBreakMode::TruncatingTail, LineBreakMode::TruncatingHead,
                          LineBreakMode::TruncatingMiddle}) {
            auto label = std::make_shared<ui::Label>();
            label->setText(txt::toUtf8(text));
            label->setLineBreakMode(mode);
            double width = widthOf(*label, text) * 0.6;
            label->setFrame({0, 0, width, 40});
            auto lines = label->visibleLines();
            ASSERT_EQ(lines.size(), 1u);
            expectTruncation(*label, text, lines[0], mode, width);
            // One more cluster would not have fitted (the truncation keeps as much as it can).
            if (mode == LineBreakMode::TruncatingTail) {
                size_t kept = lines[0].size() - 1;
                auto clusters = txt::graphemeBoundaries(text);
                size_t next = *std::upper_bound(clusters.begin(), clusters.end(), kept);
                EXPECT_GT(widthOf(*label, text.substr(0, next) + kEllipsis), width);
            }
        }
    }
}

TEST(LabelTest, LinesWrapAndTheLastOneShowsWhatIsLeftOver) {
    const std::string text = "one two three four five six seven eight nine ten";
    struct Case {
        const char* name;
        int lines;
        LineBreakMode mode;
        double height; // of the bounds
        size_t shown;
        bool ellipsis; // on the last line
    };
    const Case cases[] = {
        {"two lines, tail", 2, LineBreakMode::TruncatingTail, 200, 2, true},
        {"unlimited", 0, LineBreakMode::TruncatingTail, 400, 4, false},
        {"unlimited, short bounds", 0, LineBreakMode::TruncatingTail, 50, 2, true},
        {"two lines, word wrap", 2, LineBreakMode::WordWrapping, 200, 2, false},
        {"one line, clipping", 1, LineBreakMode::Clipping, 200, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto label = std::make_shared<ui::Label>();
        label->setText(text);
        label->setNumberOfLines(c.lines);
        label->setLineBreakMode(c.mode);
        double width = widthOf(*label, u"one two three") + 1;
        label->setFrame({0, 0, width, c.height});
        auto lines = label->visibleLines();
        ASSERT_EQ(lines.size(), c.shown);
        EXPECT_EQ(lines.back().find(kEllipsis) != std::u16string::npos, c.ellipsis);
        if (c.shown > 1) {
            EXPECT_EQ(lines.front(), u"one two three ");
        }
        if (c.mode == LineBreakMode::Clipping) {
            EXPECT_EQ(txt::toUtf8(lines[0]), text);
        }
    }
    // A paragraph that fits still ends in an ellipsis when the paragraphs after it are cut.
    auto label = std::make_shared<ui::Label>(Rect{0, 0, 300, 40});
    label->setText("first\nsecond");
    EXPECT_EQ(label->visibleLines(), (std::vector<std::u16string>{u"first\u2026"}));
}

TEST(LabelTest, ShrinksTheFontToFitDownToTheMinimumScale) {
    auto label = std::make_shared<ui::Label>();
    label->setText("Shrinking headline");
    const double full = widthOf(*label, u"Shrinking headline");
    label->setFrame({0, 0, full * 0.6, 40});
    label->setAdjustsFontSizeToFitWidth(true);
    EXPECT_EQ(label->currentScaleFactor(), 1); // no minimum: never shrinks
    label->setMinimumScaleFactor(0.5);
    EXPECT_NEAR(label->currentScaleFactor(), 0.6, 0.01);
    EXPECT_EQ(label->visibleLines(), (std::vector<std::u16string>{u"Shrinking headline"}));
    label->setMinimumScaleFactor(0.8); // not enough: shrunk to the minimum and truncated
    EXPECT_DOUBLE_EQ(label->currentScaleFactor(), 0.8);
    EXPECT_NE(label->visibleLines().at(0).find(kEllipsis), std::u16string::npos);
    EXPECT_LE(widthOf(*label, label->visibleLines()[0], 0.8), full * 0.6 + 1e-6);
}

// Text of more lines wrapped at words shrinks before it splits a word between characters: a word
// wider than the label is set smaller until it fits whole; without shrinking (or at the minimum)
// it is split as a last resort. A title whose words fit is not shrunk.
TEST(LabelTest, ShrinksBeforeItSplitsAWord) {
    struct Case {
        const char* text;
        std::u16string measure; // the label is as wide as this text at full size, times `factor`
        double factor;
        double minimum; // the minimum scale factor (0: never shrinks)
        LineBreakMode mode;
        std::vector<std::u16string> lines; // none: the first word is split
        bool shrunk;
    };
    const std::u16string photos = u"MY PHOTOS", word = u"UNBREAKABLEWORD";
    const Case cases[] = {
        {"CHOOSE FROM\nMY PHOTOS",
         photos,
         1.01,
         0.5,
         LineBreakMode::TruncatingMiddle,
         {u"CHOOSE ", u"FROM", u"MY PHOTOS"},
         false},
        {"CHOOSE FROM\nMY PHOTOS",
         photos,
         1.01,
         0.5,
         LineBreakMode::WordWrapping,
         {u"CHOOSE ", u"FROM", u"MY PHOTOS"},
         false},
        {"UNBREAKABLEWORD here",
         word,
         0.8,
         0.5,
         LineBreakMode::WordWrapping,
         {u"UNBREAKABLEWORD ", u"here"},
         true},
        {"UNBREAKABLEWORD here",
         word,
         0.8,
         0.5,
         LineBreakMode::TruncatingTail,
         {u"UNBREAKABLEWORD ", u"here"},
         true},
        // Never shrinking, or not allowed to shrink enough: the word is split as a last resort.
        {"UNBREAKABLEWORD here", word, 0.8, 0, LineBreakMode::WordWrapping, {}, false},
        {"UNBREAKABLEWORD here", word, 0.5, 0.9, LineBreakMode::WordWrapping, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.factor));
        auto label = std::make_shared<ui::Label>();
        label->setText(c.text);
        label->setNumberOfLines(3);
        label->setLineBreakMode(c.mode);
        label->setFrame({0, 0, widthOf(*label, c.measure) * c.factor, 200});
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(c.minimum);
        EXPECT_EQ(label->currentScaleFactor() < 1, c.shrunk);
        const auto lines = label->visibleLines();
        if (!c.lines.empty()) {
            EXPECT_EQ(lines, c.lines);
        } else {
            ASSERT_FALSE(lines.empty());
            EXPECT_LT(lines.front().size(), word.size());
            EXPECT_EQ(word.rfind(lines.front(), 0), 0u) << "the first line is the start of the word";
        }
    }
}

TEST(LabelTest, SizeThatFitsAndIntrinsicSize) {
    auto label = std::make_shared<ui::Label>();
    EXPECT_EQ(label->intrinsicContentSize(), (gfx::Size{0, 0}));
    label->setText("Hello world");
    const auto metrics = txt::measureLine(*label->font(), u"Hello world");
    EXPECT_EQ(label->intrinsicContentSize(),
              (gfx::Size{std::ceil(metrics.width), std::ceil(metrics.height())}));
    // Limited width: one line keeps within the limit; more lines wrap and grow.
    EXPECT_LE(label->sizeThatFits({50, 0}).width, 50);
    EXPECT_EQ(label->sizeThatFits({50, 0}).height, std::ceil(metrics.height()));
    label->setNumberOfLines(0);
    const double wrapWidth = std::max(widthOf(*label, u"Hello"), widthOf(*label, u"world")) + 1;
    gfx::Size wrapped = label->sizeThatFits({wrapWidth, 0});
    EXPECT_EQ(wrapped.height, std::ceil(2 * metrics.height()));
    EXPECT_LE(wrapped.width, std::ceil(wrapWidth));
    label->setPreferredMaxLayoutWidth(wrapWidth);
    EXPECT_EQ(label->intrinsicContentSize(), wrapped);
    label->setFrame({10, 20, wrapWidth, 5});
    label->sizeToFit();
    EXPECT_EQ(label->frame(), (Rect{{10, 20}, wrapped}));
}

// The lowest and highest rows with ink, and the middle of them.
struct InkRows {
    int top = -1, bottom = -1;
};
InkRows inkRows(const gfx::Image& image) {
    InkRows rows;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            if (uitest::pixelAt(image, x, y).a > 128) {
                if (rows.top < 0) rows.top = y;
                rows.bottom = y;
                break;
            }
        }
    }
    return rows;
}

TEST(LabelTest, ShrunkTextKeepsTheBaselineOrTheCentre) {
    auto make = [](double width, ui::BaselineAdjustment adjustment) {
        auto label = std::make_shared<ui::Label>(Rect{0, 0, width, 60});
        label->setText("HHHHHH");
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.3);
        label->setBaselineAdjustment(adjustment);
        return label;
    };
    auto full = make(400, ui::BaselineAdjustment::AlignBaselines);
    const double width = widthOf(*full, u"HHHHHH");
    auto fullImage = uitest::renderPlaced(*full->layer(), {400, 60});
    auto baselines = make(width * 0.5, ui::BaselineAdjustment::AlignBaselines);
    auto centres = make(width * 0.5, ui::BaselineAdjustment::AlignCenters);
    auto none = make(width * 0.5, ui::BaselineAdjustment::None);
    ASSERT_LT(baselines->currentScaleFactor(), 0.55);
    InkRows a = inkRows(*fullImage);
    InkRows b = inkRows(*uitest::renderPlaced(*baselines->layer(), {width, 60}));
    InkRows c = inkRows(*uitest::renderPlaced(*centres->layer(), {width, 60}));
    InkRows d = inkRows(*uitest::renderPlaced(*none->layer(), {width, 60}));
    EXPECT_LT(b.bottom - b.top, (a.bottom - a.top) * 0.6); // shrunk
    EXPECT_NEAR(b.bottom, a.bottom, 1);                    // on the full-size baseline
    EXPECT_NEAR(d.top, a.top, 1.5);                        // from the full-size top
    EXPECT_GT(c.top, d.top);                               // centred: in between
    EXPECT_LT(c.bottom, b.bottom);
}

TEST(LabelTest, ShrunkTextOfMoreLinesStaysCentred) {
    // A 50-point name in a 30-point-high label of any number of lines shrinks to the height and is
    // centred in it whatever the baseline adjustment says: it holds for a single line only.
    auto make = [](ui::BaselineAdjustment adjustment) {
        auto label = std::make_shared<ui::Label>(Rect{0, 0, 300, 30});
        label->setText("HHHH");
        label->setFont(txt::FontRegistry::shared().systemFont(50));
        label->setNumberOfLines(0);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.1);
        label->setBaselineAdjustment(adjustment);
        return label;
    };
    auto baselines = make(ui::BaselineAdjustment::AlignBaselines);
    ASSERT_LT(baselines->currentScaleFactor(), 0.7);
    InkRows a = inkRows(*uitest::renderPlaced(*baselines->layer(), {300, 30}));
    InkRows b =
        inkRows(*uitest::renderPlaced(*make(ui::BaselineAdjustment::AlignCenters)->layer(), {300, 30}));
    EXPECT_EQ(a.top, b.top);
    EXPECT_EQ(a.bottom, b.bottom);
    EXPECT_LT(a.bottom, 29); // the baseline inside the label, not below it
}

} // namespace
