#pragma once
// Names of the filter library's types, for headers that only pass them around.

#include <memory>

namespace fx {
class Context;
class Filter;
class FloatImage;
class Image;
struct Extent;
struct Vector;
struct ARGB32Pixels;
} // namespace fx
