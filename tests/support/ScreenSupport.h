#pragma once
// Helpers for the tests of drawn screens (platform/ui and everything above it).

#include "platform/gfx/Image.h"

#include <string>
#include <vector>

namespace ui {
class AlertController;
class Window;
} // namespace ui

namespace testing_support {

// Whether SCRIBLO_SCREENSHOTS names a folder to write screenshots to (to look at by eye).
bool screenshotsWanted();

// Writes the image as <SCRIBLO_SCREENSHOTS>/<name>.png, replacing the file whole; does nothing when
// the variable is unset. A failure to encode or write fails the running test.
void saveScreenshot(const gfx::Image& image, const std::string& name);

// As above, for the window as laid out now, drawn at the scale; nothing is laid out or drawn when
// the variable is unset.
void saveScreenshot(ui::Window& window, const std::string& name, double scale = 2);

// The pixels of `b` whose colour lies outside the range of `a`'s 3 x 3 neighbourhood around them
// (per channel, give or take `tolerance` of 255 and `contrastShare` of the range itself), counted
// both ways; -1 when the sizes differ. An edge drawn a fraction of a pixel elsewhere stays within
// the range; a changed colour, shadow or fill does not. Lines of a pixel or two drawn a fraction
// of a pixel elsewhere can go past the extremes of their neighbourhood by a part of its contrast
// (a line across two pixels, half covering each, becomes one pixel covered more): a share of the
// range allows that where there is contrast, and nothing more in a plain area.
int pixelsOutsideNeighbourhood(const gfx::Image& a, const gfx::Image& b, int tolerance,
                               double contrastShare = 0);

// The titles of the alert's actions in their order; none without an alert.
std::vector<std::string> alertActionTitles(const ui::AlertController* alert);

} // namespace testing_support
