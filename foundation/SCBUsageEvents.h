#pragma once
// Usage events of the screens of this layer. The analytics manager lives above it (content/), so
// the screens send through this door and the shared analytics manager installs itself behind it
// when it is made (at start-up); tests install a recorder. With no sender an event is dropped.

#include <functional>
#include <map>
#include <string>

using SCBUsageEventParameters = std::map<std::string, std::string>;
using SCBUsageEventSender =
    std::function<void(const std::string& name, const SCBUsageEventParameters& parameters)>;

// Replaces the sender (an empty one drops events). Main thread.
void SCBSetUsageEventSender(SCBUsageEventSender sender);
void SCBLogUsageEvent(const std::string& name, const SCBUsageEventParameters& parameters);
