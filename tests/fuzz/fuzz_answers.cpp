// The readers of the answers of outside services: the two stock-photo services and the cloud
// database's catalogue nodes. Any bytes must give records or nothing, never a crash.

#include "content/SCBBackgroundImageObject.h"
#include "content/SCBContentManager.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The records' archive is not under test here (fuzz_unarchiver covers archives); this target is
// built without it, so that it needs no more of the application than the readers.
void SCBBackgroundImageObject::encode(core::KeyedArchiver&) const {}
void SCBBackgroundImageObject::decode(core::KeyedUnarchiver&) {}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const core::Data bytes(data, data + size);
    (void)SCBContentManager::pixabayRecordsFromAnswer(bytes);
    (void)SCBContentManager::unsplashRecordsFromAnswer(bytes, true);
    (void)SCBContentManager::unsplashRecordsFromAnswer(bytes, false);
    if (auto value = core::Value::fromJson(std::string_view(reinterpret_cast<const char*>(data), size))) {
        (void)SCBContentManager::quotesFromValue(*value);
        (void)SCBContentManager::backgroundsFromValue(*value, false);
    }
    return 0;
}
