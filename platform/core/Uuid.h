#pragma once
// Globally unique identifiers as upper-case strings: "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".

#include <string>
#include <string_view>

namespace core {

std::string uuidString();
// True for the 36-character upper- or lower-case form above.
bool isUuidString(std::string_view text);

} // namespace core
