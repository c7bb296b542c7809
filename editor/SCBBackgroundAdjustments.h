#pragma once
// The seven background adjustments as the adjustments panel gives them (one slider from -0.5 to
// 0.5, 0 in the middle) and as the canvas's image view takes them. Restoring a saved project and
// moving the slider set them the same way.

#include <cstdint>

class SCBImageEditorImageView;

namespace background_adjustments {

// The panel's options, in its tab order.
enum Option : std::int32_t { Brightness, Exposure, Contrast, Vibrancy, Saturation, Vignette, Blur };

// The image view's value for the panel value `value` of `option`: brightness x 0.5, exposure as it
// is, contrast + 1, vibrancy as it is, saturation + 1, vignette x 4, blur |value x 50| (the same
// blur either side of the middle). Sets it; false, with nothing set, for an option outside 0 to 6.
bool apply(SCBImageEditorImageView& imageView, std::int32_t option, double value);

} // namespace background_adjustments
