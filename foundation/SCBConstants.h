#pragma once
// SCBConstants answers what many places share: localised texts, the device class, the output size,
// the push-permission status, the application's errors, every path of its folders and the render
// quality of exports. It has class operations only.
//
// The path operations build paths and make no folder. Those that take an identifier refuse one that
// is not a single plain file name (core::paths::childPath), so no stored identifier can lead outside
// its folder; the stores check the identifier's own form on top of that.

#include "foundation/SCBPushSettings.h"
#include "foundation/SCBRemoteQualitySource.h"
#include "platform/core/Error.h"
#include "platform/gfx/Geometry.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The answer of notificationAuthorizationStatusWithCompletionBlock.
enum SCBPushPermissionStatus : int {
    SCBPushPermissionStatusNotAsked = 0,   // not asked yet, or the system has not decided
    SCBPushPermissionStatusRejected = 1,   // refused in the application's pre-prompt, or denied
    SCBPushPermissionStatusAuthorized = 2, // the system authorises notifications
};

inline constexpr const char* kSCBOfflineErrorText = "The internet connection appears to be offline.";

class SCBConstants {
public:
    using PushStatusBlock = std::function<void(SCBPushPermissionStatus, std::optional<core::Error>)>;

    // The translation of an English text; a text without translation comes back unchanged.
    static std::string getLocalizedString(std::string_view key);
    // The same as getLocalizedString (the case is not changed).
    static std::string getLocalizedUpperCaseString(std::string_view key);

    static bool isLowPerformanceDevice();
    // Less than 2 GiB of memory, or a low-performance model.
    static bool isOldDevice();

    // The output canvas in pixels: 1000 x 1000 on a low-performance device, else 1600 x 1600.
    static gfx::Size getOutPutResolutionSize();

    // Calls block once, on the main thread, with the push-permission status. Without a system query
    // the block runs before this returns; the system query answers later through the main queue.
    static void notificationAuthorizationStatusWithCompletionBlock(PushStatusBlock block);

    // Domain "com.company", the localised text as description, kSCBOfflineErrorCode for the offline text
    // and 0 for every other text.
    static core::Error createErrorWithText(std::string_view text);

    static std::filesystem::path getDocumentsDirectory();
    static std::filesystem::path getApplicationDirectory();           // documents/Scriblo
    static std::filesystem::path getApplicationWatermarksDirectory(); // .../Scriblo/Watermarks
    static std::filesystem::path getApplicationProjectsDirectory();   // .../Scriblo/Projects
    // Watermarks/<fileID>.png
    static core::Result<std::filesystem::path> getWatermarkImagePathWithWatermarkID(std::string_view fileID);
    // Projects/<projectID>
    static core::Result<std::filesystem::path> getProjectPathWithProjectID(std::string_view projectID);
    static core::Result<std::filesystem::path>
    getProjectThumbnailPathWithProjectID(std::string_view projectID);
    static core::Result<std::filesystem::path>
    getProjectBackgroundImagePathWithProjectID(std::string_view projectID);

    // The level (1 to 10) at which exports render their layers: the user's choice when there is one
    // (at most 5 on an old device until the user accepted the warning), else the remote-configuration
    // number of the device class. Clamped to 1..10: level 0 would render empty snapshots and a large
    // level would allocate bitmaps without bound.
    static int getRenderImageQuality();

    // Where the remote-configuration numbers come from (the application delegate installs its remote
    // configuration); none installed reads as no value.
    static void setRemoteQualitySource(std::shared_ptr<SCBRemoteQualitySource> source);
    // The system's notification settings; by default there is no push service (see SCBPushSettings.h).
    static void setPushSettingsSource(std::shared_ptr<SCBPushSettingsSource> source);
};
