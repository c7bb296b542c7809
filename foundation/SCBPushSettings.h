#pragma once
// What the system says about notifications. The desktop has no push service, so the installed
// source by default answers "denied" and "no notification types"; tests and a future service
// install their own.

#include <cstdint>
#include <functional>
#include <memory>

enum class SCBNotificationAuthorization { NotDetermined, Denied, Authorized, Provisional };

// The notification types of the settings of systems before 10.0.
enum SCBNotificationTypes : std::uint32_t {
    SCBNotificationTypeNone = 0,
    SCBNotificationTypeBadge = 1 << 0,
    SCBNotificationTypeSound = 1 << 1,
    SCBNotificationTypeAlert = 1 << 2,
};

class SCBPushSettingsSource {
public:
    virtual ~SCBPushSettingsSource() = default;
    // Systems from 10.0 on: the authorisation, delivered on any thread, possibly later.
    virtual void getAuthorizationStatus(std::function<void(SCBNotificationAuthorization)> reply) = 0;
    // Systems before 10.0: the current notification types.
    virtual std::uint32_t currentNotificationTypes() = 0;
};

class SCBNoPushService final : public SCBPushSettingsSource {
public:
    void getAuthorizationStatus(std::function<void(SCBNotificationAuthorization)> reply) override {
        reply(SCBNotificationAuthorization::Denied);
    }
    std::uint32_t currentNotificationTypes() override { return SCBNotificationTypeNone; }
};
