#pragma once
// Stand-ins for the desktop's helper programs (xdg-open, xdg-mime, xdg-email): shell scripts in a
// private folder put first on PATH for as long as the object lives.

#include "tests/support/TestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class FakePrograms {
public:
    FakePrograms()
        : m_path("PATH", (m_dir.path() / "bin").string() + ":/usr/bin:/bin") {
        std::filesystem::create_directories(m_dir.path() / "bin");
    }
    void add(const std::string& name, const std::string& script) {
        std::filesystem::path file = m_dir.path() / "bin" / name;
        writeFile(file, "#!/bin/sh\n" + script);
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }
    std::filesystem::path log() const { return m_dir.path() / "log"; }
    // Each argument on its own line, as the program got it.
    std::vector<std::string> loggedArguments() const {
        std::vector<std::string> lines;
        std::string text = readFile(log());
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }
    std::string logArguments() const {
        return "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log().string() + "'; done\n";
    }
    // A script line that waits until the test opens the gate: a program that keeps running. It
    // also ends when the fakes go, so a test that fails before opening the gate leaves nothing.
    std::string waitForGate() const {
        return "while [ ! -f '" + gate().string() + "' ] && [ -d '" + m_dir.path().string() +
               "' ]; do sleep 0.01; done\n";
    }
    void openGate() const { writeFile(gate(), ""); }
    void closeGate() const { std::filesystem::remove(gate()); }

private:
    std::filesystem::path gate() const { return m_dir.path() / "gate"; }

    TempDir m_dir;
    ScopedEnv m_path;
};

} // namespace testing_support
