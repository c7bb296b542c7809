// Feeds arbitrary bytes to the keyed unarchiver through every entry point, with a registered
// class that reads every kind, so the decoders run on whatever a damaged archive holds.

#include "platform/core/KeyedUnarchiver.h"

#include "tests/platform/core/ArchiveSample.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static const bool registered = (testing_support::registerSample(), true);
    (void)registered;
    const core::Data data(bytes, bytes + size);
    (void)core::KeyedUnarchiver::unarchiveObject(data);
    (void)core::KeyedUnarchiver::unarchiveArray(data);
    (void)core::KeyedUnarchiver::unarchiveValue(data);
    return 0;
}
