// A sheet of every control in its states, rendered offscreen. With SCRIBLO_SCREENSHOTS set to a
// folder, the sheet is written there as controls-sheet.png for a look by eye.

#include "PixelHelpers.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/Gradient.h"
#include "platform/gfx/ImageOps.h"
#include "platform/text/FontRegistry.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/BlurEffectView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Look.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Switch.h"
#include "tests/support/ScreenSupport.h"

#include <gtest/gtest.h>

namespace {

using gfx::Rect;
using ui::ControlState;

// Sheet width in points; every row and the final render use it.
constexpr double kWidth = 820;
// Pixel scale for the HUD snapshots and the final render; each snapshot is tagged with the same
// scale so it lays out at its point size.
constexpr double kScale = 2;

// A small picture: a diagonal gradient with a dark disc, for content modes and blurs.
gfx::ImagePtr picture(gfx::Size size) {
    // Drawn at scale 1, so a size of 60 by 60 gives 60 by 60 pixels; the gradient runs corner to
    // corner through three evenly spaced colours.
    auto context = gfx::Context::create(size, 1).value();
    context->drawLinearGradient(gfx::Gradient::evenlySpaced({{1, 0.6, 0.1}, {0.2, 0.5, 1}, {0.6, 0.1, 0.7}}),
                                {0, 0}, {size.width, size.height});
    context->setFillColor({0.1, 0.1, 0.2});
    // The ellipse spans 30 to 70 percent of the width and 25 to 75 percent of the height: for 60
    // by 60 that is the rect 18, 15, 24, 30.
    context->fillEllipse({size.width * 0.3, size.height * 0.25, size.width * 0.4, size.height * 0.5});
    return context->target();
}

// A template icon: a white star-like cross on transparency.
gfx::ImagePtr icon() {
    // A 20-point square at scale 2 with a 4-wide vertical bar at x 8..12, a 4-tall horizontal bar
    // at y 8..12 and a 10-point disc at the centre, all filled in black.
    auto context = gfx::Context::create({20, 20}, 2).value();
    context->setFillColor(gfx::Color::black());
    context->fillRect({8, 1, 4, 18});
    context->fillRect({1, 8, 18, 4});
    context->fillEllipse({5, 5, 10, 10});
    return context->target();
}

// Lays views out top to bottom on one root: y is the top of the next row, moved on by section and
// by the test after each row, while caption and add leave it alone.
class Sheet {
public:
    // Starts 1400 tall; the test sets the frame to the final y before rendering.
    ui::ViewPtr root = ui::View::create({0, 0, kWidth, 1400});
    double y = 10;

    // A bold 15-point heading across the sheet; y grows by 26, the 22-point label plus a 4-point
    // gap.
    void section(const std::string& title) {
        auto label = std::make_shared<ui::Label>(Rect{10, y, kWidth - 20, 22});
        label->setText(title);
        label->setFont(txt::FontRegistry::shared().boldSystemFont(15));
        root->addSubview(label);
        y += 26;
    }
    // A caption under a control at x.
    void caption(double x, double top, const std::string& text, double width = 120) {
        auto label = std::make_shared<ui::Label>(Rect{x, top, width, 14});
        label->setText(text);
        label->setFont(txt::FontRegistry::shared().systemFont(10));
        label->setTextColor(ui::look::kSystemGray);
        root->addSubview(label);
    }
    // Returns the same pointer with its own type, so a Button or Slider can be set up right after
    // it is added.
    template <typename V> std::shared_ptr<V> add(std::shared_ptr<V> view) {
        root->addSubview(view);
        return view;
    }
};

// Touches down at the view's centre, converted to root coordinates, and never lifts, so the
// control stays pressed when the sheet is drawn; each held touch needs its own finger number.
void press(const std::shared_ptr<ui::TouchRouter>& router, int finger, const ui::View& view) {
    router->touchDown(finger, view.convertPointTo(view.bounds().center(), nullptr));
}

TEST(ControlSheet, EveryControlInEveryState) {
    // The clock is moved by hand below: a quarter second to fix the spinners at one step, and the
    // fade and dismissal time of each HUD card.
    core::ManualClockScope clock;
    Sheet sheet;
    sheet.root->setBackgroundColor(gfx::Color::white(0.96));
    auto router = ui::TouchRouter::create(sheet.root);
    // Incremented on every press, so each held touch has its own id; all stay down until they are
    // cancelled at the end.
    int finger = 1;
    // One column per state in this order, with the name used as the caption.
    const std::pair<const char*, ControlState> states[] = {{"normal", ControlState::Normal},
                                                           {"highlighted", ControlState::Highlighted},
                                                           {"selected", ControlState::Selected},
                                                           {"disabled", ControlState::Disabled}};
    // Selected and disabled are set directly; highlighted comes only from a held touch, so it is
    // made by pressing; normal changes nothing.
    auto applyState = [&](ui::Control& control, ControlState state) {
        if (state == ControlState::Selected) control.setSelected(true);
        if (state == ControlState::Disabled) control.setEnabled(false);
        if (state == ControlState::Highlighted) press(router, finger++, control);
    };

    // Buttons: custom with a background, system, system with a template image, custom with an image.
    sheet.section("Buttons (normal, highlighted, selected, disabled)");
    // Four rows of four buttons: kinds 0 and 3 are custom, 1 and 2 system; column i shows
    // states[i].
    for (int kind = 0; kind < 4; ++kind) {
        for (int i = 0; i < 4; ++i) {
            // The division by 1.0 makes the offset a double: columns start at 10, 210, 410 and
            // 610, each 180 wide.
            double x = 10 + i * 200 / 1.0;
            auto button = sheet.add(
                ui::Button::create(kind == 0 || kind == 3 ? ui::ButtonType::Custom : ui::ButtonType::System,
                                   {x, sheet.y, 180, 36}));
            if (kind == 0) {
                button->setTitle("OK, SHARE!");
                // Only the selected column shows DONE with the gold title; the highlighted column
                // gets the gray-white title.
                button->setTitle("DONE", ControlState::Selected);
                button->setBackgroundColor({0.13, 0.13, 0.16});
                button->setTitleColor(gfx::Color{1, 0.8, 0.2}, ControlState::Selected);
                button->setTitleColor(gfx::Color::white(0.6), ControlState::Highlighted);
                button->layer()->setCornerRadius(8);
            } else if (kind == 1) {
                button->setTitle("Cancel");
            } else if (kind == 2) {
                button->setTitle("Add text");
                button->setImage(icon());
                button->setTitleEdgeInsets({0, 6, 0, 0});
            } else {
                button->setImage(picture({36, 36}));
                button->setTitle("Photo");
                button->setTitleColor(gfx::Color::black());
                button->setImageEdgeInsets({0, 0, 0, 8});
                button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
                button->layer()->setBorderWidth(1);
                button->layer()->setBorderColor(gfx::Color::white(0.8));
            }
            applyState(*button, states[i].second);
            // Captions go under the first row only, 2 points below its 36-point buttons.
            if (kind == 0) sheet.caption(x, sheet.y + 38, states[i].first);
        }
        // The first row also holds captions, 36 + 2 + 14 + 4 = 56; the other rows need 36 plus a
        // 6-point gap.
        sheet.y += kind == 0 ? 56 : 42;
    }

    // Labels: the truncating modes, wrapping, shrinking and an attributed text.
    sheet.section("Labels");
    const std::string text = "The quick brown fox jumps over the lazy dog";
    const std::pair<const char*, txt::LineBreakMode> modes[] = {
        {"tail", txt::LineBreakMode::TruncatingTail},
        {"head", txt::LineBreakMode::TruncatingHead},
        {"middle", txt::LineBreakMode::TruncatingMiddle},
        {"clip", txt::LineBreakMode::Clipping}};
    // One column per line break mode at 10, 210, 410 and 610, the mode's name 2 points below each
    // 22-tall label.
    for (int i = 0; i < 4; ++i) {
        auto label = sheet.add(std::make_shared<ui::Label>(Rect{10 + i * 200.0, sheet.y, 180, 22}));
        label->setText(text);
        label->setLineBreakMode(modes[i].second);
        label->setBackgroundColor(gfx::Color::white());
        sheet.caption(10 + i * 200.0, sheet.y + 24, modes[i].first);
    }
    // 22 for the labels, 2 of gap, 14 of caption and 6 more.
    sheet.y += 44;
    {
        auto twoLines = sheet.add(std::make_shared<ui::Label>(Rect{10, sheet.y, 180, 44}));
        twoLines->setText(text + ", again and again");
        // Two 22-point lines in a 44-tall frame; the added words give more text than two lines
        // hold, which the caption marks as cut at the tail.
        twoLines->setNumberOfLines(2);
        twoLines->setBackgroundColor(gfx::Color::white());
        auto centred = sheet.add(std::make_shared<ui::Label>(Rect{210, sheet.y, 180, 66}));
        centred->setText("Centred\nover three\nlines");
        // Set to 0 with three newline-separated lines in a 66-tall frame, room for three lines of
        // 22.
        centred->setNumberOfLines(0);
        centred->setTextAlignment(txt::TextAlignment::Center);
        centred->setBackgroundColor(gfx::Color::white());
        auto shrunk = sheet.add(std::make_shared<ui::Label>(Rect{410, sheet.y, 180, 22}));
        shrunk->setText(text);
        // Shrinks the font to fit the 180-point width, but not below half its size.
        shrunk->setAdjustsFontSizeToFitWidth(true);
        shrunk->setMinimumScaleFactor(0.5);
        shrunk->setBackgroundColor(gfx::Color::white());
        auto attributed = sheet.add(std::make_shared<ui::Label>(Rect{610, sheet.y, 200, 22}));
        txt::TextAttributes bold, plain;
        bold.font = txt::FontRegistry::shared().boldSystemFont(17);
        bold.foregroundColor = ui::look::kSystemRed;
        plain.font = txt::FontRegistry::shared().systemFont(17);
        // Two runs in one string: the bold red attributes for the first words, plain 17-point
        // system for the rest.
        txt::AttributedString string(u"Bold red ", bold);
        string.append(u"and plain", plain);
        attributed->setAttributedText(string);
        attributed->setBackgroundColor(gfx::Color::white());
        auto disabled = sheet.add(std::make_shared<ui::Label>(Rect{610, sheet.y + 30, 200, 22}));
        disabled->setText("A disabled label");
        // No background is set, so it is drawn over the sheet's gray.
        disabled->setEnabled(false);
        // Placed 2 points under the 44-tall two-line label.
        sheet.caption(10, sheet.y + 46, "2 lines, tail");
        sheet.caption(410, sheet.y + 24, "shrunk to fit (min 0.5)");
        // The 66-point centred label is the tallest in the row; 76 leaves a 10-point gap.
        sheet.y += 76;
    }

    // Image views: content modes and a template image in a tint.
    sheet.section("Image views (fill, aspect fit, aspect fill, centre, top-left, template tinted)");
    {
        // One 60 by 60 image in every 120 by 80 frame, so the modes differ: scaling 60 to the
        // 80-point height fits it, scaling to the 120-point width fills and crops it, and centre
        // keeps it at 60 by 60.
        auto image = picture({60, 60});
        const std::pair<const char*, ui::ContentMode> contentModes[] = {
            {"scale to fill", ui::ContentMode::ScaleToFill},
            {"aspect fit", ui::ContentMode::ScaleAspectFit},
            {"aspect fill", ui::ContentMode::ScaleAspectFill},
            {"centre", ui::ContentMode::Center},
            {"top left", ui::ContentMode::TopLeft}};
        for (int i = 0; i < 5; ++i) {
            // Columns 135 apart from x 10, so the fifth spans 550..670 and leaves room for the two
            // icons at 690 and 750.
            auto view = sheet.add(std::make_shared<ui::ImageView>(Rect{10 + i * 135.0, sheet.y, 120, 80}));
            view->setImage(image);
            view->setContentMode(contentModes[i].second);
            // Clipping keeps the filled and cropped images inside their own frames.
            view->setClipsToBounds(true);
            view->setBackgroundColor(gfx::Color::white(0.85));
            sheet.caption(10 + i * 135.0, sheet.y + 82, contentModes[i].first);
        }
        // The icon is turned into a template image; this view keeps the inherited tint, while the
        // next one sets red.
        auto tinted = sheet.add(std::make_shared<ui::ImageView>(Rect{690, sheet.y + 20, 40, 40}));
        tinted->setImage(icon()->withRenderingMode(gfx::ImageRenderingMode::AlwaysTemplate));
        tinted->setContentMode(ui::ContentMode::ScaleAspectFit);
        auto red = sheet.add(std::make_shared<ui::ImageView>(Rect{750, sheet.y + 20, 40, 40}));
        red->setImage(icon()->withRenderingMode(gfx::ImageRenderingMode::AlwaysTemplate));
        red->setTintColor(ui::look::kSystemRed);
        // 80 for the views, 2 of gap, 14 for captions and 8 more.
        sheet.y += 104;
    }

    // Sliders.
    sheet.section("Sliders (0, 0.5, 1, pressed, disabled, custom tints and thumb)");
    {
        // 0, 0.5 and 1 in the first three columns.
        const float values[] = {0, 0.5f, 1};
        for (int i = 0; i < 3; ++i) {
            auto slider = sheet.add(std::make_shared<ui::Slider>(Rect{10 + i * 200.0, sheet.y, 180, 31}));
            slider->setValue(values[i]);
        }
        auto pressed = sheet.add(std::make_shared<ui::Slider>(Rect{610, sheet.y, 180, 31}));
        pressed->setValue(0.3f);
        // Lays the slider out first so its last subview has a frame; that subview's centre,
        // converted to root coordinates, is where the held touch goes down.
        sheet.root->layoutIfNeeded();
        router->touchDown(finger++,
                          pressed->convertPointTo(pressed->subviews().back()->frame().center(), nullptr));
        // The second slider row starts 40 below the first.
        sheet.y += 40;
        auto disabled = sheet.add(std::make_shared<ui::Slider>(Rect{10, sheet.y, 180, 31}));
        disabled->setValue(0.6f);
        disabled->setEnabled(false);
        auto tinted = sheet.add(std::make_shared<ui::Slider>(Rect{210, sheet.y, 180, 31}));
        tinted->setValue(0.7f);
        tinted->setMinimumTrackTintColor(gfx::Color{1, 0.3, 0.5});
        tinted->setMaximumTrackTintColor(gfx::Color{0.3, 0.3, 0.35});
        auto knob = sheet.add(std::make_shared<ui::Slider>(Rect{410, sheet.y, 180, 31}));
        // A 22 by 22 yellow disc at scale 2, inset 1 point, used as the thumb.
        auto knobImage = gfx::Context::create({22, 22}, 2).value();
        knobImage->setFillColor({1, 0.8, 0.2});
        knobImage->fillEllipse({1, 1, 20, 20});
        knob->setThumbImage(knobImage->target());
        knob->setValue(0.25f);
        sheet.y += 44;
    }

    // Switches.
    sheet.section("Switches (off, on, pressed, disabled off and on, custom tints)");
    {
        // Seven switches 80 points apart, made with a zero size: 0 off, 1 on, 2 off and pressed
        // with a tint, 3 on and pressed, 4 and 5 disabled off and on, 6 on with custom tints.
        std::vector<std::shared_ptr<ui::Switch>> switches;
        for (int i = 0; i < 7; ++i)
            switches.push_back(sheet.add(std::make_shared<ui::Switch>(Rect{10 + i * 80.0, sheet.y, 0, 0})));
        switches[1]->setOn(true);
        switches[3]->setOn(true);
        switches[4]->setEnabled(false);
        switches[5]->setOn(true);
        switches[5]->setEnabled(false);
        switches[6]->setOn(true);
        switches[6]->setOnTintColor(gfx::Color{1, 0.5, 0});
        switches[6]->setThumbTintColor(gfx::Color::white(0.95));
        switches[2]->setTintColor(gfx::Color{0.6, 0.6, 0.9});
        // Pressed after every setter, so each held touch lands on a switch in its final state.
        press(router, finger++, *switches[2]);
        press(router, finger++, *switches[3]);
        sheet.y += 44;
    }

    // Segmented controls.
    sheet.section("Segmented controls (none, first, second while pressing the first, disabled, tinted)");
    {
        const std::vector<std::string> items = {"Privacy Policy", "Terms of Use"};
        for (int i = 0; i < 2; ++i) {
            auto control = sheet.add(
                std::make_shared<ui::SegmentedControl>(items, Rect{10 + i * 270.0, sheet.y, 250, 28}));
            // i - 1 gives -1 (nothing selected) in the first control and 0 (the first segment) in
            // the second.
            control->setSelectedSegmentIndex(i - 1);
        }
        auto pressed = sheet.add(std::make_shared<ui::SegmentedControl>(items, Rect{550, sheet.y, 250, 28}));
        pressed->setSelectedSegmentIndex(1);
        // The second segment is selected while a held touch sits 60 points into the 250-wide
        // control at mid-height, on its left side.
        router->touchDown(finger++, pressed->convertPointTo({60, 14}, nullptr));
        sheet.y += 36;
        auto disabled = sheet.add(std::make_shared<ui::SegmentedControl>(items, Rect{10, sheet.y, 250, 28}));
        disabled->setSelectedSegmentIndex(0);
        disabled->setEnabled(false);
        auto tinted = sheet.add(std::make_shared<ui::SegmentedControl>(
            std::vector<std::string>{"One", "Two", "Three"}, Rect{280, sheet.y, 250, 28}));
        tinted->setTintColor(gfx::Color{0.55, 0.2, 0.75});
        // Sets only the first of the two attribute values and leaves the other empty.
        tinted->setTitleTextAttributes(txt::FontRegistry::shared().systemFont(14), std::nullopt);
        tinted->setSelectedSegmentIndex(2);
        sheet.y += 44;
    }

    // Activity indicators (frozen at a step), on light and dark grounds.
    sheet.section("Activity indicators (gray, white, white large)");
    {
        // A dark ground from x 100 to 300 behind the white spinners at 140 and 240; the gray one
        // at 40 sits on the light sheet.
        auto dark = sheet.add(ui::View::create({100, sheet.y, 200, 44}));
        dark->setBackgroundColor({0.2, 0.2, 0.25});
        const ui::ActivityIndicatorViewStyle styles[] = {ui::ActivityIndicatorViewStyle::Gray,
                                                         ui::ActivityIndicatorViewStyle::White,
                                                         ui::ActivityIndicatorViewStyle::WhiteLarge};
        for (int i = 0; i < 3; ++i) {
            auto spinner = sheet.add(std::make_shared<ui::ActivityIndicatorView>(styles[i]));
            // Made from a style alone and placed by its centre, at 40 + 100i and 22 below the row
            // top.
            spinner->setCenter({40 + i * 100.0, sheet.y + 22});
            spinner->startAnimating();
        }
        // Moves the hand-run clock a quarter second so the running spinners are drawn at one fixed
        // step.
        clock.advance(0.25);
        sheet.y += 56;
    }

    // Blur views over a picture.
    sheet.section("Blur effect views (extra light, light, dark) over a picture");
    {
        // An 800 by 120 backdrop from a 400 by 60 picture, under three 220 by 90 blurs at x 40,
        // 300 and 560, 15 points in from its top.
        auto backdrop = sheet.add(std::make_shared<ui::ImageView>(Rect{10, sheet.y, 800, 120}));
        backdrop->setImage(picture({400, 60}));
        const ui::BlurEffectStyle styles[] = {ui::BlurEffectStyle::ExtraLight, ui::BlurEffectStyle::Light,
                                              ui::BlurEffectStyle::Dark};
        for (int i = 0; i < 3; ++i) {
            auto blur = sheet.add(
                std::make_shared<ui::BlurEffectView>(styles[i], Rect{40 + i * 260.0, sheet.y + 15, 220, 90}));
            blur->layer()->setCornerRadius(12);
            auto label = std::make_shared<ui::Label>(Rect{0, 0, 220, 90});
            label->setText(i == 0 ? "extra light" : i == 1 ? "light" : "dark");
            label->setTextAlignment(txt::TextAlignment::Center);
            label->setTextColor(i == 2 ? gfx::Color::white() : gfx::Color::black());
            // The label goes in the blur's content view at the blur's full size, centred, and
            // white only on the dark style.
            blur->contentView()->addSubview(label);
        }
        sheet.y += 136;
    }

    // The HUD in its states, each shown over a picture and snapshot.
    sheet.section("Progress HUD (spinner, with status, success, error; dark: status, success)");
    {
        // HUD settings are global; only the container and style are reset afterwards, and success
        // and error both show the icon.
        ui::ProgressHUD::setFont(txt::FontRegistry::shared().systemFont(20));
        ui::ProgressHUD::setCornerRadius(8);
        ui::ProgressHUD::setRingThickness(4);
        ui::ProgressHUD::setDefaultMaskType(ui::ProgressHUDMaskType::Gradient);
        ui::ProgressHUD::setSuccessImage(icon());
        ui::ProgressHUD::setErrorImage(icon());
        // Six cards, three per row: 0 spinner, 1 status, 2 success and 3 error in the light style,
        // then 4 status and 5 success in the dark style.
        for (int i = 0; i < 6; ++i) {
            const gfx::Size card{260, 200};
            auto container = std::make_shared<ui::ImageView>(Rect{{0, 0}, card});
            container->setImage(picture(card));
            container->setUserInteractionEnabled(true);
            // Each HUD is shown in this off-sheet container and then copied into the sheet as a
            // picture.
            ui::ProgressHUD::setContainerView(container);
            ui::ProgressHUD::setDefaultStyle(i >= 4 ? ui::ProgressHUDStyle::Dark
                                                    : ui::ProgressHUDStyle::Light);
            if (i == 0) ui::ProgressHUD::show();
            if (i == 1) ui::ProgressHUD::showWithStatus("TAP TO CANCEL");
            if (i == 2 || i == 5) ui::ProgressHUD::showSuccessWithStatus("Saved");
            if (i == 3) ui::ProgressHUD::showErrorWithStatus("Internet Connection Required");
            if (i == 4) ui::ProgressHUD::showWithStatus("42% Downloading...\n\nTAP TO CANCEL");
            // Advances past the fade so the snapshot shows the HUD fully faded in.
            clock.advance(ui::ProgressHUD::kFadeDuration);
            // The snapshot is 520 by 400 pixels at scale 2; withScale gives it the 260 by 200
            // point size of its slot.
            auto shot = ui::Renderer::snapshot(*container->layer(), kScale);
            ASSERT_TRUE(shot.ok());
            // Card i goes to column i % 3 and row i / 3, with 10 between cards: card 4 lands at x
            // 280, 210 below the row top.
            double x = 10 + (i % 3) * (card.width + 10), top = sheet.y + (i / 3) * (card.height + 10);
            auto view = sheet.add(std::make_shared<ui::ImageView>(Rect{{x, top}, card}));
            view->setImage((*shot)->withScale(kScale));
            // Dismissed and given a second, so no HUD is left over when the next container is set.
            ui::ProgressHUD::dismiss();
            clock.advance(1);
        }
        // Clears the container and restores the light style so these settings don't reach later
        // HUDs.
        ui::ProgressHUD::setContainerView({});
        ui::ProgressHUD::setDefaultStyle(ui::ProgressHUDStyle::Light);
        // Two rows of 200, the 10-point gap between them and 10 more below.
        sheet.y += 420;
    }

    // Cuts the root to the height used, so the render is exactly kWidth by y.
    sheet.root->setFrame({0, 0, kWidth, sheet.y});
    // Lays out before rendering, so views whose subviews are placed by layout are drawn in place.
    sheet.root->layoutIfNeeded();
    auto image = uitest::renderPlaced(*sheet.root->layer(), {kWidth, sheet.y}, kScale);
    ASSERT_TRUE(image);
    testing_support::saveScreenshot(*image, "controls-sheet");
    // Lifts every held press and stops pending timers, such as the running spinners', before the
    // test ends.
    router->cancelAllTouches();
    core::RunLoop::main().cancelAllTimers();
}

} // namespace
