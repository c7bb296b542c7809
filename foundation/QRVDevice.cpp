/*
 * Turns the platform's machine identifier into a readable model name through a fixed lookup table,
 * builds a multi-line device description from the system version, that name and the application's
 * info values, and shifts dates by the local offset from GMT. qrv_deviceModelName and
 * qrv_detailedDeviceInfo both read the identifier from core::SystemInfo::shared() and pass it
 * through qrv_deviceModelNameForIdentifier. The date helper stands apart from the other functions
 * and shares no state with them.
 */
#include "foundation/QRVDevice.h"

#include "foundation/KXStringWithFormat.h"
#include "platform/core/Resources.h"
#include "platform/core/SystemInfo.h"

#include <cmath>
#include <ctime>
#include <utility>

std::string qrv_deviceModelNameForIdentifier(std::string_view identifier) {
    // The table is searched front to back with an exact, case-sensitive comparison, so an
    // identifier listed twice resolves to its first row. A new model needs only a new row here.
    static constexpr std::pair<std::string_view, std::string_view> kModels[] = {
        {"i386", "iPhone Simulator"},
        {"x86_64", "iPad Simulator"},
        {"iPhone1,1", "iPhone"},
        {"iPhone1,2", "iPhone 3G"},
        {"iPhone2,1", "iPhone 3GS"},
        {"iPhone3,1", "iPhone 4"},
        {"iPhone3,2", "iPhone 4"},
        {"iPhone3,3", "iPhone 4"},
        {"iPhone4,1", "iPhone 4S"},
        {"iPhone5,1", "iPhone 5 (GSM)"},
        {"iPhone5,2", "iPhone 5 (GSM+CDMA)"},
        {"iPhone5,3", "iPhone 5c (GSM)"},
        {"iPhone5,4", "iPhone 5c (GSM+CDMA)"},
        {"iPhone6,1", "iPhone 5s (GSM)"},
        {"iPhone6,2", "iPhone 5s (GSM+CDMA)"},
        {"iPhone7,1", "iPhone 6 Plus"},
        {"iPhone7,2", "iPhone 6"},
        {"iPhone8,1", "iPhone 6S"},
        {"iPhone8,2", "iPhone 6S Plus"},
        {"iPad1,1", "iPad"},
        {"iPad2,1", "iPad 2 (WiFi)"},
        {"iPad2,2", "iPad 2 (GSM)"},
        {"iPad2,3", "iPad 2 (CDMA)"},
        {"iPad2,4", "iPad 2 (WiFi Rev A)"},
        {"iPad2,5", "iPad Mini 1 (WiFi)"},
        {"iPad2,6", "iPad Mini 1 (GSM)"},
        {"iPad2,7", "iPad Mini (GSM+CDMA)"},
        {"iPad3,1", "iPad 3 (WiFi)"},
        {"iPad3,2", "iPad 3 (GSM+CDMA)"},
        {"iPad3,3", "iPad 3 (GSM)"},
        {"iPad3,4", "iPad 4 (WiFi)"},
        {"iPad3,5", "iPad 4 (GSM)"},
        {"iPad3,6", "iPad 4 (GSM+CDMA)"},
        {"iPad4,1", "iPad Air"},
        {"iPad4,2", "iPad Air"},
        {"iPad4,4", "iPad Mini 2 (WiFi)"},
        {"iPad4,5", "iPad Mini 2 (GSM)"},
        {"iPod1,1", "iPod 1st Gen"},
        {"iPod2,1", "iPod 2nd Gen"},
        {"iPod3,1", "iPod 3rd Gen"},
        {"iPod4,1", "iPod 4th Gen"},
        {"iPod5,1", "iPod 5th Gen"},
    };
    for (const auto& [id, name] : kModels)
        if (id == identifier) return std::string(name);
    // An identifier missing from the table comes back unchanged, so an empty identifier gives an
    // empty name, and the caller never has to handle a missing result.
    return std::string(identifier);
}

std::string qrv_deviceModelName() {
    return qrv_deviceModelNameForIdentifier(core::SystemInfo::shared().machineIdentifier());
}

std::string qrv_detailedDeviceInfo() {
    // The identifier is read once and used twice, so the raw identifier and its model name in the
    // description always come from the same value.
    const std::string machine = core::SystemInfo::shared().machineIdentifier();
    // Each later step formats the text built so far back in through the first %@ and appends one
    // labelled line. The order of the four calls is therefore the order of the lines.
    std::string info =
        KXStringWithFormat("iOS Version : %@ \r\n", core::SystemInfo::shared().systemVersion());
    info = KXStringWithFormat("%@ Device Version : %s (%@)\r\n", info, machine,
                              qrv_deviceModelNameForIdentifier(machine));
    // The short version string and the build number are taken from the application's info values
    // and printed side by side, separated by a space.
    info = KXStringWithFormat("%@ App Version : %@ %@ \r\n", info,
                              core::Resources::infoValue("CFBundleShortVersionString"),
                              core::Resources::infoValue("CFBundleVersion"));
    info =
        KXStringWithFormat("%@ App Name : %@ \r\n", info, core::Resources::infoValue("CFBundleExecutable"));
    return info;
}

core::Date qrv_localizedDate(core::Date date) {
    // floor rounds toward the earlier second, also for dates before 1970: -0.5 becomes -1, not 0.
    // The offset is therefore taken for the second the date actually lies in.
    const auto seconds = static_cast<std::time_t>(std::floor(date.timeIntervalSince1970));
    std::tm local{};
    // When the time cannot be converted to local time, the date is returned unshifted rather than
    // with an offset that was never found.
    if (!localtime_r(&seconds, &local)) return date;
    // tm_gmtoff is the offset in seconds east of GMT in force at that date, including daylight
    // saving. In a zone one hour ahead of GMT, a date of 0 seconds since 1970 comes back as 3600.
    return date.addingTimeInterval(static_cast<double>(local.tm_gmtoff));
}
