#pragma once
// The analytics sink for a collector: posts each JSON record to an https address, one request at a
// time on a serial background queue, with the API key in a header (never logged). Only https is
// accepted, on redirects too. Failures are dropped: analytics report nothing back.

#include "content/SCBAnalyticsSink.h"
#include "platform/core/Dispatch.h"

#include <memory>
#include <string>

class SCBHttpsAnalyticsSink : public SCBJsonAnalyticsSink {
public:
    // None for an address that is not https.
    static std::unique_ptr<SCBHttpsAnalyticsSink> create(const std::string& collectorURL,
                                                         const std::string& apiKey);
    // Blocks until every record handed over so far has been sent or dropped (tests, shutdown).
    void waitIdle();

protected:
    void writeRecord(std::string json) override;

private:
    SCBHttpsAnalyticsSink(std::string url, std::string apiKey);
    std::string m_url;
    std::string m_apiKey;
    core::SerialQueue m_queue;
};
