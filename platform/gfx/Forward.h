#pragma once
// Forward declarations of platform/gfx, for headers that only pass these types along.

#include <memory>

namespace gfx {
struct Point;
struct Size;
struct Rect;
struct IntRect;
struct EdgeInsets;
struct AffineTransform;
struct Transform3D;
struct Homography;
struct Color;
class Image;
using ImagePtr = std::shared_ptr<Image>;
class Path;
class Gradient;
class Context;
} // namespace gfx
