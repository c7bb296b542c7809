#pragma once
// Small text helpers.

#include "platform/core/Value.h"

#include <optional>
#include <string>
#include <string_view>

// Percent-encodes every byte outside the characters a URL query allows. "&", "=" and "+" are allowed
// in a query and stay as they are, so this must not encode a query *value*.
std::string qrv_urlEncode(std::string_view text);
// The part after the last separator with everything from its last "." on removed; none when the
// separator does not occur.
std::optional<std::string> qrv_getRestFromLastSeperatorWithoutExtension(std::string_view text,
                                                                        char separator);
// length characters drawn uniformly from [a-zA-Z0-9].
std::string qrv_generateRandomStringWithLength(std::size_t length);
// The member under key when it is a string; none otherwise (also when dictionary is no dictionary).
std::optional<std::string> stringForKey(const core::Value& dictionary, std::string_view key);
