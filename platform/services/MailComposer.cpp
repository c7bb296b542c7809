/*
 * Holds the shared mail and message composers in process-wide pointers behind one mutex, each
 * created on first use. The desktop composer builds an xdg-email command line and, on a detached
 * thread, writes any attachment as a private share file, starts the program, gives it the settle
 * time to fail, and otherwise waits for it to end. Every outcome reaches the completion on the
 * main queue through `finish`. The message composer always answers Failed.
 */
#include "platform/services/MailComposer.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/services/Process.h"
#include "platform/services/ShareFiles.h"
#include "platform/services/UrlOpener.h"

#include <filesystem>
#include <mutex>
#include <thread>

namespace services {

namespace fs = std::filesystem;

namespace {

std::mutex g_mutex;
std::shared_ptr<MailComposer> g_mail;
std::shared_ptr<MessageComposer> g_message;

// The last path component of `name`, never empty, hidden or a way up.
std::string safeFileName(const std::string& name) {
    std::string base = fs::path(name).filename().string();
    if (base.empty() || base == "." || base == "..") return "attachment";
    if (base[0] == '.') base.insert(base.begin(), '_');
    return base;
}

// Requires an '@', no leading '-' (so xdg-email never reads it as an option) and no CR or LF.
// "-x@y" and "bob" are both refused.
bool isAddress(const std::string& recipient) {
    return !recipient.empty() && recipient[0] != '-' && recipient.find('@') != std::string::npos &&
           recipient.find_first_of("\r\n") == std::string::npos;
}

} // namespace

// g_mutex guards both shared pointers; the copy handed back keeps the composer alive even if
// setShared replaces it meanwhile.
std::shared_ptr<MailComposer> MailComposer::sharedPointer() {
    std::lock_guard lock(g_mutex);
    if (!g_mail) g_mail = std::make_shared<DesktopMailComposer>();
    return g_mail;
}

MailComposer& MailComposer::shared() {
    return *sharedPointer();
}

void MailComposer::canSendMailInBackground(std::function<void(bool)> completion) {
    // The captured pointer keeps this composer for the whole check; canSendMail runs even when the
    // completion is empty.
    core::dispatchBackground([composer = sharedPointer(), completion = std::move(completion)] {
        bool can = composer->canSendMail();
        if (completion) core::dispatchMain([completion, can] { completion(can); });
    });
}

void TellAFriendComposer::canComposeInBackground(std::function<void(bool)> completion) {
    MailComposer::canSendMailInBackground(std::move(completion));
}

// Example: appName "X" with storeURL "" gives the subject "Have a look at X" and a body ending in
// "choose a style.\n".
MailMessage TellAFriendComposer::message(const std::string& appName, const std::string& storeURL) {
    MailMessage message;
    message.subject = "Have a look at " + appName;
    message.body = "I make typographic pictures from my own words with " + appName +
                   ": pick a photo, type a line and choose a style.";
    if (!storeURL.empty()) message.body += "\n\nGet it here: " + storeURL;
    message.body += "\n";
    return message;
}

void MailComposer::setShared(std::shared_ptr<MailComposer> composer) {
    std::lock_guard lock(g_mutex);
    g_mail = std::move(composer);
}

bool DesktopMailComposer::canSendMail() {
    // Both must hold: the program is on the path and a mailto: handler exists.
    return findProgram("xdg-email").has_value() && UrlOpener::shared().canOpenURL("mailto:");
}

core::Result<std::vector<std::string>> DesktopMailComposer::arguments(const MailMessage& message,
                                                                      const std::string& attachmentPath) {
    // Options come first, recipients last; the first recipient that is not an address fails the
    // whole list.
    std::vector<std::string> arguments = {"xdg-email", "--utf8"};
    if (!message.subject.empty()) arguments.insert(arguments.end(), {"--subject", message.subject});
    if (!message.body.empty()) arguments.insert(arguments.end(), {"--body", message.body});
    if (!attachmentPath.empty()) arguments.insert(arguments.end(), {"--attach", attachmentPath});
    for (const std::string& recipient : message.recipients) {
        // A recipient is never read as an option of xdg-email.
        if (!isAddress(recipient))
            return core::platformError(40, "\"" + recipient + "\" is not a mail address");
        arguments.push_back(recipient);
    }
    return arguments;
}

void DesktopMailComposer::compose(const MailMessage& message, Completion completion) {
    // The completion is copied into each hop; an empty one is skipped on the main queue.
    auto finish = [completion](ComposeResult result, std::optional<core::Error> error) {
        core::dispatchMain([completion, result, error] {
            if (completion) completion(result, error);
        });
    };
    // The mail program may keep xdg-email waiting until its window closes, and the answer waits
    // for it: the wait has a thread of its own, never the main one nor a worker's.
    std::thread([message, finish, settle = m_settle] {
        fs::path attachment;
        if (message.attachment) {
            auto written = writePrivateFileNamed(
                mailFilesFolder(), safeFileName(message.attachment->fileName), message.attachment->data);
            if (!written) {
                finish(ComposeResult::Failed, core::platformError(41, "Cannot write the attachment"));
                return;
            }
            // With no attachment the path stays empty and `failed` has nothing to remove.
            attachment = *written;
        }
        // A hand-off that failed leaves nothing behind. One that went keeps its attachment until
        // the next launch: a mail program may read it only when the mail goes, long after.
        auto failed = [&](core::Error error) {
            if (!attachment.empty()) removeShareFile(attachment, true);
            finish(ComposeResult::Failed, std::move(error));
        };
        auto arguments = DesktopMailComposer::arguments(message, attachment.string());
        if (!arguments) {
            failed(arguments.error());
            return;
        }
        auto program = StartedProgram::start(*arguments);
        std::optional<int> status;
        // A status means xdg-email ended within the settle time; none means it is still running. A
        // program that could not start leaves status empty.
        if (program) status = program->waitFor(settle);
        // Either the start failed or xdg-email ended with a nonzero status within the settle time.
        if (!program || (status && *status != 0)) {
            core::log("Mail hand-off failed: ", program
                                                    ? "xdg-email ended with status " + std::to_string(*status)
                                                    : program.error().description);
            failed(core::platformError(43, "The mail program could not be started"));
            return;
        }
        // Ended with status 0 within the settle time.
        if (status) {
            finish(ComposeResult::Sent, std::nullopt);
            return;
        }
        // Still running: the mail program is up with the message, and xdg-email ends with it.
        // Only an end without a failure is a mail handed over.
        const int ended = program->waitForExit();
        if (ended != 0) {
            // A negative result is read as an end by a signal.
            const std::string how = ended < 0 ? std::string("a signal") : "status " + std::to_string(ended);
            core::log("Mail hand-off failed: xdg-email, running when the mail program was up, ended with ",
                      how);
            failed(core::platformError(44, "The mail program failed (" + how + ")"));
            return;
        }
        finish(ComposeResult::Sent, std::nullopt);
    }).detach();
}

// The arguments are ignored; the answer is always Failed, delivered on the main queue.
void MessageComposer::compose(const std::vector<std::string>&, const std::string&,
                              const std::optional<MailAttachment>&, MailComposer::Completion completion) {
    core::dispatchMain([completion] {
        if (completion)
            completion(ComposeResult::Failed, core::platformError(42, "This computer cannot send messages"));
    });
}

// Same mutex as the mail composer.
MessageComposer& MessageComposer::shared() {
    std::lock_guard lock(g_mutex);
    if (!g_message) g_message = std::make_shared<MessageComposer>();
    return *g_message;
}

void MessageComposer::setShared(std::shared_ptr<MessageComposer> composer) {
    std::lock_guard lock(g_mutex);
    g_message = std::move(composer);
}

} // namespace services
