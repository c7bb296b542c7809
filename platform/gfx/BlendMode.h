#pragma once
// How drawn pixels combine with what is already in a context. Porter-Duff names follow the
// application's (source-atop, destination-out, copy = replace, ...); the separable and
// non-separable modes are the usual PDF blend modes.

namespace gfx {

enum class BlendMode {
    Normal,
    Multiply,
    Screen,
    Overlay,
    Darken,
    Lighten,
    ColorDodge,
    ColorBurn,
    SoftLight,
    HardLight,
    Difference,
    Exclusion,
    Hue,
    Saturation,
    Color,
    Luminosity,
    Clear,
    Copy,
    SourceIn,
    SourceOut,
    SourceAtop,
    DestinationOver,
    DestinationIn,
    DestinationOut,
    DestinationAtop,
    XOR,
    PlusLighter,
};

} // namespace gfx
