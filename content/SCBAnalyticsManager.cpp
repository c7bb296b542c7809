#include "content/SCBAnalyticsManager.h"

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Uuid.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Url.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

nlohmann::json parametersJson(const SCBAnalyticsParameters& parameters) {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : parameters)
        std::visit([&, &key = key](const auto& v) { object[key] = v; }, value);
    return object;
}

double now() {
    return core::Clock::current().date().timeIntervalSince1970;
}

nlohmann::json eventJson(const std::string& userId, const std::string& name,
                         const SCBAnalyticsParameters& parameters) {
    nlohmann::json record = {{"time", now()}, {"user", userId}, {"event", name}};
    if (!parameters.empty()) record["parameters"] = parametersJson(parameters);
    return record;
}

nlohmann::json errorJson(const std::string& userId, const std::string& errorId, const std::string& message,
                         const std::string& exception) {
    nlohmann::json record = {{"time", now()}, {"user", userId}, {"error", errorId}, {"message", message}};
    if (!exception.empty()) record["exception"] = exception;
    return record;
}

std::string dumpJson(const nlohmann::json& json) {
    // Event names and parameters come from our screens, but a text with broken UTF-8 must not throw.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// NSString's boolValue: YES when the first character after blanks is Y, y, T, t or a digit 1-9.
bool stringBool(const std::string& text) {
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    return false;
}

bool valueBool(const core::Value& value) {
    if (const bool* b = value.boolean()) return *b;
    if (const std::string* s = value.string()) return stringBool(*s);
    if (auto n = value.real()) return *n != 0;
    return false;
}

// A string field of the details; numbers are accepted in their decimal form.
std::optional<std::string> valueString(const core::Value& value) {
    if (const std::string* s = value.string()) return *s;
    if (auto i = value.integer(); i && value.kind() == core::Value::Kind::Integer) return std::to_string(*i);
    return std::nullopt;
}

} // namespace

// MARK: - Sinks

SCBJsonLinesAnalyticsSink::SCBJsonLinesAnalyticsSink(std::filesystem::path file)
    : m_file(std::move(file)) {}

void SCBJsonLinesAnalyticsSink::logEvent(const std::string& userId, const std::string& name,
                                         const SCBAnalyticsParameters& parameters) {
    append(dumpJson(eventJson(userId, name, parameters)));
}

void SCBJsonLinesAnalyticsSink::logError(const std::string& userId, const std::string& errorId,
                                         const std::string& message, const std::string& exception) {
    append(dumpJson(errorJson(userId, errorId, message, exception)));
}

void SCBJsonLinesAnalyticsSink::append(const std::string& line) {
    std::lock_guard lock(m_mutex);
    // One write per record with O_APPEND, so a crash never leaves half a line in the middle.
    const int fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        core::log("analytics: cannot open the event log");
        return;
    }
    const std::string text = line + "\n";
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        core::log("analytics: cannot write the event log");
    ::close(fd);
}

// The records waiting for the collector. Each completion sends the next one, so at most one request
// is in flight and no thread waits for an answer.
struct SCBHttpsAnalyticsSink::Outbox : std::enable_shared_from_this<Outbox> {
    std::string url;
    std::string apiKey;
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<std::string> waiting;
    bool sending = false;

    void sendNext() {
        net::HttpRequest request;
        {
            std::lock_guard lock(mutex);
            if (waiting.empty()) {
                sending = false;
                idle.notify_all();
                return;
            }
            request.body = std::move(waiting.front());
            waiting.pop_front();
        }
        request.url = url;
        request.method = net::HttpMethod::Post;
        request.headers = {{"Content-Type", "application/json"}};
        if (!apiKey.empty()) request.headers.emplace_back("X-Api-Key", apiKey);
        request.timeoutInterval = 10;
        net::HttpClient::shared().start(std::move(request),
                                        [self = shared_from_this()](core::Result<net::HttpResponse> result) {
                                            if (!result)
                                                core::log("analytics: the collector could not be reached (",
                                                          result.error().description, ")");
                                            self->sendNext();
                                        });
    }
};

std::unique_ptr<SCBHttpsAnalyticsSink> SCBHttpsAnalyticsSink::create(const std::string& collectorURL,
                                                                     const std::string& apiKey) {
    if (!net::checkFetchableURL(collectorURL)) return nullptr;
    return std::unique_ptr<SCBHttpsAnalyticsSink>(new SCBHttpsAnalyticsSink(collectorURL, apiKey));
}

SCBHttpsAnalyticsSink::SCBHttpsAnalyticsSink(std::string url, std::string apiKey)
    : m_outbox(std::make_shared<Outbox>()) {
    m_outbox->url = std::move(url);
    m_outbox->apiKey = std::move(apiKey);
}

void SCBHttpsAnalyticsSink::logEvent(const std::string& userId, const std::string& name,
                                     const SCBAnalyticsParameters& parameters) {
    post(dumpJson(eventJson(userId, name, parameters)));
}

void SCBHttpsAnalyticsSink::logError(const std::string& userId, const std::string& errorId,
                                     const std::string& message, const std::string& exception) {
    post(dumpJson(errorJson(userId, errorId, message, exception)));
}

void SCBHttpsAnalyticsSink::waitIdle() {
    std::unique_lock lock(m_outbox->mutex);
    m_outbox->idle.wait(lock, [this] { return !m_outbox->sending; });
}

void SCBHttpsAnalyticsSink::post(std::string body) {
    {
        std::lock_guard lock(m_outbox->mutex);
        m_outbox->waiting.push_back(std::move(body));
        if (m_outbox->sending) return;
        m_outbox->sending = true;
    }
    m_outbox->sendNext();
}

// MARK: - Manager

SCBAnalyticsManager& SCBAnalyticsManager::sharedManager() {
    static SCBAnalyticsManager manager = [] {
        const std::filesystem::path folder = core::paths::dataFolder();
        const std::string collector = core::Config::shared().string("analytics.collectorURL");
        std::unique_ptr<SCBAnalyticsSink> sink;
        if (!collector.empty()) {
            sink =
                SCBHttpsAnalyticsSink::create(collector, core::Config::shared().string("analytics.apiKey"));
            if (!sink)
                core::log("analytics: the collector address is not https; events stay in the local log");
        }
        if (!sink) sink = std::make_unique<SCBJsonLinesAnalyticsSink>(folder / "analytics.jsonl");
        return SCBAnalyticsManager(std::move(sink), installUserId(folder),
                                   std::make_unique<SCBNoAttributionProvider>(),
                                   core::KeychainStore::shared());
    }();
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
    if (m_sink) m_sink->logEvent(m_userId, name, parameters);
}

void SCBAnalyticsManager::logError(const std::string& errorId, const std::string& message,
                                   const std::string& exception) {
    if (m_sink) m_sink->logError(m_userId, errorId, message, exception);
}

void SCBAnalyticsManager::checkSearchAdsAttribution() {
    if (!m_provider || !m_provider->offersAttributionDetails()) return;
    // The handler may run on any thread; it touches only the keychain store, which is thread-safe.
    m_provider->requestAttributionDetails([keychain = m_keychain](const core::Value& details) {
        const bool hasRecord = keychain->has(kAttributionKeychainKey);
        if (auto record = attributionRecord(details, hasRecord)) {
            if (auto written = keychain->setValue(*record, kAttributionKeychainKey); !written)
                core::log("analytics: the attribution record could not be stored");
        }
    });
}

std::string SCBAnalyticsManager::installUserId(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / "analytics-user-id";
    {
        std::ifstream in(file);
        std::string stored;
        if (in && std::getline(in, stored) && core::isUuidString(stored)) return stored;
    }
    const std::string id = core::uuidString();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Written to a temporary file and renamed, so a half-written id is never read back.
    const std::filesystem::path temporary = folder / "analytics-user-id.tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const std::string text = id + "\n";
        const bool written =
            ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
        ::close(fd);
        if (written) std::filesystem::rename(temporary, file, error);
        if (!written || error) std::filesystem::remove(temporary, error);
    }
    return id;
}

std::optional<core::Date> SCBAnalyticsManager::parseAttributionDate(const std::string& text) {
    std::tm parts{};
    const char* end = ::strptime(text.c_str(), "%Y-%m-%dT%H:%M:%SZ", &parts);
    if (!end || *end != '\0') return std::nullopt;
    const time_t seconds = ::timegm(&parts);
    return core::Date{static_cast<double>(seconds)};
}

std::optional<core::Value> SCBAnalyticsManager::attributionRecord(const core::Value& details,
                                                                  bool keychainHasRecord) {
    const core::Value::Dictionary* outer = details.dictionary();
    if (!outer || outer->empty()) return std::nullopt;
    const core::Value& fields = outer->begin()->second;
    if (!fields.dictionary() || !fields.contains("iad-keyword")) return std::nullopt;

    const bool attributed = valueBool(fields["iad-attribution"]);
    const std::optional<std::string> adGroupId = valueString(fields["iad-adgroup-id"]);
    if (!attributed || keychainHasRecord || adGroupId == "1234567890") return std::nullopt;

    core::Value::Dictionary record;
    const std::string keyword = valueString(fields["iad-keyword"]).value_or("");
    record["iadKeyword"] = keyword.empty() ? std::string("Blank Keyword") : keyword;
    for (const auto& [source, target] : {std::pair{"iad-click-date", "iadClickDate"},
                                         std::pair{"iad-conversion-date", "iadConversionDate"}}) {
        if (auto text = valueString(fields[source]))
            if (auto date = parseAttributionDate(*text)) record[target] = *date;
    }
    for (const auto& [source, target] : {std::pair{"iad-campaign-name", "iadCampaignName"},
                                         std::pair{"iad-adgroup-name", "iadAdgroupName"}}) {
        if (auto text = valueString(fields[source])) record[target] = *text;
    }
    record["logged"] = false;
    return core::Value(std::move(record));
}
