#pragma once
// The social-network and tweet kits of a phone. The desktop has none: sharing through them is
// never possible, no account is signed in and no URL is theirs, so callers take their "not
// installed" and web roads. Tests install kits with other answers.

#include "platform/core/Error.h"
#include "platform/gfx/Forward.h"

#include <functional>
#include <memory>
#include <optional>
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

    // The social network's share dialog for a picture; the completion (main queue) gets whether
    // it was posted, or the error. Without a kit it fails.
    using ShareCompletion = std::function<void(bool posted, std::optional<core::Error>)>;
    virtual void showShareDialog(const gfx::ImagePtr& image, ShareCompletion completion);

    // The tweet kit's log-in: the completion (main queue) gets the signed-in user's name, or an
    // error, or neither (the user gave up). Without a kit: neither.
    using TweetLogInCompletion =
        std::function<void(std::optional<std::string> userName, std::optional<core::Error>)>;
    virtual void logInToTweetKit(TweetLogInCompletion completion);
    // The tweet kit's composer with a text and a picture; the completion (main queue) gets its
    // result and, on failure, the error. Without a kit it fails.
    enum class TweetResult { Posted, Cancelled, Failed };
    using TweetCompletion = std::function<void(TweetResult, std::optional<core::Error>)>;
    virtual void presentTweetComposer(const std::string& text, const gfx::ImagePtr& image,
                                      TweetCompletion completion);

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
