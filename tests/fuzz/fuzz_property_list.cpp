// Feeds arbitrary bytes to the property-list reader (binary and XML), which reads the user
// defaults and keychain files that other local programs can write.

#include "platform/core/PropertyList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    (void)core::PropertyList::read(core::Data(bytes, bytes + size));
    return 0;
}
