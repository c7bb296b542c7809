/*
 * Declares eight model classes without their definitions and gives each a shared-pointer alias;
 * such a pointer can be stored, copied and passed, while using a member still needs the class's
 * own header.
 */
#pragma once
// Forward declarations of the model, for headers that only pass these types along.

#include <memory>

class SCBFilter;
using SCBFilterPtr = std::shared_ptr<SCBFilter>;
class SCBOverlayItem;
using SCBOverlayItemPtr = std::shared_ptr<SCBOverlayItem>;
class SCBSharedObject;
using SCBSharedObjectPtr = std::shared_ptr<SCBSharedObject>;
class SCBSharedTextObject;
using SCBSharedTextObjectPtr = std::shared_ptr<SCBSharedTextObject>;
class SCBSlabTextElementViewDesignData;
using SCBSlabTextElementViewDesignDataPtr = std::shared_ptr<SCBSlabTextElementViewDesignData>;
class SCBSlabTextItem;
using SCBSlabTextItemPtr = std::shared_ptr<SCBSlabTextItem>;
class SCBProject;
using SCBProjectPtr = std::shared_ptr<SCBProject>;
class SCBWatermark;
using SCBWatermarkPtr = std::shared_ptr<SCBWatermark>;
