#pragma once
// Push notifications. The desktop has no push service: the default client is never authorised
// and has no user id. Tests and the instance socket install a client with other answers.

#include <memory>
#include <string>

namespace services {

enum class PushPermission { NotDetermined = 0, Denied = 1, Authorized = 2 };

class PushClient {
public:
    virtual ~PushClient() = default;
    virtual PushPermission permission() { return PushPermission::Denied; }
    virtual bool isSubscribed() { return false; }
    virtual std::string userId() { return {}; }

    static PushClient& shared();
    static void setShared(std::shared_ptr<PushClient> client);
};

} // namespace services
