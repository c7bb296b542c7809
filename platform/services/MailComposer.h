#pragma once
// Composing mail and messages. The desktop's mail program gets the message through xdg-email
// (when a mailto handler is registered); the attachment goes under its exact name in a private
// folder of the data folder's share files (mailFilesFolder), where it stays until the next launch
// empties it, for a mail program that reads it only when the mail goes. Text messages have no
// desktop form: the message composer always reports that it cannot send, so callers show their
// alert.

#include "platform/core/Error.h"
#include "platform/services/Process.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services {

struct MailAttachment {
    std::vector<uint8_t> data;
    std::string mimeType;
    std::string fileName;
};

struct MailMessage {
    std::string subject;
    std::string body;
    // Addresses, optionally with a display name: "Scriblo Support <support@example.com>".
    std::vector<std::string> recipients;
    std::optional<MailAttachment> attachment;
};

// The numbers are the ones the screens compare with. The desktop has no "sent" signal: a message
// handed over to the mail program counts as sent, once xdg-email has ended without a failure.
enum class ComposeResult { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

class MailComposer {
public:
    using Completion = std::function<void(ComposeResult, std::optional<core::Error>)>;
    virtual ~MailComposer() = default;

    // Asks the desktop (programs run, so this may take a second): screens use
    // canSendMailInBackground.
    virtual bool canSendMail() = 0;
    // Hands the message over; the completion runs on the main queue.
    virtual void compose(const MailMessage& message, Completion completion) = 0;

    static MailComposer& shared();
    static void setShared(std::shared_ptr<MailComposer> composer);
    // The shared composer's canSendMail on a background thread, answered on the main queue.
    static void canSendMailInBackground(std::function<void(bool)> completion);

private:
    static std::shared_ptr<MailComposer> sharedPointer();
};

// The tell-a-friend mail: a ready-made message with a fixed subject and body (the application's
// store page in it when one is configured), sent through the shared mail composer. It can compose
// when mail can be sent.
class TellAFriendComposer {
public:
    static void canComposeInBackground(std::function<void(bool)> completion);
    // `appName` is the application's name as the user knows it; `storeURL` its store page or "".
    static MailMessage message(const std::string& appName, const std::string& storeURL);
};

// xdg-email has its moment to fail, as a launcher (kLaunchSettleSeconds). Still running then, it
// waits for the mail program, which has the message, and the answer waits for its end: status 0
// is sent, another status (the mail program failed after it came up) is a failure, told to the
// log with its status. A failed hand-off removes its attachment.
class DesktopMailComposer final : public MailComposer {
public:
    // `settle`: xdg-email's moment to fail (tests shorten it).
    explicit DesktopMailComposer(double settle = kLaunchSettleSeconds)
        : m_settle(settle) {}
    bool canSendMail() override;
    void compose(const MailMessage& message, Completion completion) override;

    // The argument list for xdg-email, the attachment being at `attachmentPath`; an Error when a
    // recipient is not an address.
    [[nodiscard]] static core::Result<std::vector<std::string>> arguments(const MailMessage& message,
                                                                          const std::string& attachmentPath);

private:
    double m_settle;
};

class MessageComposer {
public:
    virtual ~MessageComposer() = default;
    virtual bool canSendText() { return false; }
    // Without a messaging service the completion gets Failed (on the main queue).
    virtual void compose(const std::vector<std::string>& recipients, const std::string& body,
                         const std::optional<MailAttachment>& attachment,
                         MailComposer::Completion completion);

    static MessageComposer& shared();
    static void setShared(std::shared_ptr<MessageComposer> composer);
};

} // namespace services
