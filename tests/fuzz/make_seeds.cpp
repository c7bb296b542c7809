// Writes the fuzzers' starting inputs into the given folder: archives of every root kind and a
// property list of each format.

#include "platform/core/KeyedArchiver.h"
#include "platform/core/PropertyList.h"

#include "tests/platform/core/ArchiveSample.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace {

// Returns false and prints the error when encoding failed; otherwise writes the bytes in binary
// mode and reports whether the stream is still good, so a file that could not be opened also
// yields false.
bool write(const std::string& folder, const std::string& name, const core::Result<core::Data>& data) {
    if (!data) {
        std::cerr << name << ": " << data.error().description << "\n";
        return false;
    }
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data->data()), std::streamsize(data->size()));
    return bool(out);
}

} // namespace

int main(int argc, char** argv) {
    // Exit code 2 marks wrong usage, kept apart from 1, which means a seed could not be made or
    // written.
    if (argc != 3) {
        std::cerr << "usage: fuzz_seeds <archive seed folder> <property list seed folder>\n";
        return 2;
    }
    using namespace core;
    auto sample = testing_support::fullSample();
    // One value with integers, a negative, a double, a string, a boolean, raw data and a date,
    // nested in an array inside a dictionary.
    Value value(Value::Dictionary{{"list", Value::Array{1, -2, 3.5, "four", true, Value(Data{5, 6})}},
                                  {"date", Date{1700000000}}});
    // The && chain stops at the first failure, so later seeds are not written.
    bool ok = write(argv[1], "object", KeyedArchiver::archivedData(sample)) &&
              write(argv[1], "array", KeyedArchiver::archivedData(std::vector{sample, sample->child})) &&
              write(argv[1], "value", KeyedArchiver::archivedDataWithValue(value)) &&
              write(argv[2], "binary", PropertyList::data(value, PropertyList::Format::Binary)) &&
              write(argv[2], "xml", PropertyList::data(value, PropertyList::Format::XML));
    return ok ? 0 : 1;
}
