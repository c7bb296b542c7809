/*
 * Forwards both quality queries to the remote configuration, returning the number it holds for
 * each key, or none.
 */
#include "content/SCBRemoteConfigQualitySource.h"

#include "platform/services/RemoteConfig.h"

SCBRemoteConfigQualitySource::SCBRemoteConfigQualitySource(services::RemoteConfig& config)
    : m_config(config) {}

std::optional<double> SCBRemoteConfigQualitySource::getOldDeviceQuality() {
    return m_config.numberForKey("quality_old_device");
}

std::optional<double> SCBRemoteConfigQualitySource::getNewDeviceQuality() {
    return m_config.numberForKey("quality_new_device");
}
