// The shared instances of the services a desktop only stands in for.

#include "platform/services/Haptics.h"
#include "platform/services/PushClient.h"
#include "platform/services/SocialKit.h"

#include <mutex>

namespace services {

namespace {

std::mutex g_mutex;

template <typename T> T& sharedInstance(std::shared_ptr<T>& slot) {
    std::lock_guard lock(g_mutex);
    if (!slot) slot = std::make_shared<T>();
    return *slot;
}

template <typename T> void install(std::shared_ptr<T>& slot, std::shared_ptr<T> value) {
    std::lock_guard lock(g_mutex);
    slot = std::move(value);
}

std::shared_ptr<PushClient> g_push;
std::shared_ptr<SocialKit> g_social;
std::shared_ptr<Haptics> g_haptics;

} // namespace

PushClient& PushClient::shared() {
    return sharedInstance(g_push);
}
void PushClient::setShared(std::shared_ptr<PushClient> client) {
    install(g_push, std::move(client));
}
SocialKit& SocialKit::shared() {
    return sharedInstance(g_social);
}
void SocialKit::setShared(std::shared_ptr<SocialKit> kit) {
    install(g_social, std::move(kit));
}
Haptics& Haptics::shared() {
    return sharedInstance(g_haptics);
}
void Haptics::setShared(std::shared_ptr<Haptics> haptics) {
    install(g_haptics, std::move(haptics));
}

} // namespace services
