#include "app/SCBArchiveClasses.h"

#include "platform/core/KeyedUnarchiver.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

// The archives kept as fixtures (a project with every record, watermarks, catalogue records) load
// once the start-up registration has run: an object of a class nobody registered would fail them.
TEST(ArchiveClasses, TheKeptArchivesLoadAfterTheStartUpRegistration) {
    registerArchiveClasses();
    int loaded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(testing_support::testData("archives"))) {
        if (entry.path().extension() != ".archive") continue; // damaged inputs kept for the fuzzers
        SCOPED_TRACE(entry.path().filename().string());
        const std::string bytes = testing_support::readFile(entry.path());
        const core::Data data(bytes.begin(), bytes.end());
        auto object = core::KeyedUnarchiver::unarchiveObject(data);
        auto array = core::KeyedUnarchiver::unarchiveArray(data);
        EXPECT_TRUE(object.ok() || array.ok()) << (object.ok() ? "" : object.error().description) << " / "
                                               << (array.ok() ? "" : array.error().description);
        ++loaded;
    }
    EXPECT_GE(loaded, 4);
}
