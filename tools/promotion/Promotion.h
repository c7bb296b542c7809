#pragma once
// The promotion screen's resources: its card background, its close cross and its looping clip.
// Every picture is drawn from code, so each build makes the same files.

#include "tools/support/ToolSupport.h"

#include <cairo.h>

#include <filesystem>

namespace promotion {

// "ClipvistaAdBackground.png": a dark teal card backdrop with soft lights and film frames.
bool writeBackground(const std::filesystem::path& folder);
// "WhiteCrossIcon.png" and "WhiteCrossIcon@2x.png": a white cross in a 45-point square.
bool writeCrossIcon(const std::filesystem::path& folder);
// "ClipvistaAdsInScribloV1Free.mov": a portrait clip (320 x 568, 24 frames a second, 4 seconds)
// whose last frame leads into its first, as JPEG pictures in a QuickTime file.
bool writeClip(const std::filesystem::path& folder);

using toolsupport::roundedRect;

} // namespace promotion
