#pragma once
// The default analytics sink: one JSON record per line, appended to a file the owner alone may read.

#include "content/SCBAnalyticsSink.h"

#include <filesystem>
#include <mutex>

class SCBJsonLinesAnalyticsSink : public SCBJsonAnalyticsSink {
public:
    explicit SCBJsonLinesAnalyticsSink(std::filesystem::path file);
    const std::filesystem::path& file() const { return m_file; }

protected:
    void writeRecord(std::string json) override;

private:
    std::filesystem::path m_file;
    std::mutex m_mutex;
};
