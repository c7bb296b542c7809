/*
 * Makes random version 4 UUID strings and checks the dashed 36-character shape of such strings.
 * uuidString fills 16 bytes from getrandom, using std::random_device only if that fails. It then
 * sets the version and variant bits and prints the bytes as upper-case hex with dashes before
 * bytes 4, 6, 8 and 10.
 */
#include "platform/core/Uuid.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <random>
#include <sys/random.h>

namespace core {

namespace {

// Bytes from the kernel's random source. getrandom() waits only until the source is seeded after
// boot; should it fail anyway, std::random_device fills in.
void fillRandomBytes(std::uint8_t* bytes, std::size_t count) {
    std::size_t filled = 0;
    while (filled < count) {
        // getrandom may return fewer bytes than asked for, so each call continues from filled.
        const ssize_t got = ::getrandom(bytes + filled, count - filled, 0);
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
        } else if (got < 0 && errno == EINTR) {
            // A call interrupted by a signal is simply retried.
            continue;
        } else {
            // Any other failure, or a zero return, fills every remaining byte here, which also
            // ends the loop.
            std::random_device device;
            for (; filled < count; ++filled)
                bytes[filled] = static_cast<std::uint8_t>(device());
        }
    }
}

} // namespace

std::string uuidString() {
    std::array<std::uint8_t, 16> bytes;
    fillRandomBytes(bytes.data(), bytes.size());
    bytes[6] = (bytes[6] & 0x0F) | 0x40; // version 4
    bytes[8] = (bytes[8] & 0x3F) | 0x80; // RFC 4122 variant
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, the
        // positions isUuidString checks.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    return text;
}

bool isUuidString(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // Hex digits of either case are accepted, and the version and variant bits are not
        // checked.
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

} // namespace core
