#pragma once
// Push notifications. The desktop has no push service: the default client is never authorised,
// has no user id, and its badge and pending requests are nothing to clear. It keeps the handlers
// the application starts it with, so a notification injected from outside (the instance socket,
// a test) reaches the application as a received or an opened one.

#include "platform/core/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace services {

enum class PushPermission { NotDetermined = 0, Denied = 1, Authorized = 2 };

// How notifications show while the application is in front.
enum class PushInFocusDisplay { None = 0, InAppAlert = 1, Notification = 2 };

struct PushStartSettings {
    PushInFocusDisplay inFocusDisplay = PushInFocusDisplay::None;
    // Whether the service asks for permission by itself at start.
    bool autoPrompt = false;
};

class PushClient {
public:
    // A notification that arrived while the application runs: its payload as it came.
    using ReceivedHandler = std::function<void(const core::Value& payload)>;
    // A notification the user opened: its title and body, where it has them.
    using OpenedHandler =
        std::function<void(const std::optional<std::string>& title, const std::optional<std::string>& body)>;

    virtual ~PushClient() = default;
    virtual PushPermission permission() { return PushPermission::Denied; }
    virtual bool isSubscribed() { return false; }
    virtual std::string userId() { return {}; }

    // Starts the service for the application `appId`.
    virtual void start(const std::string& appId, ReceivedHandler received, OpenedHandler opened,
                       const PushStartSettings& settings);
    // Shows the system's permission request; the service keeps the answer.
    virtual void promptForPushNotifications() {}
    virtual void setApplicationIconBadgeNumber(int /*number*/) {}
    virtual void removeAllPendingNotificationRequests() {}
    virtual void cancelAllLocalNotifications() {}

    // Hands a notification to the handlers given at start (nothing before start).
    void deliverReceived(const core::Value& payload);
    void deliverOpened(const std::optional<std::string>& title, const std::optional<std::string>& body);
    const std::string& appId() const { return m_appId; }

    static PushClient& shared();
    static void setShared(std::shared_ptr<PushClient> client);

private:
    std::string m_appId;
    ReceivedHandler m_received;
    OpenedHandler m_opened;
};

} // namespace services
