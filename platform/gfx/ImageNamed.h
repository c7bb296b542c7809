#pragma once
// A picture among the application's resources, by name as in an application bundle: "WhiteCrossIcon"
// finds WhiteCrossIcon@2x.png (scale 2, so 2 pixels per point) before WhiteCrossIcon.png, then
// .jpg; a name with its extension ("Overlay.jpg") is taken as it is. Null when no such resource
// decodes. Not cached: callers that show a picture often keep it.

#include "platform/gfx/Forward.h"

#include <string_view>

namespace gfx {

ImagePtr imageNamed(std::string_view name);

} // namespace gfx
