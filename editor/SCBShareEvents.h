#pragma once
// The usage events of a share, sent through the analytics manager in this order: the sharing type;
// the shared media (source, overlay, filter, watermark, the number of text elements as a number);
// one record per text element, in element order; the catalogue background, whenever the design
// has an id for one (an empty id counts); the starting and editing background options, only when
// both have a name.

#include <cstdint>
#include <string>

class SCBAnalyticsManager;
class SCBSharedObject;

// The share types the targets send.
namespace SCBShareType {
inline constexpr const char* Gallery = "Gallery";
inline constexpr const char* Instagram = "Instagram";
inline constexpr const char* Facebook = "Facebook";
inline constexpr const char* FacebookMessenger = "Facebook Messenger";
inline constexpr const char* Whatsapp = "Whatsapp";
inline constexpr const char* Mail = "Mail";
inline constexpr const char* Message = "Message";
inline constexpr const char* Twitter = "Twitter";
inline constexpr const char* Clipvista = "Clipvista";
inline constexpr const char* Other = "Other";
} // namespace SCBShareType

// "None", "Canvas", "MyPhotos", "StockImages", "Colors" for options 0 to 4; "" for any other value.
std::string SCBBackgroundOptionName(std::int32_t option);

void SCBLogShareEvents(const std::string& type, const SCBSharedObject& sharedObject,
                       SCBAnalyticsManager& manager);
