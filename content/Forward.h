#pragma once
// Forward declarations of the catalogues, for headers that only pass these types along.

#include <memory>

class SCBFont;
using SCBFontPtr = std::shared_ptr<SCBFont>;
class SCBOverlay;
using SCBOverlayPtr = std::shared_ptr<SCBOverlay>;
class SCBBackgroundImageObject;
using SCBBackgroundImageObjectPtr = std::shared_ptr<SCBBackgroundImageObject>;
struct SCBCanvasRatio;
struct SCBCanvasOption;
