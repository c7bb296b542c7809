#pragma once
// The share panel above the editing area. It lies behind the header until share mode moves the
// editing area down; the editor holds it and is its back reference.

#include "foundation/SCBBaseView.h"
#include "model/SCBSharedObject.h"

#include <memory>

class SCBProjectEditViewController;

class SCBSharingOptionsView : public SCBBaseView {
public:
    explicit SCBSharingOptionsView(SCBSharedObjectPtr sharedObject)
        : sharedObject(std::move(sharedObject)) {}
    static std::shared_ptr<SCBSharingOptionsView> create(SCBSharedObjectPtr sharedObject) {
        return std::make_shared<SCBSharingOptionsView>(std::move(sharedObject));
    }

    SCBSharedObjectPtr sharedObject;
    std::weak_ptr<SCBProjectEditViewController> projectEditViewController;
};

using SCBSharingOptionsViewPtr = std::shared_ptr<SCBSharingOptionsView>;
