// Archives written by earlier builds, read and written again: every record must come out byte for
// byte as it went in, so reading and writing use the same keys, kinds and order. The fixtures hold
// every key of every archived record at least once.

#include "textstyles/SCBSlabTextStyle.h"

#include "content/SCBContentArchiving.h"
#include "model/SCBProject.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ArchiveCase {
    const char* file;
    bool rootIsArray;
    friend void PrintTo(const ArchiveCase& archive, std::ostream* out) { *out << archive.file; }
};

class ArchiveBytes : public ::testing::TestWithParam<ArchiveCase> {
protected:
    void SetUp() override {
        registerModelArchiveClasses();
        registerContentArchiveClasses();
        registerTextStyleArchiveClasses();
    }
};

TEST_P(ArchiveBytes, ReadAndWrittenAgainUnchanged) {
    const core::Data original = testing_support::archiveFixture(GetParam().file);
    ASSERT_FALSE(original.empty());
    const auto written = [&]() -> core::Result<core::Data> {
        if (GetParam().rootIsArray) {
            auto objects = core::KeyedUnarchiver::unarchiveArray(original);
            if (!objects) return objects.error();
            return core::KeyedArchiver::archivedData(*objects);
        }
        auto object = core::KeyedUnarchiver::unarchiveObject(original);
        if (!object) return object.error();
        return core::KeyedArchiver::archivedData(*object);
    }();
    ASSERT_TRUE(written.ok());
    EXPECT_TRUE(*written == original)
        << GetParam().file << ": " << written->size() << " bytes written, " << original.size() << " read";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ArchiveBytes,
                         ::testing::Values(ArchiveCase{"project-full.archive", false},
                                           ArchiveCase{"project-blank.archive", false},
                                           ArchiveCase{"watermarks.archive", true},
                                           ArchiveCase{"catalogue-records.archive", true}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             name = name.substr(0, name.find('.'));
                             std::erase(name, '-');
                             return name;
                         });

} // namespace
