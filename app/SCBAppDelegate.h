#pragma once
// The application delegate: it makes the start screen (the home screen in mode 1 on the tab kept
// in "OpeningBackgroundOption", 3 when absent), makes it the window's root, and takes the
// pictures handed to the application (a file given on the command line or dropped on the window)
// the way of a picture from another application: scaled to the output size and handed to the
// start screen once whatever it presents is dismissed.

#include "platform/ui/screens/Application.h"

#include <memory>

class SCBBackgroundSelectViewController;

class SCBAppDelegate : public ui::ApplicationDelegate {
public:
    bool applicationDidFinishLaunchingWithOptions(ui::Application& application) override;
    void applicationDidEnterBackground(ui::Application& application) override;
    bool applicationOpenURL(ui::Application& application, const std::string& url,
                            const ui::OpenURLOptions& options) override;

    std::shared_ptr<SCBBackgroundSelectViewController> backgroundSelectViewController;
};
