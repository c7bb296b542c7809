/*
 * Declares the text types ahead of their definitions, and FontPtr as shared ownership of a const
 * Font.
 */
#pragma once

#include <memory>

namespace txt {

class AttributedString;
class FaceFile;
class Font;
class FontFace;
class FontRegistry;
struct GlyphRun;
struct ShapedText;

using FontPtr = std::shared_ptr<const Font>;

} // namespace txt
