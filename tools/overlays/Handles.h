#pragma once
// The two handles of a selected canvas element: "ElementRotateAndScaleIcon" on the bottom-right
// corner of its border and "ElementDeleteIcon" on the top-right corner. Shown 25 points wide; drawn
// at three pixels per point.

#include <filesystem>

namespace resgen {

inline constexpr int kHandleSide = 75;

bool writeRotateAndScaleHandle(const std::filesystem::path& path);
bool writeDeleteHandle(const std::filesystem::path& path);

// "NoOverlay": the first button of the overlays strip, shown 70 points square: a ring crossed by a
// slash on a dark tile, at three pixels per point.
inline constexpr int kNoOverlaySide = 210;
bool writeNoOverlay(const std::filesystem::path& path);

} // namespace resgen
