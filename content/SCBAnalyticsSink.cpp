/*
 * Turns each event or error into one compact JSON object and passes its text to the subclass's
 * writeRecord. Both log methods stamp the clock's current time and the user id, then add the
 * optional parts only when they are non-empty.
 */
#include "content/SCBAnalyticsSink.h"

#include "platform/core/Clock.h"

#include <nlohmann/json.hpp>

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

// An indent of -1 yields a single line with no breaks, which keeps each record one line in a
// JSON-lines file; invalid UTF-8 is replaced with U+FFFD.
std::string dumpJson(const nlohmann::json& json) {
    // Event names and parameters come from our screens, but a text with broken UTF-8 must not throw.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

void SCBJsonAnalyticsSink::logEvent(const std::string& userId, const std::string& name,
                                    const SCBAnalyticsParameters& parameters) {
    nlohmann::json record = {{"time", now()}, {"user", userId}, {"event", name}};
    // An empty map leaves the key out instead of writing an empty object.
    if (!parameters.empty()) record["parameters"] = parametersJson(parameters);
    writeRecord(dumpJson(record));
}

void SCBJsonAnalyticsSink::logError(const std::string& userId, const std::string& errorId,
                                    const std::string& message, const std::string& exception) {
    nlohmann::json record = {{"time", now()}, {"user", userId}, {"error", errorId}, {"message", message}};
    // An empty exception text is left out, just as empty parameters are.
    if (!exception.empty()) record["exception"] = exception;
    writeRecord(dumpJson(record));
}
