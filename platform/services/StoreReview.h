#pragma once
// The system's in-app review prompt. A desktop has none: the default says it is unavailable and
// does nothing; tests install one that counts.

#include <memory>

namespace services {

class StoreReview {
public:
    virtual ~StoreReview() = default;
    // Whether the system offers the prompt at all.
    virtual bool isAvailable() { return false; }
    virtual void requestReview() {}

    static StoreReview& shared();
    static void setShared(std::shared_ptr<StoreReview> review);
};

} // namespace services
