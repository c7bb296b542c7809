#pragma once
// SCBAnalyticsManager is the application's one door to usage analytics: it names the user by a
// random per-install identifier, forwards named events (with parameters whose values are strings
// or numbers) and error reports to a sink, and once per installation asks a search-ads attribution
// provider which campaign brought the user, keeping the answer in the keychain store.
//
// Linux has no analytics SDK and no search-ads service: the sink is a JSON-lines file in the data
// folder, or an HTTPS collector when "analytics.collectorURL" is configured; the attribution
// provider by default offers no request, so checkSearchAdsAttribution does nothing.

#include "platform/core/Clock.h"
#include "platform/core/KeychainStore.h"
#include "platform/core/Value.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

// A parameter value: the screens send texts, and a few send counts.
using SCBAnalyticsValue = std::variant<std::string, std::int64_t, double>;
using SCBAnalyticsParameters = std::map<std::string, SCBAnalyticsValue>;

// Where events go. Implementations must be safe to call from any thread.
class SCBAnalyticsSink {
public:
    virtual ~SCBAnalyticsSink() = default;
    virtual void logEvent(const std::string& userId, const std::string& name,
                          const SCBAnalyticsParameters& parameters) = 0;
    virtual void logError(const std::string& userId, const std::string& errorId, const std::string& message,
                          const std::string& exception) = 0;
};

// One JSON object per line, appended to a file: {"time":..., "user":..., "event":..., "parameters":{...}}.
class SCBJsonLinesAnalyticsSink : public SCBAnalyticsSink {
public:
    explicit SCBJsonLinesAnalyticsSink(std::filesystem::path file);
    void logEvent(const std::string& userId, const std::string& name,
                  const SCBAnalyticsParameters& parameters) override;
    void logError(const std::string& userId, const std::string& errorId, const std::string& message,
                  const std::string& exception) override;
    const std::filesystem::path& file() const { return m_file; }

private:
    void append(const std::string& line);
    std::filesystem::path m_file;
    std::mutex m_mutex;
};

// Posts each record as JSON to a collector through the application's HTTP client, one request at a
// time in the order of the records, with the API key in a header (never logged). Only addresses the
// client may fetch are accepted (https, on redirects too). Failures are dropped with a log line:
// analytics report nothing back.
class SCBHttpsAnalyticsSink : public SCBAnalyticsSink {
public:
    // None for an address that is not https (plain http to a loopback host where tests allow it).
    static std::unique_ptr<SCBHttpsAnalyticsSink> create(const std::string& collectorURL,
                                                         const std::string& apiKey);
    void logEvent(const std::string& userId, const std::string& name,
                  const SCBAnalyticsParameters& parameters) override;
    void logError(const std::string& userId, const std::string& errorId, const std::string& message,
                  const std::string& exception) override;
    // Blocks until every record handed over so far has been sent or dropped (tests, shutdown).
    void waitIdle();

private:
    struct Outbox;
    SCBHttpsAnalyticsSink(std::string url, std::string apiKey);
    void post(std::string body);
    std::shared_ptr<Outbox> m_outbox;
};

// The platform's search-ads attribution service. The handler receives the details dictionary (or
// null) and may run on any thread.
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

    // The per-install user id kept in the given folder (made on first use): a random UUID, never a
    // hardware or machine identifier.
    static std::string installUserId(const std::filesystem::path& folder);
    // The record to store for an attribution answer, or none when nothing is to be written
    // (keychainHasRecord: the "SearchAdsAttribution" entry already exists).
    static std::optional<core::Value> attributionRecord(const core::Value& details, bool keychainHasRecord);
    // "yyyy-MM-dd'T'HH:mm:ss'Z'" in GMT, or none.
    static std::optional<core::Date> parseAttributionDate(const std::string& text);

    static constexpr const char* kAttributionKeychainKey = "SearchAdsAttribution";

private:
    std::unique_ptr<SCBAnalyticsSink> m_sink;
    std::string m_userId;
    std::unique_ptr<SCBAttributionProvider> m_provider;
    core::KeychainStore* m_keychain;
};
