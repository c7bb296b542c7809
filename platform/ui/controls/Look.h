#pragma once
// The look of the controls: the phone platform's default colours, font sizes and proportions, in
// one place so every control and screen draws with the same values.

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"

namespace ui::look {

// Colours.
inline constexpr gfx::Color kSystemBlue = gfx::Color::fromBytes(0, 122, 255);  // the default tint
inline constexpr gfx::Color kSystemGreen = gfx::Color::fromBytes(52, 199, 89); // a switch that is on
inline constexpr gfx::Color kSystemRed = gfx::Color::fromBytes(255, 59, 48);
inline constexpr gfx::Color kSystemGray = gfx::Color::fromBytes(142, 142, 147);
inline constexpr gfx::Color kLabelColor = gfx::Color::black();
// A control's content while it is disabled, over the normal colour.
inline constexpr double kDisabledAlpha = 0.35;
// A system button's title while it is pressed.
inline constexpr double kHighlightedAlpha = 0.2;
// What an image that adjusts when highlighted is darkened by.
inline constexpr gfx::Color kHighlightedImageShade{0, 0, 0, 0.3};
inline constexpr gfx::Color kSliderMaximumTrack = gfx::Color::fromBytes(182, 182, 182);
inline constexpr gfx::Color kSwitchOffTrack = gfx::Color::fromBytes(229, 229, 234);
inline constexpr gfx::Color kThumbBorder{0, 0, 0, 0.04};
inline constexpr gfx::Color kActivityGray = gfx::Color::fromBytes(153, 153, 153);

// Fonts (system font sizes in points).
inline constexpr double kLabelFontSize = 17;
inline constexpr double kButtonFontSize = 15;
inline constexpr double kSegmentFontSize = 13;
inline constexpr double kHUDFontSize = 15;

// Touch tracking: a finger that has left a control's bounds by more than this still counts as
// inside (the highlight stays and lifting it is a touch-up-inside).
inline constexpr double kTrackingMargin = 70;

// Buttons: the space above and below a title in the intrinsic size.
inline constexpr double kButtonTitlePadding = 6;

// Slider.
inline constexpr double kSliderTrackHeight = 2;
inline constexpr double kSliderThumbDiameter = 28;
inline constexpr double kSliderHeight = 31;
// How far around the thumb a touch still picks it up.
inline constexpr double kSliderThumbTouchMargin = 10;

// Switch: a fixed size; the thumb is inset by kSwitchThumbInset and widens while pressed.
inline constexpr gfx::Size kSwitchSize{51, 31};
inline constexpr double kSwitchThumbInset = 2;
inline constexpr double kSwitchPressedThumbGrowth = 7;
inline constexpr double kSwitchBorderWidth = 1.5;
inline constexpr double kSwitchAnimationDuration = 0.25;

// Segmented control.
inline constexpr double kSegmentedHeight = 28;
inline constexpr double kSegmentedCornerRadius = 4;
inline constexpr double kSegmentedBorderWidth = 1;
inline constexpr double kSegmentMinimumWidth = 44;
inline constexpr double kSegmentTitlePadding = 10;

// Activity indicator: spokes turning once a second.
inline constexpr double kActivitySmallSide = 20;
inline constexpr double kActivityLargeSide = 37;
inline constexpr int kActivitySpokes = 12;
inline constexpr double kActivityPeriod = 1;

// Alerts.
inline constexpr double kAlertWidth = 270;

} // namespace ui::look
