#pragma once
// Where usage events go. SCBAnalyticsManager hands every event and error report to one sink. The
// application's sinks write each as one JSON object:
//   {"time": seconds since 1970, "user": ..., "event": ..., "parameters": {...}}
//   {"time": ..., "user": ..., "error": ..., "message": ..., "exception": ...}
// with "parameters" and "exception" only when there are some.

#include <cstdint>
#include <map>
#include <string>
#include <variant>

// A parameter value: the screens send texts, and a few send counts.
using SCBAnalyticsValue = std::variant<std::string, std::int64_t, double>;
using SCBAnalyticsParameters = std::map<std::string, SCBAnalyticsValue>;

// Implementations must be safe to call from any thread.
class SCBAnalyticsSink {
public:
    virtual ~SCBAnalyticsSink() = default;
    virtual void logEvent(const std::string& userId, const std::string& name,
                          const SCBAnalyticsParameters& parameters) = 0;
    virtual void logError(const std::string& userId, const std::string& errorId, const std::string& message,
                          const std::string& exception) = 0;
};

// A sink that writes each record as one JSON text; a subclass says where the text goes.
class SCBJsonAnalyticsSink : public SCBAnalyticsSink {
public:
    void logEvent(const std::string& userId, const std::string& name,
                  const SCBAnalyticsParameters& parameters) final;
    void logError(const std::string& userId, const std::string& errorId, const std::string& message,
                  const std::string& exception) final;

protected:
    // One record, without a line end, on the thread that logged it.
    virtual void writeRecord(std::string json) = 0;
};
