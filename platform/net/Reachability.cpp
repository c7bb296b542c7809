/*
 * Answers whether a network is reachable: from a provider function installed under the mutex, or,
 * when none is set, by walking the system's interface list again on every call.
 */
#include "platform/net/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace net {

Reachability& Reachability::shared() {
    static Reachability reachability;
    return reachability;
}

NetworkStatus Reachability::currentReachabilityStatus() const {
    // The provider is copied out under the lock and called after the lock is released, so a
    // provider that calls setStatusProvider does not block on the mutex.
    std::function<NetworkStatus()> provider;
    {
        std::lock_guard lock(m_mutex);
        provider = m_provider;
    }
    return provider ? provider() : interfaceStatus();
}

void Reachability::setStatusProvider(std::function<NetworkStatus()> provider) {
    std::lock_guard lock(m_mutex);
    m_provider = std::move(provider);
}

NetworkStatus Reachability::interfaceStatus() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NotReachable;
    bool reachable = false;
    // The loop stops at the first usable interface.
    for (ifaddrs* item = list; item && !reachable; item = item->ifa_next) {
        if (!item->ifa_addr) continue;
        const unsigned flags = item->ifa_flags;
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK)) continue;
        if (item->ifa_addr->sa_family == AF_INET) {
            reachable = true;
        } else if (item->ifa_addr->sa_family == AF_INET6) {
            const auto* address = reinterpret_cast<const sockaddr_in6*>(item->ifa_addr);
            // A later interface can still make this true.
            reachable =
                !IN6_IS_ADDR_LINKLOCAL(&address->sin6_addr) && !IN6_IS_ADDR_LOOPBACK(&address->sin6_addr);
        }
    }
    freeifaddrs(list);
    return reachable ? ReachableViaWiFi : NotReachable;
}

} // namespace net
