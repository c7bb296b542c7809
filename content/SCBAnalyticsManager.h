#pragma once
// SCBAnalyticsManager is the application's one door to usage analytics: it names the user by a
// random per-install identifier (SCBAnalyticsUserId), forwards named events (with parameters whose
// values are strings or numbers) and error reports to a sink (SCBAnalyticsSink), and once per
// installation asks a search-ads attribution provider which campaign brought the user, keeping the
// answer in the keychain store (SCBSearchAdsAttribution).
//
// The shared manager writes to the JSON-lines file "analytics.jsonl" in the data folder, or to an
// HTTPS collector when "analytics.collectorURL" is configured; its attribution provider offers no
// request, so checkSearchAdsAttribution does nothing on Linux. Once made, the shared manager is also
// the sender of the usage events of the foundation layer's screens (foundation/SCBUsageEvents.h).

#include "content/SCBAnalyticsSink.h"
#include "content/SCBSearchAdsAttribution.h"
#include "platform/core/KeychainStore.h"

#include <memory>
#include <string>

class SCBAnalyticsManager {
public:
    static SCBAnalyticsManager& sharedManager();

    // The manager over a given sink, provider and keychain store (tests; the shared one uses the
    // defaults). The store must outlive every attribution request.
    SCBAnalyticsManager(std::unique_ptr<SCBAnalyticsSink> sink, std::string userId,
                        std::unique_ptr<SCBAttributionProvider> provider, core::KeychainStore& keychain);

    void logEvent(const std::string& name);
    void logEvent(const std::string& name, const SCBAnalyticsParameters& parameters);
    void logError(const std::string& errorId, const std::string& message, const std::string& exception = {});
    void checkSearchAdsAttribution();

    const std::string& userId() const { return m_userId; }

private:
    std::unique_ptr<SCBAnalyticsSink> m_sink;
    std::string m_userId;
    std::unique_ptr<SCBAttributionProvider> m_provider;
    core::KeychainStore* m_keychain;
};
