/*
 * Describes a fixed set of named filters, holds the values of one filter's inputs, and turns them
 * into a node of the image graph. A table built once lists each filter's name with its inputs and
 * their defaults. withName looks a name up in that table, and setValue only replaces an existing
 * input's value with one of the same kind, so every key the table gives stays present with its
 * default's kind. outputImage reads those values and builds a source, pixel, blend or blur node
 * over the input image, or hands the input back unchanged where the settings leave it as it is.
 * Photo effects and blend modes are looked up in tables of their own.
 */
#include "platform/fx/Filter.h"

#include "platform/fx/Node.h"

#include <algorithm>
#include <cmath>

namespace fx {

using namespace detail;

namespace {

// One input of a filter: its key and the value it takes when the filter is made or reset. That
// value's kind (number, vector or image) is the only kind setValue accepts for the key.
struct Input {
    const char* key;
    Filter::Value initial;
};

// A filter's name and its inputs, in the order inputKeys reports them.
struct Description {
    const char* name;
    std::vector<Input> inputs;
};

// The coefficients that outputImage takes as leaving a channel unchanged; all four channels having
// them means no stage is added.
const Vector kIdentityPolynomial{0, 1, 0, 0};

// Built on the first call and kept. An image input's default is an empty Image, which outputImage
// answers with an empty Image.
const std::vector<Description>& descriptions() {
    static const std::vector<Description> table = [] {
        const Filter::Value image = Image();
        std::vector<Description> t = {
            {"CIColorControls",
             {{kCIInputImageKey, image},
              {kCIInputBrightnessKey, 0.0},
              {kCIInputContrastKey, 1.0},
              {kCIInputSaturationKey, 1.0}}},
            {"CIExposureAdjust", {{kCIInputImageKey, image}, {kCIInputEVKey, 0.0}}},
            {"CIVibrance", {{kCIInputImageKey, image}, {"inputAmount", 0.0}}},
            {"CIGaussianBlur", {{kCIInputImageKey, image}, {"inputRadius", 10.0}}},
            {"CIVignette", {{kCIInputImageKey, image}, {"inputIntensity", 0.0}, {"inputRadius", 1.0}}},
            {"CIHueAdjust", {{kCIInputImageKey, image}, {"inputAngle", 0.0}}},
            {"CIColorPolynomial",
             {{kCIInputImageKey, image},
              {"inputRedCoefficients", kIdentityPolynomial},
              {"inputGreenCoefficients", kIdentityPolynomial},
              {"inputBlueCoefficients", kIdentityPolynomial},
              {"inputAlphaCoefficients", kIdentityPolynomial}}},
            {"CIToneCurve",
             {{kCIInputImageKey, image},
              {"inputPoint0", Vector{0, 0}},
              {"inputPoint1", Vector{0.25, 0.25}},
              {"inputPoint2", Vector{0.5, 0.5}},
              {"inputPoint3", Vector{0.75, 0.75}},
              {"inputPoint4", Vector{1, 1}}}},
            {"CILinearGradient",
             {{"inputPoint0", Vector{0, 0}},
              {"inputPoint1", Vector{200, 200}},
              {"inputColor0", Vector{1, 1, 1, 1}},
              {"inputColor1", Vector{0, 0, 0, 1}}}},
            {"CIColorMatrix",
             {{kCIInputImageKey, image},
              {"inputRVector", Vector{1, 0, 0, 0}},
              {"inputGVector", Vector{0, 1, 0, 0}},
              {"inputBVector", Vector{0, 0, 1, 0}},
              {"inputAVector", Vector{0, 0, 0, 1}},
              {"inputBiasVector", Vector{0, 0, 0, 0}}}},
            {"CIHighlightShadowAdjust",
             {{kCIInputImageKey, image},
              {"inputHighlightAmount", 1.0},
              {"inputShadowAmount", 0.0},
              {"inputRadius", 0.0}}},
        };
        // Photo effects take the image alone; their look comes from the fixed settings in
        // photoEffect.
        for (const char* effect : {"CIPhotoEffectNoir", "CIPhotoEffectTransfer", "CIPhotoEffectFade",
                                   "CIPhotoEffectChrome", "CIPhotoEffectInstant"})
            t.push_back({effect, {{kCIInputImageKey, image}}});
        // Blends take the image and a background; both must be set before outputImage gives
        // anything but an empty Image.
        for (const char* blend : {"CISourceOverCompositing", "CIScreenBlendMode", "CIOverlayBlendMode",
                                  "CILightenBlendMode", "CILuminosityBlendMode", "CIColorBlendMode",
                                  "CIMultiplyBlendMode", "CIDivideBlendMode", "CISoftLightBlendMode"})
            t.push_back({blend, {{kCIInputImageKey, image}, {kCIInputBackgroundImageKey, image}}});
        return t;
    }();
    return table;
}

// A linear search; null for a name not in the table.
const Description* describe(std::string_view name) {
    for (const Description& d : descriptions())
        if (name == d.name) return &d;
    return nullptr;
}

// A photo effect's look: how much colour it keeps against the luma grey, then a gain and an offset
// per channel.
struct Effect {
    float saturation;
    float gain[3];
    float bias[3];
};

// Row i of a 3x4 affine colour matrix mixes the pixel with its luma (weights summing to one) by
// the saturation, scales by gain[i] and puts bias[i] in the last column. For noir (saturation 0,
// gain 1.3, bias -0.15) each row is (0.27625, 0.93002, 0.09373, -0.15), so every channel becomes
// 1.3 luma - 0.15. Saturation 1 leaves only gain[i] on the diagonal.
std::array<std::array<float, 4>, 3> effectMatrix(const Effect& e) {
    const float w[3] = {0.2125f, 0.7154f, 0.0721f};
    std::array<std::array<float, 4>, 3> m{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m[i][j] = e.gain[i] * ((1.0f - e.saturation) * w[j] + (i == j ? e.saturation : 0.0f));
        m[i][3] = e.bias[i];
    }
    return m;
}

// The effects are function statics, so the pointer stays valid for the program's life; null for
// any other name.
const Effect* photoEffect(std::string_view name) {
    static const Effect noir{0.0f, {1.3f, 1.3f, 1.3f}, {-0.15f, -0.15f, -0.15f}};
    static const Effect transfer{0.9f, {1.08f, 1.0f, 0.85f}, {0.02f, 0.01f, 0.04f}};
    static const Effect fade{0.7f, {0.8f, 0.8f, 0.8f}, {0.1f, 0.1f, 0.1f}};
    static const Effect chrome{1.2f, {1.1f, 1.1f, 1.1f}, {-0.05f, -0.05f, -0.05f}};
    static const Effect instant{0.8f, {0.9f, 0.86f, 0.78f}, {0.08f, 0.07f, 0.1f}};
    if (name == "CIPhotoEffectNoir") return &noir;
    if (name == "CIPhotoEffectTransfer") return &transfer;
    if (name == "CIPhotoEffectFade") return &fade;
    if (name == "CIPhotoEffectChrome") return &chrome;
    if (name == "CIPhotoEffectInstant") return &instant;
    return nullptr;
}

// Nullopt for a name that is not a blend, which is how outputImage tells blends from other
// filters.
std::optional<BlendMode> blendMode(std::string_view name) {
    static const std::pair<const char*, BlendMode> modes[] = {
        {"CISourceOverCompositing", BlendMode::SourceOver}, {"CIScreenBlendMode", BlendMode::Screen},
        {"CIOverlayBlendMode", BlendMode::Overlay},         {"CILightenBlendMode", BlendMode::Lighten},
        {"CILuminosityBlendMode", BlendMode::Luminosity},   {"CIColorBlendMode", BlendMode::Color},
        {"CIMultiplyBlendMode", BlendMode::Multiply},       {"CIDivideBlendMode", BlendMode::Divide},
        {"CISoftLightBlendMode", BlendMode::SoftLight},
    };
    for (const auto& [n, mode] : modes)
        if (name == n) return mode;
    return std::nullopt;
}

} // namespace

// Error 10 for an unknown name. The stored name is the table's own, so later lookups by m_name
// find it.
core::Result<Filter> Filter::withName(std::string_view name) {
    const Description* d = describe(name);
    if (!d) return core::platformError(10, "There is no filter named \"" + std::string(name) + "\".");
    Filter f;
    f.m_name = d->name;
    f.setDefaults();
    return f;
}

// Built once, in the order of the table.
const std::vector<std::string>& Filter::names() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> n;
        for (const Description& d : descriptions())
            n.emplace_back(d.name);
        return n;
    }();
    return all;
}

// Keys in the table's order, not the map's.
std::vector<std::string> Filter::inputKeys() const {
    std::vector<std::string> keys;
    for (const Input& in : describe(m_name)->inputs)
        keys.emplace_back(in.key);
    return keys;
}

// Resets every input to the table's default, dropping any value set before.
void Filter::setDefaults() {
    m_values.clear();
    for (const Input& in : describe(m_name)->inputs)
        m_values.emplace(in.key, in.initial);
}

// Keys are never added here. Error 11 is returned for a key the filter lacks. Error 12 is returned
// when the variant's alternative differs from the current one, such as a number for a vector
// input, so each value keeps its default's kind.
core::Result<void> Filter::setValue(std::string_view key, Value value) {
    auto it = m_values.find(key);
    if (it == m_values.end())
        return core::platformError(11, "The filter \"" + m_name + "\" has no input \"" + std::string(key) +
                                           "\".");
    if (it->second.index() != value.index())
        return core::platformError(12, "The input \"" + std::string(key) + "\" of \"" + m_name +
                                           "\" takes another kind of value.");
    it->second = std::move(value);
    return {};
}

// The colour becomes a four-element vector (red, green, blue, alpha), so it is accepted only for
// vector inputs.
core::Result<void> Filter::setValue(std::string_view key, const gfx::Color& color) {
    return setValue(key, Vector{color.red, color.green, color.blue, color.alpha});
}

// Null for a key the filter does not have.
const Filter::Value* Filter::find(std::string_view key) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? nullptr : &it->second;
}

// Nullopt when the key is missing or holds another kind.
std::optional<double> Filter::numberValue(std::string_view key) const {
    const Value* v = find(key);
    if (!v || !std::holds_alternative<double>(*v)) return std::nullopt;
    return std::get<double>(*v);
}

std::optional<Vector> Filter::vectorValue(std::string_view key) const {
    const Value* v = find(key);
    if (!v || !std::holds_alternative<Vector>(*v)) return std::nullopt;
    return std::get<Vector>(*v);
}

// An empty Image when the key is missing or holds another kind, the same as an image input left at
// its default.
Image Filter::imageValue(std::string_view key) const {
    const Value* v = find(key);
    if (!v || !std::holds_alternative<Image>(*v)) return Image();
    return std::get<Image>(*v);
}

Image Filter::outputImage() const {
    const std::string_view n = m_name;
    // These dereference without checking. They rely on every key of the table being present with
    // its default's kind, which setDefaults and setValue keep.
    auto number = [&](const char* key) { return *numberValue(key); };
    auto vector = [&](const char* key) { return *vectorValue(key); };

    // The only filter without an input image: a gradient source over the whole, unbounded extent.
    if (n == "CILinearGradient")
        return Image(sourceNode(makeLinearGradient(vector("inputPoint0"), vector("inputPoint1"),
                                                   vector("inputColor0"), vector("inputColor1")),
                                Extent::whole()));

    const Image input = imageValue(kCIInputImageKey);
    // Without an input image, every filter below gives an empty Image.
    if (input.isEmpty()) return Image();
    const NodePtr& in = input.node();
    auto with = [&](KernelPtr kernel) { return Image(pixelNode(std::move(kernel), in)); };

    if (auto mode = blendMode(n)) {
        const Image background = imageValue(kCIInputBackgroundImageKey);
        if (background.isEmpty()) return Image();
        return Image(blendNode(makeBlend(*mode), in, background.node()));
    }
    // A photo effect is one affine colour stage.
    if (const Effect* e = photoEffect(n)) return with(makeAffineColor(effectMatrix(*e)));

    if (n == "CIColorControls") {
        const double b = number(kCIInputBrightnessKey), c = number(kCIInputContrastKey);
        const double s = number(kCIInputSaturationKey);
        // Settings that change nothing give the input back as it is, adding no stage to the graph;
        // the filters below do the same.
        if (b == 0 && c == 1 && s == 1) return input;
        return with(makeColorControls(float(b), float(c), float(s)));
    }
    if (n == "CIExposureAdjust") {
        const double ev = number(kCIInputEVKey);
        return ev == 0 ? input : with(makeExposure(float(ev)));
    }
    if (n == "CIVibrance") {
        const double a = number("inputAmount");
        return a == 0 ? input : with(makeVibrance(float(a)));
    }
    if (n == "CIGaussianBlur") {
        const double r = number("inputRadius");
        // `!(r > 0)` also sends NaN and negative radii to the input unchanged. Positive radii
        // below 0.5 are raised to 0.5, so 0.2 blurs as 0.5.
        return !(r > 0) ? input : Image(blurNode(in, float(std::max(r, 0.5))));
    }
    if (n == "CIVignette") {
        const double i = number("inputIntensity");
        // The vignette is built from the input's extent, so over an unbounded input it is left
        // out, just as with zero intensity.
        if (i == 0 || input.extent().infinite) return input;
        return with(makeVignette(float(i), float(number("inputRadius")), input.extent()));
    }
    if (n == "CIHueAdjust") {
        const double angle = number("inputAngle");
        return angle == 0 ? input : with(makeHueAdjust(float(angle)));
    }
    if (n == "CIColorPolynomial") {
        const Vector r = vector("inputRedCoefficients"), g = vector("inputGreenCoefficients");
        const Vector b = vector("inputBlueCoefficients"), a = vector("inputAlphaCoefficients");
        auto identity = [](const Vector& v) { return v[0] == 0 && v[1] == 1 && v[2] == 0 && v[3] == 0; };
        if (identity(r) && identity(g) && identity(b) && identity(a)) return input;
        return with(makeColorPolynomial(r, g, b, a));
    }
    if (n == "CIToneCurve") {
        std::array<Vector, 5> points;
        bool identity = true;
        for (int i = 0; i < 5; ++i) {
            points[i] = vector(("inputPoint" + std::to_string(i)).c_str());
            // The identity is the default: point i at (0.25 i, 0.25 i), so (0.5, 0.5) for i = 2.
            identity = identity && points[i][0] == 0.25 * i && points[i][1] == 0.25 * i;
        }
        return identity ? input : with(makeToneCurve(points));
    }
    if (n == "CIColorMatrix") {
        const Vector r = vector("inputRVector"), g = vector("inputGVector"), b = vector("inputBVector");
        const Vector a = vector("inputAVector"), bias = vector("inputBiasVector");
        auto row = [](const Vector& v, int one) {
            for (int i = 0; i < 4; ++i)
                if (v[i] != (i == one ? 1.0 : 0.0)) return false;
            return true;
        };
        // Identity rows with an all-zero bias; row(bias, -1) expects 1 at no index.
        if (row(r, 0) && row(g, 1) && row(b, 2) && row(a, 3) && row(bias, -1)) return input;
        return with(makeColorMatrix(r, g, b, a, bias));
    }
    if (n == "CIHighlightShadowAdjust") {
        const double h = number("inputHighlightAmount"), s = number("inputShadowAmount");
        if (h == 1 && s == 0) return input;
        return with(makeHighlightShadow(float(h), float(s)));
    }
    // Every name in the table is handled above.
    return Image();
}

} // namespace fx
