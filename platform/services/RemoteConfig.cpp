/*
 * Keeps remote configuration values in a State that the RemoteConfig shares with its pending
 * fetch. The constructor loads the saved values. fetchAndActivate either answers from the last
 * fetch or issues one GET, and that answer replaces the activated values and is saved back.
 * Lookups prefer activated values over defaults. The HTTP callback holds only a weak reference to
 * State, so an answer arriving after the RemoteConfig is gone is dropped. Every completion is
 * handed to core::dispatchMain rather than called directly.
 */
#include "platform/services/RemoteConfig.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Clock.h"
#include "platform/core/Config.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Resources.h"
#include "platform/net/HttpClient.h"
#include "platform/services/CloudError.h"

#include <cstdlib>

namespace services {

namespace {

// Caps both the saved state file and the HTTP answer body at 1,048,576 bytes.
constexpr std::size_t kMaximumAnswerSize = 1u << 20;

} // namespace

// Held through a shared_ptr so the fetch callback can keep a weak_ptr to it; task is the fetch in
// flight, reset once its answer is handled on the main queue.
struct RemoteConfig::State {
    std::string url;
    std::filesystem::path stateFile;
    net::HttpClient* client = nullptr;
    // 43200 seconds, that is 12 hours between network fetches.
    double minimumFetchInterval = 43200;
    core::Value::Dictionary defaults;
    core::Value::Dictionary activated;
    std::optional<double> lastFetch; // seconds since 1970
    net::HttpTaskPtr task;

    // A missing, oversized or non-JSON state file leaves activated empty and lastFetch unset, so
    // the first fetchAndActivate goes to the network.
    void load() {
        auto data = core::readFileData(stateFile, kMaximumAnswerSize);
        if (!data) return;
        auto saved = core::Value::fromJson(std::string(data->begin(), data->end()));
        if (!saved) return;
        if (const auto* entries = (*saved)["entries"].dictionary()) activated = *entries;
        lastFetch = (*saved)["fetched"].real();
    }
    // Only called after a successful fetch has set lastFetch. A failed write is only logged, and
    // the values stay activated in memory for this run.
    void save() const {
        const std::string json =
            core::Value(core::Value::Dictionary{{"entries", core::Value(activated)},
                                                {"fetched", core::Value(lastFetch.value_or(0))}})
                .toJson();
        if (!core::writeFileAtomically(stateFile, core::Data(json.begin(), json.end())))
            core::log("remote config: the fetched values could not be kept");
    }
};

// Made on the first call and never deleted, so its destructor never runs and never cancels a
// fetch.
RemoteConfig& RemoteConfig::shared() {
    static RemoteConfig* config = new RemoteConfig(core::Config::shared().string("cloud.remoteConfigURL"),
                                                   core::paths::dataFolder() / "remote-config.json");
    return *config;
}

RemoteConfig::RemoteConfig(std::string url, std::filesystem::path stateFile)
    : RemoteConfig(std::move(url), std::move(stateFile), net::HttpClient::shared()) {}

RemoteConfig::RemoteConfig(std::string url, std::filesystem::path stateFile, net::HttpClient& client)
    : m_state(std::make_shared<State>()) {
    m_state->url = std::move(url);
    m_state->stateFile = std::move(stateFile);
    m_state->client = &client;
    // The saved values are active from construction, before any fetch.
    m_state->load();
}

RemoteConfig::~RemoteConfig() {
    // Cancels a fetch still in flight; should its callback run anyway, the weak_ptr no longer
    // locks once m_state is gone.
    if (m_state->task) m_state->task->cancel();
}

void RemoteConfig::setMinimumFetchInterval(double seconds) {
    m_state->minimumFetchInterval = seconds;
}

core::Result<void> RemoteConfig::setDefaultsFromPlist(std::string_view resourceName) {
    // Cleared first so that every failure below leaves the defaults empty.
    m_state->defaults.clear();
    auto path = core::Resources::pathForResource(resourceName, "plist");
    if (!path) return core::platformError(2, "The remote configuration defaults are missing.");
    auto data = core::readFileData(*path, kMaximumAnswerSize);
    if (!data) return data.error();
    auto list = core::PropertyList::read(*data);
    if (!list) return list.error();
    const auto* dictionary = list->dictionary();
    if (!dictionary) return core::platformError(2, "The remote configuration defaults are not a dictionary.");
    m_state->defaults = *dictionary;
    return {};
}

void RemoteConfig::setDefaults(core::Value::Dictionary defaults) {
    m_state->defaults = std::move(defaults);
}

void RemoteConfig::fetchAndActivate(FetchCompletion completion) {
    auto state = m_state;
    const double now = core::Clock::current().date().timeIntervalSince1970;
    // Example: with lastFetch 1000 and the interval 43200, at now 20000 the gap 19000 is below the
    // interval, so the saved values are reported; at now 50000 a request is made. The now >=
    // lastFetch test makes a clock set back before the last fetch count as expired.
    if (state->lastFetch && now - *state->lastFetch < state->minimumFetchInterval &&
        now >= *state->lastFetch) {
        core::dispatchMain([completion] {
            if (completion) completion(RemoteConfigFetchStatus::SuccessUsingPreFetchedData, std::nullopt);
        });
        return;
    }
    // No request without an address; the values already activated stay.
    if (state->url.empty()) {
        core::dispatchMain([completion] {
            if (completion)
                completion(
                    RemoteConfigFetchStatus::Error,
                    cloudError(kCloudErrorNotConfigured, "No remote configuration address is configured."));
        });
        return;
    }
    net::HttpRequest request;
    request.url = state->url;
    request.timeoutInterval = 60;
    request.maximumBodySize = kMaximumAnswerSize;
    std::weak_ptr<State> weakState = state;
    state->task = state->client->start(
        std::move(request), [weakState, completion](core::Result<net::HttpResponse> result) {
            core::dispatchMain([weakState, completion, result = std::move(result)] {
                auto state = weakState.lock();
                if (!state) return;
                // Cleared before any outcome, so the destructor no longer cancels a finished task.
                state->task.reset();
                auto fail = [&](core::Error error) {
                    if (completion) completion(RemoteConfigFetchStatus::Error, std::move(error));
                };
                if (!result) return fail(result.error());
                // A response that isSuccess rejects fails with its status code quoted in the
                // message.
                if (!result->isSuccess())
                    return fail(
                        cloudError(kCloudErrorServerError, "The remote configuration answered with status " +
                                                               std::to_string(result->statusCode) + "."));
                auto answer = core::Value::fromJson(std::string(result->body.begin(), result->body.end()));
                // Only the "entries" dictionary is read. A non-JSON answer, or one without that
                // dictionary, fails and leaves the activated values and lastFetch as they were, so
                // the next call asks again.
                const core::Value::Dictionary* entries = answer ? (*answer)["entries"].dictionary() : nullptr;
                if (!entries)
                    return fail(
                        cloudError(kCloudErrorBadAnswer, "The remote configuration answer is not valid."));
                // The answer replaces the activated set as a whole: a key absent from it falls
                // back to its default, not to its previously fetched value.
                state->activated = *entries;
                // The time the answer arrived, not when it was requested, starts the next minimum
                // interval.
                state->lastFetch = core::Clock::current().date().timeIntervalSince1970;
                state->save();
                if (completion) completion(RemoteConfigFetchStatus::SuccessFetchedFromRemote, std::nullopt);
            });
        });
}

core::Value RemoteConfig::configValueForKey(std::string_view key) const {
    const std::string name(key);
    // An activated entry hides the default of the same key.
    if (auto it = m_state->activated.find(name); it != m_state->activated.end()) return it->second;
    if (auto it = m_state->defaults.find(name); it != m_state->defaults.end()) return it->second;
    return core::Value();
}

std::optional<double> RemoteConfig::numberForKey(std::string_view key) const {
    const core::Value value = configValueForKey(key);
    if (value.isNull()) return std::nullopt;
    // Example: the number 3 gives 3, true gives 1, "4" gives 4, "2.5x" gives 2.5 because strtod
    // stops at the x, and "high" gives 0 because end stays at the start. Arrays and dictionaries
    // also give 0, below.
    if (auto number = value.real()) return *number;
    if (const bool* flag = value.boolean()) return *flag ? 1.0 : 0.0;
    if (const std::string* text = value.string()) {
        char* end = nullptr;
        const double number = std::strtod(text->c_str(), &end);
        return end != text->c_str() ? number : 0.0;
    }
    return 0.0;
}

} // namespace services
