#pragma once
// What a web view is asked to load: an address, the cache rule and the time-out. Nothing of the
// page is cached on our side; a rule that ignores remote caches also tells every cache on the way
// not to answer from its store, and the page's pictures follow the page's rule.

#include "platform/net/ImageLoader.h"

#include <string>

namespace web {

struct URLRequest {
    std::string url;
    net::URLRequestCachePolicy cachePolicy = net::URLRequestCachePolicy::UseProtocolCachePolicy;
    // Seconds without progress before the load fails with the time-out error.
    double timeoutInterval = 60;
};

} // namespace web
