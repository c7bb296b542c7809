#pragma once
// Forward declarations of platform/services, for headers that only pass these types along.

#include <memory>

namespace services {
struct CloudUser;
struct CloudBackendOptions;
struct DatabaseQuery;
class CloudBackend;
class RemoteConfig;
} // namespace services
