#pragma once
// Opening addresses outside the program. Every screen goes through UrlOpener::shared(): web pages
// and store links go to the desktop's browser, mail addresses to its mail program, and nothing
// else leaves unless the application named the scheme as one of the apps it hands over to
// (allowAppScheme). "Can open" asks the desktop whether a handler for a scheme is registered; the
// share targets use it to choose between another application and the web fallbacks.

#include <filesystem>
#include <memory>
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
    // Hands `url` to the desktop; false when it is not allowed out or no program took it.
    virtual bool openURL(std::string_view url, OpenOrigin origin = OpenOrigin::Program) = 0;
    // Opens a local file with the desktop's default program for its type.
    virtual bool openFile(const std::filesystem::path& file) = 0;

    // Whether `url` may leave the program at all.
    bool isAllowed(std::string_view url, OpenOrigin origin) const;
    // A scheme of another application this one hands over to ("clipvista").
    void allowAppScheme(std::string scheme);

    static UrlOpener& shared();
    // Installs an opener (tests); null puts the desktop one back.
    static void setShared(std::shared_ptr<UrlOpener> opener);

private:
    std::set<std::string> m_appSchemes;
};

// The lower-cased scheme of `url` (the part before ':'), or "" when it has none or holds characters
// a scheme may not.
std::string urlScheme(std::string_view url);

// The desktop's opener: xdg-open, and xdg-mime for the handler question.
class DesktopUrlOpener final : public UrlOpener {
public:
    bool canOpenURL(std::string_view url) override;
    bool openURL(std::string_view url, OpenOrigin origin = OpenOrigin::Program) override;
    bool openFile(const std::filesystem::path& file) override;
};

} // namespace services
