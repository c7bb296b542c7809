// The shared instances of the services a desktop only stands in for.

#include "platform/core/Dispatch.h"
#include "platform/services/Haptics.h"
#include "platform/services/PushClient.h"
#include "platform/services/SocialKit.h"
#include "platform/services/StoreReview.h"

#include <mutex>

namespace services {

namespace {

// This one mutex guards every slot below, both for first creation and for replacement.
std::mutex g_mutex;

// The slot creates its default instance on first use. The reference returned is to the object the
// slot held at that call, and a later install replaces that object in the slot.
template <typename T> T& sharedInstance(std::shared_ptr<T>& slot) {
    std::lock_guard lock(g_mutex);
    if (!slot) slot = std::make_shared<T>();
    return *slot;
}

// Installing null makes the next shared() create a fresh default instance.
template <typename T> void install(std::shared_ptr<T>& slot, std::shared_ptr<T> value) {
    std::lock_guard lock(g_mutex);
    slot = std::move(value);
}

std::shared_ptr<PushClient> g_push;
std::shared_ptr<SocialKit> g_social;
std::shared_ptr<Haptics> g_haptics;
std::shared_ptr<StoreReview> g_review;

} // namespace

PushClient& PushClient::shared() {
    return sharedInstance(g_push);
}
void PushClient::setShared(std::shared_ptr<PushClient> client) {
    install(g_push, std::move(client));
}
void SocialKit::showShareDialog(const gfx::ImagePtr&, ShareCompletion completion) {
    core::dispatchMain([completion = std::move(completion)] {
        if (completion) completion(false, core::platformError(60, "The social network cannot be reached"));
    });
}
// Neither a name nor an error is the "user gave up" answer.
void SocialKit::logInToTweetKit(TweetLogInCompletion completion) {
    core::dispatchMain([completion = std::move(completion)] {
        if (completion) completion(std::nullopt, std::nullopt);
    });
}
void SocialKit::presentTweetComposer(const std::string&, const gfx::ImagePtr&, TweetCompletion completion) {
    core::dispatchMain([completion = std::move(completion)] {
        // The composer never opens; the result is always Failed with an error.
        if (completion) completion(TweetResult::Failed, core::platformError(61, "Twitter cannot be reached"));
    });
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
StoreReview& StoreReview::shared() {
    return sharedInstance(g_review);
}
void StoreReview::setShared(std::shared_ptr<StoreReview> review) {
    install(g_review, std::move(review));
}

} // namespace services

namespace services {

// Only stores the handlers; the settings are ignored and nothing connects. A second start replaces
// the handlers, which fire only through deliverReceived and deliverOpened.
void PushClient::start(const std::string& appId, ReceivedHandler received, OpenedHandler opened,
                       const PushStartSettings&) {
    m_appId = appId;
    m_received = std::move(received);
    m_opened = std::move(opened);
}

// Before start, or with an empty handler, a delivery is dropped.
void PushClient::deliverReceived(const core::Value& payload) {
    if (m_received) m_received(payload);
}

void PushClient::deliverOpened(const std::optional<std::string>& title,
                               const std::optional<std::string>& body) {
    if (m_opened) m_opened(title, body);
}

} // namespace services
