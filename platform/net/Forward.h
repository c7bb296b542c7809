#pragma once
// Forward declarations of platform/net, for headers that only pass these types along.

#include <memory>

namespace net {
struct Url;
struct HttpRequest;
struct HttpResponse;
class HttpTask;
using HttpTaskPtr = std::shared_ptr<HttpTask>;
class HttpClient;
class Reachability;
class ObjectCache;
} // namespace net
