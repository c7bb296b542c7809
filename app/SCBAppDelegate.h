#pragma once
// The application delegate. It starts the application in a fixed order (settings, home screen,
// launch counter, shared appearance, window; then, once the first frame is on the screen, remote
// configuration, analytics, social kits, catalogue warm-up, push service, legacy watermark
// import), answers the lifecycle messages, takes a
// text or a picture handed over by another program through the application-group container
// "group.DM.Scriblo" (a picture file dropped on the window or given on the command line comes the
// same way), shows push messages as alerts and gives the two render-quality numbers of the remote
// configuration.

#include "foundation/SCBNotificationNames.h"
#include "platform/core/Value.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/ui/screens/Application.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class SCBBackgroundSelectViewController;
class SCBProjectEditViewController;
namespace core {
class UserDefaults;
}
namespace services {
class RemoteConfig;
}
namespace ui {
class AlertController;
class Window;
} // namespace ui

class SCBAppDelegate : public ui::ApplicationDelegate, public std::enable_shared_from_this<SCBAppDelegate> {
public:
    // The container another program leaves a text ("inputText" / "text") or a picture
    // ("inputImage" / "imgData") in.
    static constexpr const char* kApplicationGroupSuite = "group.DM.Scriblo";
    // The names posted when the application enters the background and when a handed-over text
    // waits (foundation/SCBNotificationNames.h, where the editor reads them too).
    static constexpr const char* kAutoSaveCurrentProjectNotification = kSCBAutoSaveCurrentProjectNotification;
    static constexpr const char* kInputTextNotification = kSCBInputTextNotification;
    // The most a handed-over picture may be: the encoded bytes and the pixels it declares.
    static constexpr std::uint64_t kMaxHandedOverBytes = 64ull << 20;
    static constexpr std::uint64_t kMaxHandedOverPixels = gfx::kMaxOpenedPicturePixels;
    // The largest container file read: room for the largest picture as an XML property list
    // writes it (four base64 characters for three bytes) and a little more.
    static constexpr std::size_t kMaxApplicationGroupSuiteBytes = kMaxHandedOverBytes / 3 * 4 + (1u << 20);
    // The most a handed-over text keeps, in UTF-16 code units: what the text entry screen accepts.
    static constexpr std::size_t kMaxHandedOverTextLength = 350;
    // URL schemes of the other applications it hands over to (allowed out at launch).
    static constexpr const char* kAppSchemes[] = {"instagram", "twitter", "fb", "whatsapp", "clipvista"};

    bool applicationDidFinishLaunchingWithOptions(ui::Application& application) override;
    void applicationDidEnterBackground(ui::Application& application) override;
    void applicationDidBecomeActive(ui::Application& application) override;
    void applicationWillTerminate(ui::Application& application) override;
    // A quit with a design open saves it first, with the progress indicator up, and goes ahead
    // once it is saved. A save that fails, or that has not ended after kQuitSaveWaitSeconds (a
    // slow disk, or a large design still being drawn or encoded: the window says which), is told
    // in the window, which stays, so that nothing is lost unseen; the save
    // given up on goes on, and the project saved before it stays whole until the new one is
    // complete. The user's quit right after that goes ahead without saving, as the message says; a
    // save that succeeds, an edit or another design in between make the next quit save again. A
    // quit the system asks for (SIGTERM, the session ending), also one right after that message,
    // saves the same way and then ends whatever the outcome, which the log tells.
    ui::TerminateReply applicationShouldTerminate(ui::Application& application) override;
    static constexpr double kQuitSaveWaitSeconds = 10;
    bool applicationOpenURL(ui::Application& application, const std::string& url,
                            const ui::OpenURLOptions& options) override;

    // A picture file handed over (given on the command line, dropped on the window): its bytes once
    // its header shows a picture within the limits, else why not (nothing there, a folder or a pipe,
    // a file that cannot be read, the header's own error). Then the picture, decoded no larger than
    // `maxPixelSize` on its longer side, or the decoder's own error. Both run on any thread.
    static core::Result<core::Data> readHandedOverPictureFile(const std::filesystem::path& path);
    static core::Result<gfx::ImagePtr> decodeHandedOverPicture(const core::Data& bytes, int maxPixelSize);
    // The file of a file: URL; empty for any other URL.
    static std::filesystem::path pathOfFileURL(const std::string& url);
    // Why a file handed over cannot be opened, in one line naming the file: what the log says and a
    // start that handed it over prints, and, with the file's path shortened to its start and end
    // where it is long, what the window shows.
    enum class PathShown { Whole, Readable };
    static std::string describeOpeningFailure(const std::filesystem::path& path, const core::Error& error,
                                              PathShown shown = PathShown::Whole);
    // Shows in the window that something handed over cannot be opened: an alert with the text, or,
    // while that alert is still up, the text added to it.
    void showOpeningFailure(const std::string& text);

    // Shows a push message: the payload's "aps" / "alert" title and body, and an OK that opens the
    // payload's "url" when it is a link to the store's web pages.
    void handleNotification(const core::Value& payload);
    // The token as lower-case hexadecimal, two digits a byte.
    static std::string deviceTokenAsString(const core::Data& token);
    // "quality_old_device" and "quality_new_device" of the remote configuration.
    std::optional<double> getOldDeviceQuality() const;
    std::optional<double> getNewDeviceQuality() const;

    ui::Window* window = nullptr;
    services::RemoteConfig* remoteConfig = nullptr;
    std::shared_ptr<SCBBackgroundSelectViewController> backgroundSelectViewController;

private:
    // A quit went ahead with the design saved, or without saving it: the termination that follows
    // saves nothing.
    bool m_quitting = false;
    // The design that a quit's save left unsaved (it failed or did not end in time), as it was when
    // the message about it showed: the next quit may drop exactly that.
    struct UnsavedDesign {
        std::weak_ptr<SCBProjectEditViewController> editor;
        std::size_t fingerprint = 0;
        int succeededSaves = 0;
    };
    std::optional<UnsavedDesign> m_unsavedDesign;
    bool mayQuitWithoutSaving(SCBProjectEditViewController& editor) const;
    // The quit's save did not end with the design saved: the error, or none when it did not end
    // in time.
    void quitSaveDidNotSave(const std::shared_ptr<SCBProjectEditViewController>& editor,
                            const std::optional<core::Error>& error);
    // The launch steps that show nothing, after the first frame.
    void startServices();
    void configureRemoteConfig();
    void countLaunch();
    void startPushService();
    void setUpAppearance();
    // Takes the suite's text; whether there was one.
    bool takeHandedOverText(core::UserDefaults& suite);
    // A picture handed over, and the file it came from (none for the container's).
    struct HandedOverImage {
        core::Data bytes;
        std::filesystem::path file;
    };
    // Takes the suite's picture (else the file of a file: URL, showing why when it cannot be
    // opened): its bytes, when their header shows a picture within the limits.
    std::optional<HandedOverImage> takeHandedOverImage(core::UserDefaults& suite, const std::string& url);
    // Decodes the picture on a worker, scaled to the output size, and hands it to the home screen;
    // shows why when it cannot be decoded.
    void decodeAndDeliverImage(HandedOverImage image);
    // The alert of showOpeningFailure while it is up.
    std::weak_ptr<ui::AlertController> m_openingFailureAlert;
};
