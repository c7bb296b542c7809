#pragma once
// The ProgressHUD is the one progress indicator of the application: a rounded panel in the middle
// of the screen with a turning ring (work in progress) or an image (success, error), and an
// optional status text under it. It lies over everything in its container (the key window unless
// another container is set) on a mask that, except for the None type, takes every touch: a touch
// anywhere on it posts kDidReceiveTouchEventNotification, and one on the panel also
// kDidTouchDownInsideNotification (the object of both is the HUD).
//
// Every operation is static and acts on the shared HUD, on the main thread. show... operations
// fade the HUD in (or update it where it is); the status can be replaced while it shows. Success,
// error and image messages dismiss themselves after displayDuration(status): at least the minimum
// dismiss time, longer for longer texts (0.06 s a character plus 0.5 s), at most the maximum.
// Settings stay until they are changed. A show cancels a pending or running dismissal.

#include "platform/core/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/text/Font.h"
#include "platform/ui/View.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class ImageView;
class Label;
class BlurEffectView;

// Light: a light panel with dark content; Dark: the reverse.
enum class ProgressHUDStyle { Light = 0, Dark = 1 };
// What lies under the panel: nothing (touches pass), a clear mask, a dimming black mask or a
// radial gradient darkening towards the edges; all but None block the touches behind.
enum class ProgressHUDMaskType { None = 1, Clear = 2, Black = 3, Gradient = 4 };

class ProgressHUD : public View {
public:
    static constexpr const char* kDidReceiveTouchEventNotification =
        "ProgressHUDDidReceiveTouchEventNotification";
    static constexpr const char* kDidTouchDownInsideNotification =
        "ProgressHUDDidTouchDownInsideNotification";
    static constexpr const char* kWillAppearNotification = "ProgressHUDWillAppearNotification";
    static constexpr const char* kDidAppearNotification = "ProgressHUDDidAppearNotification";
    static constexpr const char* kWillDisappearNotification = "ProgressHUDWillDisappearNotification";
    static constexpr const char* kDidDisappearNotification = "ProgressHUDDidDisappearNotification";

    static constexpr double kFadeDuration = 0.15;
    // The dismiss times until they are set.
    static constexpr double kDefaultMinimumDismissTimeInterval = 5;
    static constexpr double kDefaultMaximumDismissTimeInterval = std::numeric_limits<double>::infinity();
    // The HUD's place above whatever else its container holds; only system alerts and sheets lie
    // higher, so that a question asked while it shows can be answered.
    static constexpr double kZPosition = 1e6;

    // Settings.
    static void setDefaultStyle(ProgressHUDStyle style);
    static void setDefaultMaskType(ProgressHUDMaskType type);
    static void setFont(txt::FontPtr font);
    static void setSuccessImage(gfx::ImagePtr image);
    static void setErrorImage(gfx::ImagePtr image);
    static void setCornerRadius(double radius);
    static void setRingThickness(double thickness);
    static void setMinimumDismissTimeInterval(double seconds);
    static void setMaximumDismissTimeInterval(double seconds);
    // Where the HUD shows; without one (or once it is gone), the key window.
    static void setContainerView(std::weak_ptr<View> container);

    // Showing and dismissing.
    static void show();
    static void showWithStatus(std::string status);
    // Replaces the status text of the HUD as it is.
    static void setStatus(std::string status);
    static void showSuccessWithStatus(std::string status);
    static void showErrorWithStatus(std::string status);
    static void showImage(gfx::ImagePtr image, std::string status);
    static void dismiss(std::function<void()> completion = {}) { dismissWithDelay(0, std::move(completion)); }
    // Fades out after `delay` seconds; the completion runs once the HUD is gone (at once when it
    // was not showing). A later show cancels it without running it.
    static void dismissWithDelay(double delay, std::function<void()> completion = {});
    static bool isVisible();
    static double displayDuration(const std::string& status);

    // The shared HUD (for tests and the control sheet).
    static const std::shared_ptr<ProgressHUD>& shared();

    explicit ProgressHUD(const gfx::Rect& frame = {});
    ~ProgressHUD() override;

    const std::shared_ptr<Label>& statusLabel() const { return m_statusLabel; }
    const std::shared_ptr<ImageView>& imageView() const { return m_imageView; }
    // The rounded panel in the middle.
    const std::shared_ptr<BlurEffectView>& panel() const { return m_panel; }
    bool isSpinning() const;

    void layoutSubviews() override;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;
    // While it shows (fading in or out included), the mask takes the touches wherever it lies.
    View* hitTest(gfx::Point point, const Event* event = nullptr) override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;

private:
    enum class Mode { Spinner, Image };
    void present(Mode mode, gfx::ImagePtr image, std::string status);
    void applySettings();
    // Fades out, then leaves the container and runs the dismissal completions.
    void fadeOut();
    void cancelTimers();

    class Ring;
    std::shared_ptr<BlurEffectView> m_panel;
    std::shared_ptr<Ring> m_ring;
    std::shared_ptr<ImageView> m_imageView;
    std::shared_ptr<Label> m_statusLabel;
    core::TimerPtr m_dismissTimer;
    // What dismissals under way run once the HUD is gone.
    std::vector<std::function<void()>> m_dismissCompletions;
    // Counts shows and dismissals, so a fade that was overtaken leaves the HUD alone.
    uint64_t m_generation = 0;
    bool m_visible = false;
};

} // namespace ui
