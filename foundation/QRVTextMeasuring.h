#pragma once
// Text measuring on plain strings: the text in one font laid out from the line-fragment origin
// within a bound, unrounded.

#include "platform/gfx/Geometry.h"
#include "platform/text/Font.h"

#include <string_view>

// The size of the text laid out within the bound.
gfx::Size kx_sizeWithFont(std::string_view text, const txt::FontPtr& font, gfx::Size bound);
// The same without a bound (single-precision maximum both ways).
gfx::Size kx_sizeWithFont(std::string_view text, const txt::FontPtr& font);
// The height of the text laid out within the width.
double qrv_heightWithFont(std::string_view text, const txt::FontPtr& font, double width);
