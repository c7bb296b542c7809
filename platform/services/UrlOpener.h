#pragma once
// Opening addresses outside the program. Every screen goes through UrlOpener::shared(): web pages
// and store links go to the desktop's browser, mail addresses to its mail program, and nothing
// else leaves unless the application named the scheme as one of the apps it hands over to
// (allowAppScheme). "Can open" asks the desktop whether a handler for a scheme is registered; the
// share targets use it to choose between another application and the web fallbacks.
//
// The desktop answers by running programs (xdg-mime, xdg-open), which can take a second or more,
// so screens ask and open with canOpenURLInBackground and openURLInBackground: the work runs on a
// background thread and the answer comes on the main queue. The virtual operations wait for those
// programs and are never called on the main thread.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace services {

// Who asked for an address to be opened. Plain http leaves only for a link the user tapped.
enum class OpenOrigin { Program, UserTap };

class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // Whether a handler is registered for the scheme of `url` ("instagram://app" or "instagram").
    virtual bool canOpenURL(std::string_view url) = 0;
    // Hands `url` to the desktop; false when it is not allowed out or no program took it. A
    // program that takes it and goes on running (a browser) has taken it.
    virtual bool openURL(std::string_view url, OpenOrigin origin = OpenOrigin::Program) = 0;
    // Opens a local file with the desktop's default program for its type, as openURL.
    virtual bool openFile(const std::filesystem::path& file) = 0;

    // Whether `url` may leave the program at all. Safe from any thread.
    bool isAllowed(std::string_view url, OpenOrigin origin) const;
    // A scheme of another application this one hands over to ("clipvista").
    void allowAppScheme(std::string scheme);

    static UrlOpener& shared();
    // The shared opener, held by work that goes on off the main thread while setShared may
    // replace it.
    static std::shared_ptr<UrlOpener> sharedPointer();
    // Installs an opener (tests); null puts the desktop one back.
    static void setShared(std::shared_ptr<UrlOpener> opener);

    // canOpenURL and openURL of the shared opener on a background thread; the completion gets the
    // answer on the main queue. Without a completion, an address that no program could open is
    // said in the progress indicator (showNotOpened).
    static void canOpenURLInBackground(std::string url, std::function<void(bool)> completion);
    static void openURLInBackground(std::string url, OpenOrigin origin,
                                    std::function<void(bool)> completion = {});
    // Opens the first address that has a handler, else `fallback` (may be empty: nothing opens,
    // which without a completion is said to nobody); the completion gets whether something was
    // opened.
    static void openURLOrFallbackInBackground(std::string url, std::string fallback, OpenOrigin origin,
                                              std::function<void(bool)> completion = {});
    // Tells the user, in the progress indicator, that what they asked to open could not be opened.
    // Main thread.
    static void showNotOpened();
    static constexpr const char* kNotOpenedText = "The link could not be opened";

private:
    mutable std::mutex m_schemesMutex;
    std::set<std::string> m_appSchemes;
};

// The lower-cased scheme of `url` (the part before ':'), or "" when it has none or holds characters
// a scheme may not.
std::string urlScheme(std::string_view url);

// The desktop's opener: xdg-open (through launchProgram: still running after its moment to fail, it
// waits for the program it started), and xdg-mime for the handler question.
class DesktopUrlOpener final : public UrlOpener {
public:
    bool canOpenURL(std::string_view url) override;
    bool openURL(std::string_view url, OpenOrigin origin = OpenOrigin::Program) override;
    bool openFile(const std::filesystem::path& file) override;
};

} // namespace services
