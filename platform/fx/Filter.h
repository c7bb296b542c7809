#pragma once
// A Filter is one named image operation with named inputs, set one by one and read as a lazy output
// image. Filters work on float premultiplied RGBA with no colour management: they see the stored
// (sRGB-encoded) values as they are and never clamp; clamping happens when a Context writes 8-bit
// pixels. Colour kernels work on colour divided by alpha and multiply it back afterwards.
//
// Each filter gives its input image back unchanged when its inputs are neutral, so a neutral
// chain renders the source bit for bit.
//
//   "CIColorControls"   inputBrightness b (0), inputContrast k (1), inputSaturation s (1):
//                       saturation, then contrast, then brightness: c = grey + s (c - grey) with
//                       grey = 0.2125 R + 0.7154 G + 0.0721 B; c = (c - 0.5) k + 0.5; c = c + b.
//   "CIExposureAdjust"  inputEV (0): colour times 2^EV.
//   "CIVibrance"        inputAmount a (0): a saturation boost weighted toward dull colours:
//                       c = grey + f (c - grey), f = max(0, 1 + a (1 - clamp(max - min, 0, 1))).
//   "CIGaussianBlur"    inputRadius r (10): a Gaussian with sigma = r, at least 0.5 (a smaller
//                       positive r blurs by 0.5), taking the outside of the input's extent as
//                       transparent, cut back to that extent, so edges fade; r <= 0 gives the
//                       input. Within 0.6 percent of the sampled Gaussian's peak at any sigma:
//                       the exact kernel below sigma 3, a recursive filter from there. A sigma
//                       beyond twice the input's larger side is taken as that.
//   "CIVignette"        inputIntensity i (0), inputRadius r (1): colour (not alpha) times
//                       max(0, 1 - i min(1, d^2)), d = distance of the pixel centre from the
//                       extent's centre over r times half the extent's diagonal. An unbounded
//                       input is left as it is.
//   "CIHueAdjust"       inputAngle (0, radians): rotates RGB about the grey axis (Rodrigues).
//   "CIColorPolynomial" input{Red,Green,Blue,Alpha}Coefficients (0,1,0,0):
//                       c = a0 + a1 c + a2 c^2 + a3 c^3 per channel, alpha included.
//   "CIToneCurve"       inputPoint0..4 ((0,0) (0.25,0.25) (0.5,0.5) (0.75,0.75) (1,1)): a natural
//                       cubic spline through the points applied to R, G and B, continued as
//                       straight lines beyond the end points; through the identity points it is
//                       exactly the identity.
//   "CILinearGradient"  inputPoint0 (0,0), inputPoint1 (200,200), inputColor0 (1,1,1,1),
//                       inputColor1 (0,0,0,1): colour lerp(c0, c1, t), t = clamp(((q - p0).(p1 - p0))
//                       / |p1 - p0|^2, 0, 1). Points have their origin at the frame's bottom-left
//                       (y up): the pixel centre (x, y) of a top-down frame of height H is
//                       q = (x + 0.5, H - y - 0.5). The frame is the chain's: the union of the
//                       bounded images the rendered image is made of (the photo), whatever part
//                       of it a Context renders; a chain of unbounded images alone takes the
//                       rendered rectangle as its frame. Unbounded extent.
//   "CIColorMatrix"     input{R,G,B,A}Vector (identity rows), inputBiasVector (0): (r g b a)' =
//                       M (r g b a) + bias. With only an alpha factor f it is the premultiplied
//                       pixel times f.
//   "CIHighlightShadowAdjust" inputHighlightAmount h (1), inputShadowAmount s (0), inputRadius
//                       (ignored): adds 2 s L (1 - L)^2 - (1 - h) L^3 / 2 to each colour, with L
//                       the pixel's luma clamped to [0, 1], so s > 0 lifts shadows and h < 1
//                       pulls highlights down (h = 0 takes white to a half).
//   "CIPhotoEffectNoir", "CIPhotoEffectTransfer", "CIPhotoEffectFade", "CIPhotoEffectChrome",
//   "CIPhotoEffectInstant": fixed looks, each c = gain (grey + sat (c - grey)) + bias:
//                       Noir sat 0, gain 1.3, bias -0.15 (high-contrast grey);
//                       Transfer sat 0.9, gain (1.08, 1, 0.85), bias (0.02, 0.01, 0.04) (warm);
//                       Fade sat 0.7, gain 0.8, bias 0.1 (lifted blacks, softer whites);
//                       Chrome sat 1.2, gain 1.1, bias -0.05 (vivid, more contrast);
//                       Instant sat 0.8, gain (0.9, 0.86, 0.78), bias (0.08, 0.07, 0.1) (washed, warm).
//   "CISourceOverCompositing" inputImage over inputBackgroundImage: s + d (1 - alpha_s).
//   Blends of inputImage (source) onto inputBackgroundImage (backdrop), W3C compositing:
//                       r = s (1 - ab) + d (1 - as) + as ab B(Cb, Cs), alpha = as + ab - as ab:
//                       "CIScreenBlendMode", "CIOverlayBlendMode", "CILightenBlendMode",
//                       "CIMultiplyBlendMode", "CISoftLightBlendMode" (W3C soft light),
//                       "CIDivideBlendMode" (B = Cb / Cs kept in [0, 1]; Cs = 0 gives 1 when Cb > 0,
//                       else 0), "CILuminosityBlendMode" (SetLum(Cb, Lum(Cs))), "CIColorBlendMode"
//                       (SetLum(Cs, Lum(Cb))), Lum weights 0.3, 0.59, 0.11 with W3C ClipColor.
//                       Without either image the output is the empty image.

#include "platform/core/Error.h"
#include "platform/fx/Image.h"
#include "platform/fx/Types.h"
#include "platform/gfx/Color.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace fx {

inline constexpr const char* kCIInputImageKey = "inputImage";
inline constexpr const char* kCIInputBackgroundImageKey = "inputBackgroundImage";
inline constexpr const char* kCIInputBrightnessKey = "inputBrightness";
inline constexpr const char* kCIInputContrastKey = "inputContrast";
inline constexpr const char* kCIInputSaturationKey = "inputSaturation";
inline constexpr const char* kCIInputEVKey = "inputEV";

class Filter {
public:
    using Value = std::variant<double, Vector, Image>;

    // A filter of one of the names above with its default inputs; an unknown name is an error.
    [[nodiscard]] static core::Result<Filter> withName(std::string_view name);
    static const std::vector<std::string>& names();

    const std::string& name() const { return m_name; }
    std::vector<std::string> inputKeys() const;

    // Every input back to its default (images: none).
    void setDefaults();
    // A key the filter does not have, or a value of the wrong kind, is an error and changes nothing.
    [[nodiscard]] core::Result<void> setValue(std::string_view key, Value value);
    // A colour input ("inputColor0"): the colour's straight components as a vector.
    [[nodiscard]] core::Result<void> setValue(std::string_view key, const gfx::Color& color);

    std::optional<double> numberValue(std::string_view key) const;
    std::optional<Vector> vectorValue(std::string_view key) const;
    Image imageValue(std::string_view key) const;

    // The filtered image, evaluated later by a Context. Empty when a required image is missing.
    Image outputImage() const;

private:
    Filter() = default;
    const Value* find(std::string_view key) const;

    std::string m_name;
    std::map<std::string, Value, std::less<>> m_values;
};

} // namespace fx
