#pragma once
// The controls the slider panels (shadow, gradient, eraser, 3-D) share: a light-grey caption, a
// slider with its range and start value, and the square dark action button with a small title of
// up to three lines. Texts are keys of the localisation table.

#include "platform/text/AttributedString.h"

#include <memory>

class SCBButton;
class SCBLabel;

namespace ui {
class Slider;
}

std::shared_ptr<SCBLabel> makePanelCaption(const char* text, txt::TextAlignment alignment);
std::shared_ptr<ui::Slider> makePanelSlider(float minimum, float maximum, float value);
// Dark slate, corner radius 5, the application font at 13 in up to three centred lines, 5 points of
// title inset at the sides.
std::shared_ptr<SCBButton> makePanelActionButton(const char* title);
