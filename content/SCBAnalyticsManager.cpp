/*
 * Builds the one shared analytics manager and sends events, error reports and the attribution
 * check through it. On its first call, sharedManager picks the sink from configuration, reads or
 * makes the install id in the data folder, and makes itself the foundation layer's usage-event
 * sender. After that, each log call goes to the sink together with that id. The attribution check
 * gives the provider a handler that writes only to the keychain store.
 */
#include "content/SCBAnalyticsManager.h"

#include "content/SCBAnalyticsUserId.h"
#include "content/SCBHttpsAnalyticsSink.h"
#include "content/SCBJsonLinesAnalyticsSink.h"
#include "foundation/SCBUsageEvents.h"
#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace {

// The collector when one is configured and it is https, else the local event log.
std::unique_ptr<SCBAnalyticsSink> configuredSink(const std::filesystem::path& folder) {
    // An empty address selects the local file, and the API key is read only when an address is
    // set.
    const std::string collector = core::Config::shared().string("analytics.collectorURL");
    if (!collector.empty()) {
        if (auto sink =
                SCBHttpsAnalyticsSink::create(collector, core::Config::shared().string("analytics.apiKey")))
            return sink;
        // Reached when create gives back no sink for a non-empty address, so the JSON-lines file
        // below takes the events instead.
        core::log("analytics: the collector address is not https; events stay in the local log");
    }
    return std::make_unique<SCBJsonLinesAnalyticsSink>(folder / "analytics.jsonl");
}

} // namespace

SCBAnalyticsManager& SCBAnalyticsManager::sharedManager() {
    // Built once, on the first call, from the prvalue the lambda returns, so the manager is never
    // copied even though it owns unique_ptrs.
    static SCBAnalyticsManager manager = [] {
        const std::filesystem::path folder = core::paths::dataFolder();
        return SCBAnalyticsManager(configuredSink(folder), SCBAnalyticsUserId::installUserId(folder),
                                   std::make_unique<SCBNoAttributionProvider>(),
                                   core::KeychainStore::shared());
    }();
    // The screens of the foundation layer send their events through it too.
    static const bool installed = [] {
        // This static is initialised after manager, so the manager exists before any sender call
        // can arrive; the sender reaches it through sharedManager instead of capturing the local.
        SCBSetUsageEventSender([](const std::string& name, const SCBUsageEventParameters& parameters) {
            // Each usage parameter is turned into an analytics parameter by the map's
            // iterator-pair constructor.
            sharedManager().logEvent(name, SCBAnalyticsParameters(parameters.begin(), parameters.end()));
        });
        return true;
    }();
    (void)installed;
    return manager;
}

SCBAnalyticsManager::SCBAnalyticsManager(std::unique_ptr<SCBAnalyticsSink> sink, std::string userId,
                                         std::unique_ptr<SCBAttributionProvider> provider,
                                         core::KeychainStore& keychain)
    : m_sink(std::move(sink))
    , m_userId(std::move(userId))
    , m_provider(std::move(provider))
    , m_keychain(&keychain) {}

void SCBAnalyticsManager::logEvent(const std::string& name) {
    logEvent(name, {});
}

void SCBAnalyticsManager::logEvent(const std::string& name, const SCBAnalyticsParameters& parameters) {
    // A manager built with no sink drops every event without a message.
    if (m_sink) m_sink->logEvent(m_userId, name, parameters);
}

void SCBAnalyticsManager::logError(const std::string& errorId, const std::string& message,
                                   const std::string& exception) {
    // The same null-sink rule as logEvent: a manager without a sink drops every error report.
    if (m_sink) m_sink->logError(m_userId, errorId, message, exception);
}

void SCBAnalyticsManager::checkSearchAdsAttribution() {
    if (!m_provider || !m_provider->offersAttributionDetails()) return;
    // The handler may run on any thread; it touches only the keychain store, which is thread-safe.
    m_provider->requestAttributionDetails([keychain = m_keychain](const core::Value& details) {
        const char* key = SCBSearchAdsAttribution::kKeychainKey;
        // attributionRecord is told whether the key is already in the store; the store is written
        // only when it returns a record.
        if (auto record = SCBSearchAdsAttribution::attributionRecord(details, keychain->has(key))) {
            if (auto written = keychain->setValue(*record, key); !written)
                core::log("analytics: the attribution record could not be stored");
        }
    });
}
