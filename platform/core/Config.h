#pragma once
// The application's configuration: service addresses, keys and the fixed account, store links and
// desktop settings. Read once from, in rising priority:
//   1. the "config.default" resource (resources/config.default.json), which names every key;
//   2. the user's file, paths::configFile();
//   3. environment variables: key "stock.pixabayKey" is read from SCRIBLO_STOCK_PIXABAYKEY.
// A missing or malformed user file, or anything but a regular file of at most 1 MiB in its place,
// gives a log line and the defaults; never a failure, and never a wait.
// Values may be secrets: Config never logs or prints a value, but for a number out of the range a
// caller gives it (numberWithin).

#include "platform/core/Value.h"

#include <mutex>
#include <string>
#include <string_view>

namespace core {

class Config {
public:
    static Config& shared();

    Value value(std::string_view key) const;
    std::string string(std::string_view key, std::string fallback = {}) const;
    double number(std::string_view key, double fallback = 0) const;
    bool boolean(std::string_view key, bool fallback = false) const;
    // The number at key, within [lowest, highest]. A value outside the range is taken as the
    // nearer bound, and one that is not a number as the fallback, each with a log line naming the
    // key, the value given and the value used (only numbers of such settings are ever logged).
    double numberWithin(std::string_view key, double fallback, double lowest, double highest) const;

    // Rereads every source (tests change the environment or files, then reload).
    void reload();
    // Sets a value in memory for the rest of the run (tests).
    void set(std::string key, Value value);

    // SCRIBLO_ + the key upper-cased with every other character than a letter or digit as "_".
    static std::string environmentName(std::string_view key);

private:
    Config();
    mutable std::mutex m_mutex;
    Value::Dictionary m_values;
};

} // namespace core
