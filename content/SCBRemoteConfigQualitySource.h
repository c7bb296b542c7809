#pragma once
// The render-quality numbers of the remote configuration ("quality_old_device",
// "quality_new_device"), as SCBConstants reads them. Start-up makes the remote configuration
// (defaults from the "RemoteConfigDefaults" resource, minimum fetch interval 60 s, fetch and
// activate) and installs this with SCBConstants::setRemoteQualitySource.

#include "foundation/SCBRemoteQualitySource.h"
#include "platform/services/Forward.h"

class SCBRemoteConfigQualitySource : public SCBRemoteQualitySource {
public:
    explicit SCBRemoteConfigQualitySource(services::RemoteConfig& config);
    std::optional<double> getOldDeviceQuality() override;
    std::optional<double> getNewDeviceQuality() override;

private:
    services::RemoteConfig& m_config;
};
