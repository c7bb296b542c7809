/*
 * Decides which addresses may leave the program and hands them to xdg-open, asking xdg-mime
 * whether a scheme has a handler. The shared opener lives in a mutex-guarded slot and is created
 * lazily as a DesktopUrlOpener. The background helpers capture sharedPointer(), so the opener they
 * use stays alive even if setShared replaces it mid-call. Their blocking work runs through
 * dispatchBackground, and each answer comes back through dispatchMain, either to the completion
 * or, when there is none, as a not-opened message.
 */
#include "platform/services/UrlOpener.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/services/Process.h"
#include "platform/ui/controls/ProgressHUD.h"

#include <cctype>
#include <mutex>

namespace services {

namespace {

std::mutex g_mutex;
std::shared_ptr<UrlOpener> g_shared;

// Each char is cast to unsigned char because tolower takes only values in that range or EOF.
std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

// Examples: "Mailto:x" gives "mailto"; "instagram" with no colon takes the whole text as the
// scheme; "1ab:x" gives "" because the first character must be a letter; "a_b:x" gives "".
std::string urlScheme(std::string_view url) {
    size_t colon = url.find(':');
    std::string_view scheme = colon == std::string_view::npos ? url : url.substr(0, colon);
    if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme[0]))) return {};
    for (char c : scheme)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    return lowered(scheme);
}

bool UrlOpener::isAllowed(std::string_view url, OpenOrigin origin) const {
    std::string scheme = urlScheme(url);
    // Something must follow the colon. "https:" has size 6, which is the scheme's 5 plus 1, so it
    // is refused. A bare "instagram" (9 ≤ 10) is refused here too.
    if (scheme.empty() || url.size() <= scheme.size() + 1) return false;
    if (scheme == "https" || scheme == "mailto") return true;
    if (scheme == "http") return origin == OpenOrigin::UserTap;
    // Any other scheme leaves only if it was registered with allowAppScheme. Both sides are
    // lower-cased, so the match ignores case.
    std::lock_guard lock(m_schemesMutex);
    return m_appSchemes.count(scheme) > 0;
}

void UrlOpener::allowAppScheme(std::string scheme) {
    std::lock_guard lock(m_schemesMutex);
    m_appSchemes.insert(lowered(scheme));
}

// After setShared(nullptr), the next call creates a desktop opener again.
std::shared_ptr<UrlOpener> UrlOpener::sharedPointer() {
    std::lock_guard lock(g_mutex);
    if (!g_shared) g_shared = std::make_shared<DesktopUrlOpener>();
    return g_shared;
}

UrlOpener& UrlOpener::shared() {
    return *sharedPointer();
}

namespace {

// Without a completion nothing is dispatched; the answer is copied into the main-queue task.
void answerOnMain(const std::function<void(bool)>& completion, bool answer) {
    if (!completion) return;
    core::dispatchMain([completion, answer] { completion(answer); });
}

// The answer of an opening: to the completion, or, without one, a failure to the user (an
// address handed to no program at all is no failure).
void openedOnMain(const std::function<void(bool)>& completion, bool opened, bool attempted = true) {
    // A completion takes every answer, failures included, so no message is shown. Without one,
    // only an attempt that failed shows the message.
    if (completion)
        answerOnMain(completion, opened);
    else if (attempted && !opened)
        core::dispatchMain([] { UrlOpener::showNotOpened(); });
}

} // namespace

void UrlOpener::canOpenURLInBackground(std::string url, std::function<void(bool)> completion) {
    // The captured pointer keeps this opener alive through the blocking call, even if setShared
    // runs meanwhile.
    core::dispatchBackground(
        [opener = sharedPointer(), url = std::move(url), completion = std::move(completion)] {
            answerOnMain(completion, opener->canOpenURL(url));
        });
}

void UrlOpener::openURLInBackground(std::string url, OpenOrigin origin,
                                    std::function<void(bool)> completion) {
    core::dispatchBackground(
        [opener = sharedPointer(), url = std::move(url), origin, completion = std::move(completion)] {
            openedOnMain(completion, opener->openURL(url, origin));
        });
}

void UrlOpener::openURLOrFallbackInBackground(std::string url, std::string fallback, OpenOrigin origin,
                                              std::function<void(bool)> completion) {
    core::dispatchBackground([opener = sharedPointer(), url = std::move(url), fallback = std::move(fallback),
                              origin, completion = std::move(completion)] {
        // canOpenURL checks only for a handler, and openURL then applies isAllowed. The fallback
        // is tried only when the address has no handler, not when opening it fails. With no
        // handler and an empty fallback, attempted stays false and no message appears.
        bool opened = false;
        bool attempted = true;
        if (opener->canOpenURL(url))
            opened = opener->openURL(url, origin);
        else if (!fallback.empty())
            opened = opener->openURL(fallback, origin);
        else
            attempted = false;
        openedOnMain(completion, opened, attempted);
    });
}

void UrlOpener::showNotOpened() {
    ui::ProgressHUD::showErrorWithStatus(kNotOpenedText);
}

void UrlOpener::setShared(std::shared_ptr<UrlOpener> opener) {
    std::lock_guard lock(g_mutex);
    g_shared = std::move(opener);
}

// A handler exists only if xdg-mime succeeds within 5 seconds and prints something other than
// whitespace. A launch failure, a timeout, a failed exit or blank output answers false.
bool DesktopUrlOpener::canOpenURL(std::string_view url) {
    std::string scheme = urlScheme(url);
    if (scheme.empty()) return false;
    ProcessOptions options;
    options.captureOutput = true;
    options.timeout = 5;
    auto result = runProcess({"xdg-mime", "query", "default", "x-scheme-handler/" + scheme}, options);
    if (!result || !result->succeeded()) return false;
    for (char c : result->output)
        if (!std::isspace(static_cast<unsigned char>(c))) return true;
    return false;
}

bool DesktopUrlOpener::openURL(std::string_view url, OpenOrigin origin) {
    if (!isAllowed(url, origin)) {
        // Only the scheme is logged, not the whole address.
        core::log("Not opening an address of scheme \"", urlScheme(url), "\"");
        return false;
    }
    auto result = launchProgram({"xdg-open", std::string(url)});
    if (!result) core::log("Opening an address failed: ", result.error().description);
    return result.ok();
}

bool DesktopUrlOpener::openFile(const std::filesystem::path& file) {
    std::error_code error;
    // Only regular files are opened. The path is made absolute, so the launched program does not
    // resolve it against its own working directory.
    if (!std::filesystem::is_regular_file(file, error)) return false;
    auto result = launchProgram({"xdg-open", std::filesystem::absolute(file, error).string()});
    if (!result) core::log("Opening a file failed: ", result.error().description);
    return result.ok();
}

} // namespace services
