#pragma once
// Search-ads attribution: which advertising campaign brought the user, asked once per installation
// from the platform's attribution service and kept in the keychain store. Linux has no such
// service, so the application's provider offers no request; tests install one that answers.

#include "platform/core/Clock.h"
#include "platform/core/Value.h"

#include <functional>
#include <optional>
#include <string>

// The platform's attribution service. The handler receives the details dictionary (or null) and
// may run on any thread.
class SCBAttributionProvider {
public:
    virtual ~SCBAttributionProvider() = default;
    virtual bool offersAttributionDetails() const = 0;
    virtual void requestAttributionDetails(std::function<void(const core::Value& details)> handler) = 0;
};

// Linux: the request is not offered.
class SCBNoAttributionProvider : public SCBAttributionProvider {
public:
    bool offersAttributionDetails() const override { return false; }
    void requestAttributionDetails(std::function<void(const core::Value&)>) override {}
};

// What is kept of an answer.
class SCBSearchAdsAttribution {
public:
    static constexpr const char* kKeychainKey = "SearchAdsAttribution";

    // The record to store for an attribution answer, or none when nothing is to be written
    // (keychainHasRecord: the kKeychainKey entry already exists).
    static std::optional<core::Value> attributionRecord(const core::Value& details, bool keychainHasRecord);
    // "yyyy-MM-dd'T'HH:mm:ss'Z'" in GMT, or none.
    static std::optional<core::Date> parseAttributionDate(const std::string& text);
};
