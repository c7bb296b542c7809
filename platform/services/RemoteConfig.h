#pragma once
// RemoteConfig holds values the application can change without a new release (the render
// quality of exports): defaults from a resource property list, replaced by the values of the last
// successful fetch. A fetch is one GET of the configured address answering
//   {"entries": {"quality_old_device": "4", ...}}
// (values as text or numbers). The activated values and the time of the fetch are kept in
// "remote-config.json" in the data folder, so a restart within the minimum fetch interval uses
// them without asking again. Every method runs on the main thread; completions run on the main
// queue after the call has returned.

#include "platform/core/Error.h"
#include "platform/core/Value.h"
#include "platform/net/Forward.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace services {

enum class RemoteConfigFetchStatus {
    SuccessFetchedFromRemote,   // new values were fetched and activated
    SuccessUsingPreFetchedData, // within the minimum interval: the values of the last fetch stay
    Error,
};

class RemoteConfig {
public:
    using FetchCompletion =
        std::function<void(RemoteConfigFetchStatus status, std::optional<core::Error> error)>;

    // The application's configuration, fetched from "cloud.remoteConfigURL".
    static RemoteConfig& shared();

    RemoteConfig(std::string url, std::filesystem::path stateFile);
    RemoteConfig(std::string url, std::filesystem::path stateFile, net::HttpClient& client);
    ~RemoteConfig();
    RemoteConfig(const RemoteConfig&) = delete;
    RemoteConfig& operator=(const RemoteConfig&) = delete;

    void setMinimumFetchInterval(double seconds);
    // The defaults from a resource property list ("RemoteConfigDefaults"); an Error when it is
    // missing or not a dictionary (the defaults are then empty).
    core::Result<void> setDefaultsFromPlist(std::string_view resourceName);
    void setDefaults(core::Value::Dictionary defaults);

    void fetchAndActivate(FetchCompletion completion);

    // The activated value, else the default; null when neither holds the key.
    core::Value configValueForKey(std::string_view key) const;
    // The value as a number: numbers as they are, text read as a decimal number (0 when it is
    // none), booleans as 0 or 1; none when neither the activated values nor the defaults hold it.
    std::optional<double> numberForKey(std::string_view key) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace services
