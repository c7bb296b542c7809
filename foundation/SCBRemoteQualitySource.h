#pragma once
// The remote-configuration numbers the render quality falls back on, read through this interface so
// the constants do not depend on the application delegate that owns the remote configuration.

#include <optional>

class SCBRemoteQualitySource {
public:
    virtual ~SCBRemoteQualitySource() = default;
    // "quality_old_device" / "quality_new_device"; none when neither the fetched values nor the
    // defaults hold the key.
    virtual std::optional<double> getOldDeviceQuality() = 0;
    virtual std::optional<double> getNewDeviceQuality() = 0;
};
