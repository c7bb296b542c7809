#pragma once
// Forward declarations of the catalogues, for headers that only pass these types along.

#include <memory>

class SCBFont;
using SCBFontPtr = std::shared_ptr<SCBFont>;
// A font record nobody changes any more (the text-style table's).
using SCBConstFontPtr = std::shared_ptr<const SCBFont>;
class SCBOverlay;
using SCBOverlayPtr = std::shared_ptr<SCBOverlay>;
class SCBBackgroundImageObject;
using SCBBackgroundImageObjectPtr = std::shared_ptr<SCBBackgroundImageObject>;
struct SCBCanvasRatio;
struct SCBCanvasOption;
