#pragma once
// The analytics sink for a collector: posts each JSON record through the application's HTTP client,
// one request at a time in the order of the records, with the API key in a header (never logged).
// Only addresses the client may fetch are accepted (https, on redirects too). Failures are dropped
// with a log line: analytics report nothing back.

#include "content/SCBAnalyticsSink.h"

#include <memory>
#include <string>

class SCBHttpsAnalyticsSink : public SCBJsonAnalyticsSink {
public:
    // None for an address that is not https (plain http to a loopback host where tests allow it).
    static std::unique_ptr<SCBHttpsAnalyticsSink> create(const std::string& collectorURL,
                                                         const std::string& apiKey);
    // Blocks until every record handed over so far has been sent or dropped (tests, shutdown).
    void waitIdle();

protected:
    void writeRecord(std::string json) override;

private:
    struct Outbox;
    SCBHttpsAnalyticsSink(std::string url, std::string apiKey);
    std::shared_ptr<Outbox> m_outbox;
};
