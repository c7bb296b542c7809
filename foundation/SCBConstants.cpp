/*
 * Answers shared questions through class operations. Texts and errors go through localisation, the
 * device class comes from the machine identifier and the memory size, paths are joined onto the
 * documents folder, and render quality and push status read user defaults before asking two
 * replaceable sources. Each source sits in a file-wide shared pointer guarded by one mutex.
 * Readers take a copy of the pointer, so a source swapped during a call stays alive until that
 * call ends.
 */
#include "foundation/SCBConstants.h"

#include "foundation/KXStringWithFormat.h"
#include "foundation/QRVErrors.h"
#include "foundation/QRVFileUtils.h"
#include "foundation/SCBUserDefaults.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/UserDefaults.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace fs = std::filesystem;

namespace {

// Held only while a source pointer is read or replaced, never while a source is called.
std::mutex g_sourcesMutex;
std::shared_ptr<SCBRemoteQualitySource> g_remoteQuality;
std::shared_ptr<SCBPushSettingsSource> g_pushSettings;

// Null until setRemoteQualitySource installs one; getRenderImageQuality treats null as having no
// remote value.
std::shared_ptr<SCBRemoteQualitySource> remoteQualitySource() {
    std::lock_guard lock(g_sourcesMutex);
    return g_remoteQuality;
}

std::shared_ptr<SCBPushSettingsSource> pushSettingsSource() {
    std::lock_guard lock(g_sourcesMutex);
    // When no source is installed, a push-less default is made on first use and kept, so later
    // calls share it.
    if (!g_pushSettings) g_pushSettings = std::make_shared<SCBNoPushService>();
    return g_pushSettings;
}

} // namespace

std::string SCBConstants::getLocalizedString(std::string_view key) {
    return core::localizedString(key);
}

std::string SCBConstants::getLocalizedUpperCaseString(std::string_view key) {
    return getLocalizedString(key);
}

bool SCBConstants::isLowPerformanceDevice() {
    static constexpr std::string_view kLowPerformanceModels[] = {
        "iPhone1,1", "iPhone1,2", "iPhone2,1", "iPhone3,1", "iPhone3,2", "iPhone3,3", "iPhone4,1",
        "iPad1,1",   "iPad2,1",   "iPad2,2",   "iPad2,3",   "iPad2,4",   "iPad2,5",   "iPad2,6",
        "iPad2,7",   "iPod1,1",   "iPod2,1",   "iPod3,1",   "iPod4,1",   "iPod5,1",
    };
    // The match must be exact: a model identifier not in the list counts as capable.
    const std::string machine = core::SystemInfo::shared().machineIdentifier();
    return std::find(std::begin(kLowPerformanceModels), std::end(kLowPerformanceModels), machine) !=
           std::end(kLowPerformanceModels);
}

bool SCBConstants::isOldDevice() {
    // 1 << 31 bytes is 2 GiB, so a device with 1.5 GiB is old whatever its model.
    if (core::SystemInfo::shared().physicalMemory() < (std::uint64_t(1) << 31)) return true;
    return isLowPerformanceDevice();
}

gfx::Size SCBConstants::getOutPutResolutionSize() {
    const double edge = isLowPerformanceDevice() ? 1000 : 1600;
    return {edge, edge};
}

core::Error SCBConstants::createErrorWithText(std::string_view text) {
    // Only an exact match with kSCBOfflineErrorText gets the offline code. The comparison uses the
    // untranslated text, and the description uses the translation.
    return core::Error(kSCBErrorDomain, text == kSCBOfflineErrorText ? kSCBOfflineErrorCode : 0,
                       getLocalizedString(text));
}

fs::path SCBConstants::getDocumentsDirectory() {
    return QRVFileUtils::qrv_getApplicationDocumentsDirectory();
}

fs::path SCBConstants::getApplicationDirectory() {
    return getDocumentsDirectory() / "Scriblo";
}

fs::path SCBConstants::getApplicationWatermarksDirectory() {
    return getApplicationDirectory() / "Watermarks";
}

fs::path SCBConstants::getApplicationProjectsDirectory() {
    return getApplicationDirectory() / "Projects";
}

core::Result<fs::path> SCBConstants::getWatermarkImagePathWithWatermarkID(std::string_view fileID) {
    // An empty ID is passed on without ".png", which leaves childPath to judge the empty name.
    if (fileID.empty()) return core::paths::childPath(getApplicationWatermarksDirectory(), fileID);
    return core::paths::childPath(getApplicationWatermarksDirectory(), std::string(fileID) + ".png");
}

core::Result<fs::path> SCBConstants::getProjectPathWithProjectID(std::string_view projectID) {
    return core::paths::childPath(getApplicationProjectsDirectory(), projectID);
}

core::Result<fs::path> SCBConstants::getProjectThumbnailPathWithProjectID(std::string_view projectID) {
    auto folder = getProjectPathWithProjectID(projectID);
    // A refused project ID passes its error up, so no thumbnail or background path is built from
    // it.
    if (!folder) return folder.error();
    return *folder / "thumbnailImage.png";
}

core::Result<fs::path> SCBConstants::getProjectBackgroundImagePathWithProjectID(std::string_view projectID) {
    auto folder = getProjectPathWithProjectID(projectID);
    if (!folder) return folder.error();
    return *folder / "backgroundImage.png";
}

void SCBConstants::setRemoteQualitySource(std::shared_ptr<SCBRemoteQualitySource> source) {
    std::lock_guard lock(g_sourcesMutex);
    g_remoteQuality = std::move(source);
}

void SCBConstants::setPushSettingsSource(std::shared_ptr<SCBPushSettingsSource> source) {
    std::lock_guard lock(g_sourcesMutex);
    g_pushSettings = std::move(source);
}

int SCBConstants::getRenderImageQuality() {
    auto& defaults = core::UserDefaults::standard();
    // A missing key reads as 0, and both 0 and 1 fall through to the remote number below.
    const auto selected = static_cast<std::int32_t>(defaults.integerForKey("user_selected_quality"));
    const bool old = isOldDevice();
    if (selected > 1) {
        int quality = selected;
        // For example, an old device with 8 selected and no accepted disclaimer renders at 5, and
        // 12 selected on any device is clamped to 10.
        if (old && selected >= 6 && !defaults.boolForKey("quality_disclaimer_accepted")) quality = 5;
        quality = std::clamp(quality, 1, 10);
        core::log(KXStringWithFormat("Return %ld as quality. (selected by user)", quality));
        return quality;
    }
    std::optional<double> remote;
    // Each device class reads its own remote number; with no source, remote stays empty.
    if (auto source = remoteQualitySource())
        remote = old ? source->getOldDeviceQuality() : source->getNewDeviceQuality();
    std::int32_t quality = 0;
    // NaN, infinities and a missing number leave 0, which ends as 1. Otherwise the double is
    // clamped into int range before the cast so the conversion is defined, then truncated: 3.7
    // becomes 3.
    if (remote && std::isfinite(*remote))
        quality = static_cast<std::int32_t>(std::clamp(*remote, -2147483648.0, 2147483647.0));
    quality = std::clamp(quality, 1, 10);
    core::log(KXStringWithFormat("Return %d as quality", quality));
    return quality;
}

void SCBConstants::notificationAuthorizationStatusWithCompletionBlock(PushStatusBlock block) {
    constexpr const char* kAsked = "PermissionForRemoteNotificationsAsked";
    constexpr const char* kRejected = "RemoteNotificationsAskRejected";
    auto& defaults = core::UserDefaults::standard();
    // Seeds missing flags with false so that the checks below read a stored value.
    for (const char* key : {kAsked, kRejected}) {
        if (!defaults.has(key)) SCBWriteUserDefault(false, key, defaults);
    }
    // A refusal in the application's own prompt is returned before the system is consulted at all.
    if (defaults.boolForKey(kRejected)) return block(SCBPushPermissionStatusRejected, std::nullopt);
    // Until the application has asked, the system is not queried and the answer is NotAsked.
    if (!defaults.boolForKey(kAsked)) return block(SCBPushPermissionStatusNotAsked, std::nullopt);
    auto source = pushSettingsSource();
    // From system version 10 the answer comes from the source's asynchronous query, and the block
    // is then posted to the main queue.
    if (core::SystemInfo::shared().systemVersionAtLeast(10, 0)) {
        source->getAuthorizationStatus([block](SCBNotificationAuthorization authorization) {
            SCBPushPermissionStatus status = SCBPushPermissionStatusNotAsked;
            if (authorization == SCBNotificationAuthorization::Denied)
                status = SCBPushPermissionStatusRejected;
            if (authorization == SCBNotificationAuthorization::Authorized)
                status = SCBPushPermissionStatusAuthorized;
            core::dispatchMain([block, status] { block(status, std::nullopt); });
        });
        return;
    }
    const std::uint32_t types = source->currentNotificationTypes();
    SCBPushPermissionStatus status = SCBPushPermissionStatusNotAsked;
    // Older systems answer from the enabled type bits. No bits means rejected and the alert bit
    // means authorised; other nonzero bits without the alert bit stay NotAsked.
    if (types == SCBNotificationTypeNone)
        status = SCBPushPermissionStatusRejected;
    else if (types & SCBNotificationTypeAlert)
        status = SCBPushPermissionStatusAuthorized;
    block(status, std::nullopt);
}
