// Renders text fields and text views in their states into one sheet, checks a few pixels, and
// writes the sheet to $SCRIBLO_SCREENSHOTS/text-inputs.png when that folder is given.

#include "../PixelHelpers.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/text/FontRegistry.h"
#include "platform/ui/View.h"
#include "platform/ui/text/TextEditingView.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"
#include "tests/support/ScreenSupport.h"

#include <gtest/gtest.h>

namespace {

using gfx::Rect;
using uitest::Pixel;
using uitest::pixelAt;

constexpr gfx::Size kPanel{375, 300};
constexpr double kScale = 2;

// One panel: a search-like field and a centred text view, as the screens use them.
struct Panel {
    ui::ViewPtr root = ui::View::create({{0, 0}, kPanel});
    std::shared_ptr<ui::TextField> field = ui::TextField::create({20, 20, 335, 43});
    std::shared_ptr<ui::TextView> view = ui::TextView::create({20, 90, 335, 190});

    Panel() {
        root->setBackgroundColor(gfx::Color::white());
        field->setBackgroundColor(gfx::Color::white(0.95));
        field->layer()->setCornerRadius(8);
        field->layer()->setBorderWidth(1);
        field->layer()->setBorderColor(gfx::Color::white(0.8));
        field->setClipsToBounds(true);
        auto icon = ui::View::create({0, 0, 35, 43});
        field->setLeftView(icon);
        field->setLeftViewMode(ui::TextFieldViewMode::Always);
        field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
        field->setPlaceholder("SEARCH STOCK IMAGES");
        view->setBackgroundColor(gfx::Color::fromBytes(40, 40, 48));
        view->setTextColor(gfx::Color::white());
        view->setTextAlignment(txt::TextAlignment::Center);
        view->setFont(txt::FontRegistry::shared().systemFont(24));
        view->setPlaceholder("Type in your text");
        view->setPlaceholderColor(gfx::Color::white(0.7, 0.4));
        root->addSubview(field);
        root->addSubview(view);
        root->layoutIfNeeded();
    }
    ~Panel() { root->endEditing(true); }

    void draw(gfx::Context& context, int column, int row) {
        root->layoutIfNeeded();
        ui::Renderer::drawViewHierarchy(*root, context,
                                        {{column * kPanel.width, row * kPanel.height}, kPanel});
    }
};

TEST(TextInputLook, FieldsAndViewsInEveryState) {
    core::ManualClockScope clock;
    auto sheet = gfx::Context::create({2 * kPanel.width, 2 * kPanel.height}, kScale);
    ASSERT_TRUE(sheet.ok());
    gfx::Context& context = **sheet;

    // Placeholders, nothing being edited.
    Panel empty;
    empty.draw(context, 0, 0);

    // Text in both; the text view edits with the caret at the end.
    Panel caret;
    caret.field->setText("mountains");
    caret.view->setText("Hello world,\nthis is a text view");
    ASSERT_TRUE(caret.view->becomeFirstResponder());
    caret.draw(context, 1, 0);
    const Rect caretRect =
        caret.view->editingView().convertRectTo(caret.view->editingView().caretRect(), nullptr);

    // The field edits with a selection; the text view shows its text without editing.
    Panel selection;
    selection.field->setText("mountain lake at dawn");
    ASSERT_TRUE(selection.field->becomeFirstResponder());
    selection.field->setSelectedRange({9, 4});
    selection.view->setText("A longer text that wraps onto several lines in the view");
    selection.draw(context, 0, 1);
    const auto& fieldText = selection.field->editingView();
    const Rect selected =
        fieldText.convertRectTo(fieldText.textLayout().selectionRects({9, 4}).front(), nullptr);

    // An input method composes in the field.
    Panel composing;
    composing.field->setText("caf");
    ASSERT_TRUE(composing.field->becomeFirstResponder());
    composing.field->textInputClient()->setMarkedText(u"\u00E9s", 1);
    composing.view->setText("\U0001F600 e\u0301 \U0001F1EB\U0001F1F7");
    composing.draw(context, 1, 1);

    const gfx::Image& image = *context.target();
    auto at = [&](double x, double y) { return pixelAt(image, int(x * kScale), int(y * kScale)); };
    // The caret is drawn in the tint.
    const Pixel blue{255, 0, 122, 255};
    EXPECT_TRUE(at(kPanel.width + caretRect.midX(), caretRect.midY()).near(blue, 8))
        << at(kPanel.width + caretRect.midX(), caretRect.midY());
    // The selection is the tint, faint, under the text.
    Pixel highlight = at(selected.minX() + 1, kPanel.height + selected.minY() + 2);
    EXPECT_GT(highlight.b, highlight.r + 20) << highlight;
    // The placeholder of the empty field is a light grey, the empty view's placeholder lighter
    // than the view's background.
    bool greyInk = false;
    for (double x = 60; x < 200 && !greyInk; x += 0.5) {
        Pixel p = at(x, 41.5);
        greyInk = p.r < 230 && p.r > 120 && p.r == p.g;
    }
    EXPECT_TRUE(greyInk);

    testing_support::saveScreenshot(image, "text-inputs");
    core::RunLoop::main().cancelAllTimers();
}

} // namespace
