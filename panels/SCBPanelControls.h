#pragma once
// The controls the slider panels (shadow, gradient, eraser, 3-D) share: a light-grey caption, a
// slider with its range and start value, and the square dark action button with a small title of
// up to three lines. Texts are keys of the localisation table.

#include "platform/text/AttributedString.h"
#include "platform/ui/layout/LayoutConstraint.h"

#include <memory>
#include <vector>

class SCBButton;
class SCBLabel;

namespace ui {
class Slider;
class View;
} // namespace ui

std::shared_ptr<SCBLabel> makePanelCaption(const char* text, txt::TextAlignment alignment);
std::shared_ptr<ui::Slider> makePanelSlider(float minimum, float maximum, float value);
// Dark slate, corner radius 5, the application font at 13 in up to three centred lines, 5 points of
// title inset at the sides.
std::shared_ptr<SCBButton> makePanelActionButton(const char* title);

// The frame the slider panels share: their controls stand in a container 300 points wide, centred
// in the panel, 20 points inside its top and bottom edges, with the square action button pinned to
// the container's top, right and bottom edges. Both views are then placed by constraints only.
std::vector<ui::LayoutConstraintPtr> panelContainerConstraints(ui::View& panel, ui::View& container,
                                                               ui::View& squareButton);
