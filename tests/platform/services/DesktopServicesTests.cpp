/*
 * Exercises the desktop services against fake helper programs: each test builds a FakePrograms,
 * whose scripts shadow xdg-open, xdg-mime and xdg-email on PATH and log their arguments one per
 * line. It then drives runProcess, DesktopUrlOpener, DesktopMailComposer, MessageComposer or
 * DesktopClipboardImage and reads that log back. Background calls answer on the main queue, so the
 * tests pump that queue with runMainUntil instead of blocking. Gated scripts keep a fake program
 * running until openGate, which shows what happens while a launched program is still alive. Tests
 * that install a shared UrlOpener or MailComposer set it back to null at their end.
 */
#include "platform/core/Dispatch.h"
#include "platform/services/ClipboardImage.h"
#include "platform/services/MailComposer.h"
#include "platform/services/Process.h"
#include "platform/services/ShareFiles.h"
#include "platform/services/UrlOpener.h"
#include "tests/platform/services/FakePrograms.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace services;
using testing_support::FakePrograms;
using testing_support::runMainUntil;

TEST(Process, ArgumentsArriveVerbatimAndTheStatusCounts) {
    FakePrograms fakes;
    // The script logs every argument, then exits with EXIT, or 0 when EXIT is unset, so the same
    // fake serves both the success half and the failure half of the test.
    fakes.add("echoargs", fakes.logArguments() + "exit ${EXIT:-0}\n");
    // Spaces, quotes, a shell command separator and a glob must each reach the program as one
    // unchanged argument, as they would not if a shell split or expanded the list.
    const std::vector<std::string> arguments = {"echoargs", "two words", "it's \"quoted\"", "$HOME; rm -rf /",
                                                "*"};
    auto ran = runProcessChecked(arguments);
    ASSERT_TRUE(ran.ok()) << ran.error().description;
    // The log holds no program name, so the expected list is the arguments after the first.
    EXPECT_EQ(fakes.loggedArguments(), std::vector<std::string>(arguments.begin() + 1, arguments.end()));

    testing_support::ScopedEnv failing("EXIT", "3");
    // runProcess succeeds whenever the program ran and hands back its exit status;
    // runProcessChecked also treats a nonzero status as failure, and neither succeeds for a
    // program not on PATH.
    auto failed = runProcess({"echoargs"});
    ASSERT_TRUE(failed.ok());
    EXPECT_EQ(failed->exitStatus, 3);
    EXPECT_FALSE(runProcessChecked({"echoargs"}).ok());
    EXPECT_FALSE(runProcess({"no-such-program-here"}).ok());

    // Input in, output out, larger than a pipe holds; a hung program is ended.
    ProcessOptions options;
    // 300000 bytes is more than a pipe usually buffers, so writing the input and reading the
    // output must overlap, or cat and the caller would block on each other.
    options.input = std::vector<uint8_t>(300000, 'x');
    options.captureOutput = true;
    auto copied = runProcessChecked({"cat"}, options);
    ASSERT_TRUE(copied.ok());
    EXPECT_EQ(copied->output.size(), 300000u);
    ProcessOptions quick;
    // With a 0.2 second timeout, a 5 second sleep must be ended and reported as a failure instead
    // of holding the test for five seconds.
    quick.timeout = 0.2;
    EXPECT_FALSE(runProcess({"sleep", "5"}, quick).ok());
}

TEST(UrlOpener, OnlyWebAndMailAddressesLeave) {
    DesktopUrlOpener opener;
    // A registered app scheme then opens like https, even when the program rather than the user
    // asks.
    opener.allowAppScheme("clipvista");
    struct Case {
        const char* url;
        OpenOrigin origin;
        bool allowed;
    } const cases[] = {
        {"https://example.com/app", OpenOrigin::Program, true},
        {"HTTPS://example.com", OpenOrigin::Program, true},
        {"http://example.com", OpenOrigin::Program, false},
        {"http://example.com", OpenOrigin::UserTap, true},
        {"mailto:someone@example.com", OpenOrigin::Program, true},
        {"clipvista://scriblo", OpenOrigin::Program, true},
        {"instagram://app", OpenOrigin::UserTap, false},
        {"file:///etc/passwd", OpenOrigin::UserTap, false},
        {"javascript:alert(1)", OpenOrigin::UserTap, false},
        {"-https://x", OpenOrigin::UserTap, false},
        {"https:", OpenOrigin::Program, false},
        {"", OpenOrigin::UserTap, false},
    };
    // By the table, https in either letter case, mailto and the registered scheme open when the
    // program asks; plain http only on a user tap; an unregistered app scheme, file and javascript
    // URLs, a leading dash and the empty string are refused even on a tap, and a bare "https:" is
    // refused.
    for (const Case& c : cases)
        EXPECT_EQ(opener.isAllowed(c.url, c.origin), c.allowed) << c.url;

    FakePrograms fakes;
    fakes.add("xdg-open", fakes.logArguments());
    // The URL with a space and quotes reaches xdg-open as one argument; the refused file URL never
    // runs it, so the log holds a single line.
    EXPECT_TRUE(opener.openURL("https://example.com/a b?q='x'"));
    EXPECT_FALSE(opener.openURL("file:///etc/passwd", OpenOrigin::UserTap));
    EXPECT_EQ(fakes.loggedArguments(), std::vector<std::string>{"https://example.com/a b?q='x'"});
}

// xdg-open has a moment to fail. One still running then waits for the viewer or browser it
// started: the picture is open, so that is success, not a time-out; the program is never ended,
// and once it ends it is reaped, not left as a zombie.
TEST(UrlOpener, ALauncherStillRunningHasOpenedIt) {
    FakePrograms fakes;
    const fs::path pidFile = fakes.log().string() + ".pid";
    const fs::path ended = fakes.log().string() + ".ended";
    // The fake records its pid and exits at once with XDG_OPEN_STATUS when that is set; otherwise
    // it waits at the gate, marks that it ended and exits with XDG_OPEN_LATE, or 0.
    fakes.add("xdg-open", "echo $$ > '" + pidFile.string() +
                              "'\n[ -n \"$XDG_OPEN_STATUS\" ] && exit \"$XDG_OPEN_STATUS\"\n" +
                              fakes.waitForGate() + "touch '" + ended.string() +
                              "'\nexit ${XDG_OPEN_LATE:-0}\n");
    testing_support::TempDir folder;
    const fs::path picture = folder.path() / "picture.png";
    testing_support::writeFile(picture, "png");
    DesktopUrlOpener opener;

    {
        testing_support::ScopedEnv status("XDG_OPEN_STATUS", "0");
        EXPECT_TRUE(opener.openFile(picture));
    }
    {
        testing_support::ScopedEnv status("XDG_OPEN_STATUS", "4"); // no program for the type
        EXPECT_FALSE(opener.openFile(picture));
        EXPECT_FALSE(opener.openURL("https://example.com/"));
    }
    // A missing file is refused even though, with no status set, the fake would otherwise stay
    // running and count as opened.
    EXPECT_FALSE(opener.openFile(folder.path() / "missing.png"));

    // From here the fake outlives the opener's moment to fail and only then ends with status 4,
    // too late to change the answer.
    testing_support::ScopedEnv late("XDG_OPEN_LATE", "4");
    testing_support::LogWatch log;
    EXPECT_TRUE(opener.openFile(picture));
    // Signal 0 only probes that the pid exists, so this shows the launcher was left running rather
    // than ended.
    const pid_t launcher = std::stoi(testing_support::readFile(pidFile));
    EXPECT_EQ(::kill(launcher, 0), 0) << "still running, not ended";
    EXPECT_FALSE(fs::exists(ended));
    fakes.openGate();
    // It runs to its end and leaves no zombie behind (a zombie keeps its /proc entry); the status
    // it ends with, which nobody waits for any more, reaches the log.
    const fs::path entry = "/proc/" + std::to_string(launcher);
    // The /proc entry goes only once the process has been reaped, so its disappearance shows the
    // opener still waits for the launcher in the background.
    ASSERT_TRUE(runMainUntil([&] { return !fs::exists(entry); }));
    EXPECT_TRUE(fs::exists(ended));
    EXPECT_TRUE(runMainUntil([&] { return log.text().find("ended with status 4") != std::string::npos; }))
        << log.text();
    // Exactly one line reaches the log: the late status, reported without turning the open into a
    // failure.
    EXPECT_EQ(log.text(),
              "xdg-open, still running when its hand-off was taken as done, ended with status 4\n");
}

TEST(UrlOpener, CanOpenAsksForARegisteredSchemeHandler) {
    FakePrograms fakes;
    // Prints a desktop file only for the instagram scheme handler, the way xdg-mime query default
    // answers for a registered type.
    fakes.add("xdg-mime", fakes.logArguments() +
                              "[ \"$3\" = x-scheme-handler/instagram ] && echo instagram.desktop\nexit 0\n");
    DesktopUrlOpener opener;
    EXPECT_TRUE(opener.canOpenURL("instagram://app"));
    EXPECT_FALSE(opener.canOpenURL("whatsapp://app"));
    // Text that is not a URL is refused without running xdg-mime, which is why the log holds only
    // two queries.
    EXPECT_FALSE(opener.canOpenURL("not a url"));
    EXPECT_EQ(fakes.loggedArguments(),
              (std::vector<std::string>{"query", "default", "x-scheme-handler/instagram", "query", "default",
                                        "x-scheme-handler/whatsapp"}));
}

// The desktop's answer can take seconds: asked in the background, the main queue keeps running
// until it comes, and it comes on the main queue.
TEST(UrlOpener, AsksAndOpensOffTheMainThread) {
    FakePrograms fakes;
    // The mailto query waits at the gate, so both background questions stay unanswered until the
    // test opens it; the twitter query gets no handler.
    fakes.add("xdg-mime",
              fakes.waitForGate() + "[ \"$3\" = x-scheme-handler/mailto ] && echo mail.desktop\nexit 0\n");
    fakes.add("xdg-email", "exit 0\n");
    fakes.add("xdg-open", fakes.logArguments());
    UrlOpener::setShared(std::make_shared<DesktopUrlOpener>());

    std::optional<bool> canOpen, canMail;
    std::optional<std::thread::id> answeredOn;
    // Recording the thread the callback runs on lets the test check that it is the main one.
    UrlOpener::canOpenURLInBackground("twitter://user?screen_name=x", [&](bool can) {
        canOpen = can;
        answeredOn = std::this_thread::get_id();
    });
    MailComposer::setShared(std::make_shared<DesktopMailComposer>());
    MailComposer::canSendMailInBackground([&](bool can) { canMail = can; });
    int turns = 0;
    // Five round trips through the main queue show that it keeps turning while xdg-mime is held at
    // the gate.
    for (int i = 0; i < 5; ++i) {
        bool ran = false;
        core::dispatchMain([&] { ran = true; });
        ASSERT_TRUE(runMainUntil([&] { return ran; }));
        ++turns;
    }
    EXPECT_EQ(turns, 5);
    EXPECT_FALSE(canOpen) << "the program has not answered yet";
    EXPECT_FALSE(canMail);

    fakes.openGate();
    ASSERT_TRUE(runMainUntil([&] { return canOpen && canMail; }));
    EXPECT_FALSE(*canOpen);
    EXPECT_TRUE(*canMail);
    // runMainUntil runs the main queue on this thread, so an answer arriving here means it was
    // posted to the main queue.
    EXPECT_EQ(*answeredOn, std::this_thread::get_id());

    std::optional<bool> opened;
    UrlOpener::openURLInBackground("https://example.com/x", OpenOrigin::UserTap,
                                   [&](bool ok) { opened = ok; });
    ASSERT_TRUE(runMainUntil([&] { return opened.has_value(); }));
    EXPECT_TRUE(*opened);
    EXPECT_EQ(fakes.loggedArguments(), std::vector<std::string>{"https://example.com/x"});
    MailComposer::setShared(nullptr);
    UrlOpener::setShared(nullptr);
}

TEST(UrlOpener, OpensTheApplicationOrItsWebFallback) {
    // Claims a handler only for schemes in handled and records what it opens, still applying
    // isAllowed; the mutex guards both because the background calls may reach it from another
    // thread.
    struct Recording : UrlOpener {
        std::mutex mutex;
        std::set<std::string> handled;
        std::vector<std::string> opened;
        bool canOpenURL(std::string_view url) override {
            std::lock_guard lock(mutex);
            return handled.count(urlScheme(url)) > 0;
        }
        bool openURL(std::string_view url, OpenOrigin origin) override {
            if (!isAllowed(url, origin)) return false;
            std::lock_guard lock(mutex);
            opened.emplace_back(url);
            return true;
        }
        bool openFile(const fs::path&) override { return false; }
    };
    const struct {
        bool handler;
        const char* fallback;
        bool opened;
        const char* expected;
    } cases[] = {
        {true, "https://example.com/web", true, "twitter://user?screen_name=x"},
        {false, "https://example.com/web", true, "https://example.com/web"},
        {false, "", false, nullptr},
    };
    // With a handler the app URL opens; without one the web fallback opens; with no fallback
    // nothing opens and the answer is false.
    for (const auto& c : cases) {
        auto opener = std::make_shared<Recording>();
        opener->allowAppScheme("twitter");
        if (c.handler) opener->handled.insert("twitter");
        UrlOpener::setShared(opener);
        std::optional<bool> opened;
        UrlOpener::openURLOrFallbackInBackground("twitter://user?screen_name=x", c.fallback,
                                                 OpenOrigin::UserTap, [&](bool ok) { opened = ok; });
        ASSERT_TRUE(runMainUntil([&] { return opened.has_value(); }));
        EXPECT_EQ(*opened, c.opened) << c.fallback;
        EXPECT_EQ(opener->opened,
                  c.expected ? std::vector<std::string>{c.expected} : std::vector<std::string>{});
    }
    UrlOpener::setShared(nullptr);
}

TEST(MailComposer, TellAFriendMessageIsFixedAndNamesTheStorePageWhenThereIsOne) {
    // The subject names the app and the body carries the store link when one is given; an empty
    // link leaves no http text in the body, and neither message has recipients or an attachment.
    auto message = TellAFriendComposer::message("Scriblo", "https://apps.example.com/app");
    EXPECT_EQ(message.subject, "Have a look at Scriblo");
    EXPECT_NE(message.body.find("https://apps.example.com/app"), std::string::npos);
    EXPECT_TRUE(message.recipients.empty());
    EXPECT_FALSE(message.attachment);
    auto without = TellAFriendComposer::message("Scriblo", "");
    EXPECT_EQ(without.subject, message.subject);
    EXPECT_EQ(without.body.find("http"), std::string::npos);
}

// The attachment goes under its own name into the data folder's share files, and stays there after
// the hand-off, for a mail program that reads it only when the mail goes, until the next launch.
TEST(MailComposer, HandsTheMessageToXdgEmailAndKeepsTheAttachmentUntilTheNextLaunch) {
    FakePrograms fakes;
    // Keeps what the mail program would read: the arguments and the attachment's bytes.
    fakes.add("xdg-email", fakes.logArguments() +
                               "while [ $# -gt 0 ]; do\n"
                               "  if [ \"$1\" = --attach ]; then cp \"$2\" '" +
                               fakes.log().string() + ".attachment'; fi\n  shift\ndone\n");
    // Reports a mailto handler, which is what canSendMail finds through the shared
    // DesktopUrlOpener.
    fakes.add("xdg-mime", "[ \"$3\" = x-scheme-handler/mailto ] && echo mail.desktop\nexit 0\n");

    UrlOpener::setShared(std::make_shared<DesktopUrlOpener>());
    DesktopMailComposer composer;
    EXPECT_TRUE(composer.canSendMail());

    MailMessage message;
    // The subject, body, recipient and file name carry quotes, a command substitution and angle
    // brackets, all of which must reach xdg-email as plain arguments.
    message.subject = "My \"design\"";
    message.body = "Made with Scriblo;\n$(whoami)";
    message.recipients = {"Friend <friend@example.com>"};
    message.attachment = MailAttachment{{1, 2, 3, 4}, "image/png", "my 'best' \"design\".png"};
    std::optional<ComposeResult> result;
    composer.compose(message, [&](ComposeResult r, std::optional<core::Error>) { result = r; });
    ASSERT_TRUE(runMainUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, ComposeResult::Sent);

    auto logged = fakes.loggedArguments();
    ASSERT_EQ(logged.size(), 9u); // the body's two lines log as two
    EXPECT_EQ(std::vector<std::string>(logged.begin(), logged.begin() + 3),
              (std::vector<std::string>{"--utf8", "--subject", "My \"design\""}));
    // The body's two lines are logged at indices 4 and 5; the argument at index 3 goes unchecked.
    EXPECT_EQ(logged[4], "Made with Scriblo;");
    EXPECT_EQ(logged[5], "$(whoami)");
    EXPECT_EQ(logged[6], "--attach");
    fs::path attachment = logged[7];
    EXPECT_EQ(attachment.filename(), "my 'best' \"design\".png");
    // The attachment sits in its own subfolder, two levels under mailFilesFolder.
    EXPECT_EQ(attachment.parent_path().parent_path(), mailFilesFolder());
    EXPECT_EQ(testing_support::readFile(attachment), std::string("\1\2\3\4"));
    // The copy the fake made while it ran shows that the bytes were already in place during the
    // hand-off.
    EXPECT_EQ(testing_support::readFile(fakes.log().string() + ".attachment"), std::string("\1\2\3\4"));
    EXPECT_EQ(logged[8], "Friend <friend@example.com>");
    UrlOpener::setShared(nullptr);

    // A recipient that would read as an option is refused; a failing hand-off reports failure and
    // leaves nothing behind.
    message.recipients = {"--attach=/etc/passwd"};
    result.reset();
    composer.compose(message, [&](ComposeResult r, std::optional<core::Error>) { result = r; });
    ASSERT_TRUE(runMainUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, ComposeResult::Failed);
    // Only the first message's subfolder remains, since the refused compose removed its own.
    EXPECT_EQ(std::distance(fs::directory_iterator(mailFilesFolder()), {}), 1);

    removeLeftoverShareFiles(); // the next launch
    // Clearing leftover share files, as a launch does, removes the kept attachment's subfolder.
    EXPECT_FALSE(fs::exists(attachment.parent_path()));
}

// A mail program still open after xdg-email's moment to fail has the message; the answer waits for
// its end: sent when it ends well, a failure with its status (and in the log) when it does not.
// One that cannot start fails in words the screens show. Either failure removes the attachment.
TEST(MailComposer, AMailProgramStillOpenAnswersWhenItEnds) {
    FakePrograms fakes;
    // Exits at once with XDG_EMAIL_STATUS when that is set; otherwise it stays up at the gate,
    // like a mail program left open, and then exits with XDG_EMAIL_LATE, or 0.
    fakes.add("xdg-email", fakes.logArguments() +
                               "[ -n \"$XDG_EMAIL_STATUS\" ] && exit \"$XDG_EMAIL_STATUS\"\n" +
                               fakes.waitForGate() + "exit ${XDG_EMAIL_LATE:-0}\n");
    // 0.2 seconds is this composer's moment for xdg-email to fail, which keeps the waits in the
    // test short.
    DesktopMailComposer composer(0.2);
    MailMessage message;
    message.attachment = MailAttachment{{1, 2, 3}, "image/png", "scriblo.png"};
    // Held by the completion too: an answer that comes after a failed wait finds it still there.
    struct Answer {
        std::optional<ComposeResult> result;
        std::optional<core::Error> error;
    };
    auto answer = std::make_shared<Answer>();
    auto compose = [&] {
        *answer = {};
        // Removing the log resets the argument count that runningWith waits for.
        fs::remove(fakes.log());
        composer.compose(message, [answer](ComposeResult r, std::optional<core::Error> e) {
            answer->result = r;
            answer->error = e;
        });
    };
    auto answered = [&] { return answer->result.has_value(); };
    // The attachment the mail program got, once it has it and xdg-email has outlived its moment.
    auto runningWith = [&] {
        std::vector<std::string> logged;
        // runningWith waits for three logged arguments, takes the third as the attachment path,
        // then checks for half a second that no answer arrives.
        EXPECT_TRUE(runMainUntil([&] { return (logged = fakes.loggedArguments()).size() == 3; }));
        EXPECT_FALSE(runMainUntil(answered, 0.5)) << "answered while the mail program is open";
        return logged.size() == 3 ? fs::path(logged[2]) : fs::path();
    };

    compose();
    const fs::path kept = runningWith();
    EXPECT_EQ(testing_support::readFile(kept), std::string("\1\2\3"));
    fakes.openGate();
    ASSERT_TRUE(runMainUntil(answered));
    EXPECT_EQ(*answer->result, ComposeResult::Sent);
    EXPECT_FALSE(answer->error);
    // After a good end, the attachment stays until the next launch.
    EXPECT_TRUE(fs::exists(kept));

    {
        fakes.closeGate();
        testing_support::ScopedEnv late("XDG_EMAIL_LATE", "3");
        testing_support::LogWatch log;
        compose();
        const fs::path failed = runningWith();
        fakes.openGate();
        ASSERT_TRUE(runMainUntil(answered));
        EXPECT_EQ(*answer->result, ComposeResult::Failed);
        ASSERT_TRUE(answer->error);
        // A late nonzero exit becomes a failure that carries the status in its description.
        EXPECT_EQ(answer->error->description, "The mail program failed (status 3)");
        EXPECT_NE(log.text().find("xdg-email, running when the mail program was up, ended with status 3"),
                  std::string::npos)
            << log.text();
        // This failure removed the attachment's subfolder.
        EXPECT_FALSE(fs::exists(failed.parent_path()));
    }

    testing_support::ScopedEnv failing("XDG_EMAIL_STATUS", "3");
    DesktopMailComposer patient; // its moment to fail as the desktop's
    *answer = {};
    patient.compose(message, [answer](ComposeResult r, std::optional<core::Error> e) {
        answer->result = r;
        answer->error = e;
    });
    ASSERT_TRUE(runMainUntil(answered));
    EXPECT_EQ(*answer->result, ComposeResult::Failed);
    ASSERT_TRUE(answer->error);
    // A failure within the moment reads as a program that could not start, not as a failed status.
    EXPECT_EQ(answer->error->description, "The mail program could not be started");
    // Only the attachment of the sent message remains.
    EXPECT_EQ(std::distance(fs::directory_iterator(mailFilesFolder()), {}), 1) << "only the one sent";
    removeLeftoverShareFiles();
}

TEST(MailComposer, CannotSendWithoutAMailHandlerAndMessagesNeverSend) {
    FakePrograms fakes;
    fakes.add("xdg-email", "exit 0\n");
    fakes.add("xdg-mime", "exit 0\n");
    UrlOpener::setShared(std::make_shared<DesktopUrlOpener>());
    // xdg-mime prints no handler, so there is no mailto program and canSendMail is false.
    EXPECT_FALSE(DesktopMailComposer().canSendMail());
    UrlOpener::setShared(nullptr);

    // MessageComposer cannot send text, and its compose reports Failed through the main queue.
    MessageComposer messages;
    EXPECT_FALSE(messages.canSendText());
    std::optional<ComposeResult> result;
    messages.compose({}, "hi", std::nullopt,
                     [&](ComposeResult r, std::optional<core::Error>) { result = r; });
    ASSERT_TRUE(runMainUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, ComposeResult::Failed);
}

TEST(ClipboardImage, UnavailableWithoutATool) {
    FakePrograms fakes;
    // With PATH pointing nowhere, no clipboard tool can be found.
    testing_support::ScopedEnv path("PATH", "/nonexistent");
    DesktopClipboardImage clipboard;
    EXPECT_FALSE(clipboard.isAvailable());
    EXPECT_FALSE(clipboard.setPNG(picture_fixtures::png(2, 2)).ok());
}

TEST(ClipboardImage, RoundTripWhereAClipboardExists) {
    DesktopClipboardImage clipboard;
    // Skips rather than fails on machines without a display or a clipboard tool.
    if (!clipboard.isAvailable()) GTEST_SKIP() << "no display with a clipboard tool";
    auto png = picture_fixtures::png(3, 2);
    ASSERT_TRUE(clipboard.setPNG(png).ok());
    auto back = clipboard.png();
    ASSERT_TRUE(back.ok()) << back.error().description;
    // The picture read back matches the written PNG byte for byte.
    EXPECT_EQ(*back, png);
}

} // namespace
