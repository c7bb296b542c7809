#pragma once
// The social-network and tweet kits of a phone. The desktop has none: sharing through them is
// never possible and no account is signed in, so callers take their "not installed" and web
// roads. Tests install kits with other answers.

#include <memory>

namespace services {

class SocialKit {
public:
    virtual ~SocialKit() = default;
    // Whether the social network's share dialog can take a picture.
    virtual bool canShare() { return false; }
    // Whether a tweet kit exists and has a signed-in user.
    virtual bool hasTweetKit() { return false; }
    virtual bool tweetSessionHasUsers() { return false; }

    static SocialKit& shared();
    static void setShared(std::shared_ptr<SocialKit> kit);
};

} // namespace services
