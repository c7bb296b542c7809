#pragma once
// The social-network and tweet kits of a phone. The desktop has none: sharing through them is
// never possible, no account is signed in and no URL is theirs, so callers take their "not
// installed" and web roads. Tests install kits with other answers.

#include <memory>
#include <string>

namespace services {

class SocialKit {
public:
    virtual ~SocialKit() = default;
    // Whether the social network's share dialog can take a picture.
    virtual bool canShare() { return false; }
    // Whether a tweet kit exists and has a signed-in user.
    virtual bool hasTweetKit() { return false; }
    virtual bool tweetSessionHasUsers() { return false; }

    // The social network's part of the application's launch and activation.
    virtual void applicationDidFinishLaunching() {}
    virtual void activateApp() {}
    // Whether the social network's kit takes a URL handed to the application.
    virtual bool openURL(const std::string& /*url*/, const std::string& /*sourceApplication*/) {
        return false;
    }
    // The tweet kit, started with the application's consumer key and secret.
    virtual void startTweetKit(const std::string& /*consumerKey*/, const std::string& /*consumerSecret*/) {}
    // Whether the tweet kit takes a URL handed to the application.
    virtual bool tweetKitOpenURL(const std::string& /*url*/) { return false; }

    static SocialKit& shared();
    static void setShared(std::shared_ptr<SocialKit> kit);
};

} // namespace services
