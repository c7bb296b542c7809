#pragma once
// What the promotion screen of the sibling video application tells the screen that presented it.

namespace ui {
class ViewController;
}

class SCBClipvistaAdViewControllerDelegate {
public:
    virtual ~SCBClipvistaAdViewControllerDelegate() = default;
    // Sent just before the promotion screen is dismissed.
    virtual void clipvistaAdViewControllerDismissed(ui::ViewController& /*controller*/) {}
};
