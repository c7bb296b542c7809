#pragma once
// Property lists as files: binary ("bplist00") or XML, read into a Value and written from one.
// Reading checks a binary list's structure before handing it to libplist (offsets and
// references inside the file, no cycles, bounded nesting and bounded expansion of shared
// entries), so a damaged or hostile file gives an Error rather than a crash or a runaway
// allocation. Keyed archives use the same check.

#include "platform/core/Error.h"
#include "platform/core/Value.h"

#include <cstddef>
#include <cstdint>

namespace core {

class PropertyList {
public:
    enum class Format { Binary, XML };

    // Lists larger than this are refused before parsing.
    static constexpr std::size_t kMaximumSize = 256u << 20;
    // Deepest nesting of arrays and dictionaries accepted.
    static constexpr int kMaximumDepth = 200;

    // A plain property list (no keyed-archive references) of either format.
    static Result<Value> read(const Data& data);
    static Result<Data> data(const Value& value, Format format);

    // The structural check of a binary list alone; read() and the keyed unarchiver call it. Given
    // bounds, also no collection with more than `collectionMembers` members (but those the top
    // object holds itself: a keyed archive's table of objects) nor string of more than
    // `stringBytes` bytes, which fail with kErrorPastLimits: what a reader that knows its lists and
    // strings refuses before anything of them is parsed.
    static constexpr int kErrorPastLimits = 26;
    static Result<void> checkBinary(const Data& data, std::size_t collectionMembers = SIZE_MAX,
                                    std::size_t stringBytes = SIZE_MAX);
};

} // namespace core
