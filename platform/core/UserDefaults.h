#pragma once
// UserDefaults holds the application's settings and counters: one dictionary per suite, kept in
// memory and written as an XML property list "<data folder>/Preferences/<suite>.plist" by
// synchronize(). The standard suite is "Scriblo"; other suites (the application-group container
// "group.DM.Scriblo") are named. Every method is safe from any thread.
//
// Reads fall back to the registered defaults, then to the type's zero value. synchronize() writes
// the suite when it changed (atomically: the previous file stays whole if the write fails), or
// else reads the file again when another process replaced it. A damaged file is set aside with a
// log line and the suite starts empty, and so is a file larger than the suite's bound (a settings
// file holds a few kilobytes; parsing a huge one would hold up the start); a file that is there
// but cannot be read is never written over (synchronize() fails). Dates keep whole seconds in the
// file.
//
// The file written never passes the bound it is read up to. When the values would take it past
// the bound, the changes made since the last write that make it larger are refused, the largest
// first and each with a log line naming its key, until the rest fits; the refused keys keep their
// earlier values. When the file would pass the bound without any of them (one written more tightly
// by another program, whose layout ours does not keep), nothing is written: synchronize() fails,
// the file stays as it is and the changes are kept in memory.
//
// A write hold (holdWrites()) gathers the writes of a busy moment, such as the start before the
// first frame: while one is held, synchronize() keeps what changed in memory (reads see it at
// once) and the last hold to go writes each changed suite once. synchronizeAll() writes at once,
// hold or not, so quitting or leaving the foreground loses nothing.

#include "platform/core/Error.h"
#include "platform/core/PropertyListFile.h"
#include "platform/core/Value.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace core {

class UserDefaults {
public:
    // The largest settings file read, and written, unless a suite is given another bound: far above
    // what settings and counters take, with room for the picture of a watermark of older versions
    // that is imported from the standard suite (a logo's PNG of a megabyte or two, which the file
    // holds in base64).
    static constexpr std::size_t kMaximumFileSize = std::size_t(4) << 20;

    // The suite of the current data folder; a test that moves the data folder gets a fresh one.
    static UserDefaults& standard();
    // A named suite, e.g. "group.DM.Scriblo". A name that is not a plain file name gives a suite
    // that lives in memory only (and logs once). Its file may be as large as the largest bound
    // any caller gave for it (a suite that carries pictures needs more than the default).
    static UserDefaults& suite(std::string_view name, std::size_t maximumFileSize = kMaximumFileSize);
    // synchronize() on every suite made so far, e.g. when the application leaves the foreground.
    static Result<void> synchronizeAll();
    // Defers synchronize()'s writes until the returned token's last copy goes (from any thread);
    // holds may overlap.
    using WriteHold = std::shared_ptr<void>;
    [[nodiscard("keep the hold for as long as writes wait")]] static WriteHold holdWrites();

    // A suite backed by the given file, read when it holds at most maximumFileSize bytes.
    explicit UserDefaults(std::filesystem::path file, std::size_t maximumFileSize = kMaximumFileSize);
    // What waits for a write hold is dropped with it.
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const std::filesystem::path& file() const { return m_file; }

    // The stored value, else the registered one, else a null Value.
    Value objectForKey(std::string_view key) const;
    bool has(std::string_view key) const { return !objectForKey(key).isNull(); }

    // Numbers read across integer and real (reals toward zero); booleans read as 0 or 1.
    std::int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    // Booleans, or numbers other than 0.
    bool boolForKey(std::string_view key) const;
    std::optional<std::string> stringForKey(std::string_view key) const;
    std::optional<Data> dataForKey(std::string_view key) const;
    std::optional<Date> dateForKey(std::string_view key) const;
    std::optional<Value::Array> arrayForKey(std::string_view key) const;
    std::optional<Value::Dictionary> dictionaryForKey(std::string_view key) const;

    // A null Value removes the key. Removing a key that is not stored, or storing the value it
    // holds, is no change: synchronize() has nothing to write for it.
    void setObject(Value value, std::string_view key);
    void setInteger(std::int64_t value, std::string_view key) { setObject(Value(value), key); }
    void setBool(bool value, std::string_view key) { setObject(Value(value), key); }
    void setDouble(double value, std::string_view key) { setObject(Value(value), key); }
    void setString(std::string value, std::string_view key) { setObject(Value(std::move(value)), key); }
    void setData(Data value, std::string_view key) { setObject(Value(std::move(value)), key); }
    void setDate(Date value, std::string_view key) { setObject(Value(value), key); }
    void setArray(Value::Array value, std::string_view key) { setObject(Value(std::move(value)), key); }
    void setDictionary(Value::Dictionary value, std::string_view key) {
        setObject(Value(std::move(value)), key);
    }
    void remove(std::string_view key);

    // Values read when a key is not stored; they are never written to the file.
    void registerDefaults(const Value::Dictionary& defaults);

    Result<void> synchronize();

    // Logs that settings could not be written, once for each cause: the same failure again (each
    // change made while the folder is read-only) adds no line until a write succeeds.
    static void logWriteFailure(const Error& error);

private:
    Result<void> synchronizeNow();
    // The file's bytes for the values, within the bound: see the refusals above.
    Result<Data> fileDataWithinBound();
    void loadIfNeeded() const;
    void reload() const;

    const std::filesystem::path m_file;
    mutable std::mutex m_mutex;
    std::size_t m_maximumFileSize;
    mutable bool m_loaded = false;
    mutable Value::Dictionary m_values;
    mutable std::optional<detail::FileStamp> m_seen; // the file as last read or written
    mutable bool m_unreadable = false;               // the file is there but could not be read
    Value::Dictionary m_registered;
    bool m_changed = false;
    // For each key changed since the file was last read or written, its value then (none: absent).
    mutable std::map<std::string, std::optional<Value>> m_before;
};

} // namespace core
