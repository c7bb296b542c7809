/*
 * Maps each panel option to its image-view setter and scales the panel value. With the slider at
 * 0.5, brightness gets 0.25, contrast and saturation 1.5, vignette 2 and blur 25. At -0.5, blur is
 * also 25 because of the absolute value. Any other option sets nothing and returns false.
 */
#include "editor/SCBBackgroundAdjustments.h"

#include "Views/ImageEditorView/SCBImageEditorImageView.h"

#include <cmath>

namespace background_adjustments {

bool apply(SCBImageEditorImageView& imageView, std::int32_t option, double value) {
    switch (option) {
    case Brightness:
        imageView.setBrightness(value * 0.5);
        return true;
    case Exposure:
        imageView.setExposure(value);
        return true;
    case Contrast:
        imageView.setContrast(value + 1);
        return true;
    case Vibrancy:
        imageView.setVibrancy(value);
        return true;
    case Saturation:
        imageView.setSaturation(value + 1);
        return true;
    case Vignette:
        imageView.setVignette(value * 4);
        return true;
    case Blur:
        imageView.setBlur(std::abs(value * 50));
        return true;
    default:
        return false;
    }
}

} // namespace background_adjustments
