#pragma once
// Whether any network is reachable: an interface other than loopback that is up and running with
// an IPv4 address or a global IPv6 address. Tests install a provider that answers what they need.

#include <functional>
#include <mutex>

namespace net {

enum NetworkStatus : int {
    NotReachable = 0,
    ReachableViaWiFi = 1, // any usable interface; Linux does not tell the kinds apart here
};

class Reachability {
public:
    static Reachability& shared();

    // Asked on every call: interfaces come and go.
    NetworkStatus currentReachabilityStatus() const;

    // Answers in place of the interfaces (tests); an empty function puts them back.
    void setStatusProvider(std::function<NetworkStatus()> provider);

    // The answer of the system's interface list.
    static NetworkStatus interfaceStatus();

private:
    Reachability() = default;
    mutable std::mutex m_mutex;
    std::function<NetworkStatus()> m_provider;
};

} // namespace net
