#pragma once
// A readable name of the device and the description the feedback mail carries; dates in local time.

#include "platform/core/Clock.h"

#include <string>
#include <string_view>

// The model name of the machine identifier (core::SystemInfo), or the identifier itself when the
// table lacks it.
std::string qrv_deviceModelName();
std::string qrv_deviceModelNameForIdentifier(std::string_view identifier);
// Four lines, each ended by "\r\n": system version, machine and model, application version and
// build, executable name.
std::string qrv_detailedDeviceInfo();

// The date shifted by the local time zone's offset from GMT at that date.
core::Date qrv_localizedDate(core::Date date);
