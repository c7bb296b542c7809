#pragma once
// Preview pictures of the filter looks and thumbnails of the canvas ratios, both driven by the
// resource property lists so the pictures always match the lists.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace resgen {

// One look of the "Filters" list: its preview's name and its numbers and flags by key.
struct Look {
    std::string imageName;
    std::map<std::string, double> values; // booleans read as 0 or 1; a missing key reads as absent
    double value(const std::string& key, double fallback) const;
};

struct RatioThumbnail {
    std::string imageName;
    double width = 1;
    double height = 1;
    bool keepsPicture = false; // the first entry keeps the picture as it is
};

std::optional<std::vector<Look>> readLooks(const std::filesystem::path& plist);
std::optional<std::vector<RatioThumbnail>> readRatios(const std::filesystem::path& plist);

bool writeFilterPreview(const Look& look, const std::filesystem::path& path);
bool writeRatioThumbnail(const RatioThumbnail& ratio, const std::filesystem::path& path);

} // namespace resgen
