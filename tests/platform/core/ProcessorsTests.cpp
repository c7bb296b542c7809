// Sizing the worker pool: the processor limit of a control group read from made-up /proc and
// /sys trees (v1 and v2, nested groups, namespaced paths), and the setting that overrides it.

#include "platform/core/Config.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Processors.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// expected is the processor count the limit should give, or nullopt for no limit; an empty cgroup
// or mountinfo text means that file is not written at all.
struct CgroupCase {
    const char* what;
    std::string cgroup;    // /proc/self/cgroup
    std::string mountinfo; // /proc/self/mountinfo
    std::map<std::string, std::string> files;
    std::optional<int> expected;
};

// One cgroup2 mount at /sys/fs/cgroup whose mount root is "/", so a group path maps directly
// beneath it.
const char* const kV2Mount = "30 22 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw\n";
// Two v1 mounts; only the second carries the cpu controller, alongside cpuacct, so the limit must
// be read there and not under the memory mount.
const char* const kV1Mounts = "31 22 0:28 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"
                              "32 22 0:29 / /sys/fs/cgroup/cpu,cpuacct rw - cgroup cgroup rw,cpu,cpuacct\n";

} // namespace

// Quota divided by period, rounded up, is the count: 150000/100000 = 1.5 gives 2, 250000/100000 =
// 2.5 gives 3, 50000/100000 = 0.5 gives 1. The lowest limit on the path up to the mount wins, and
// "max" or "-1" means no limit at that level.
TEST(Processors, CgroupLimitFromEitherHierarchy) {
    const CgroupCase cases[] = {
        {"v2, one and a half CPUs round up",
         "0::/user.slice/app\n",
         kV2Mount,
         {{"sys/fs/cgroup/user.slice/app/cpu.max", "150000 100000\n"},
          {"sys/fs/cgroup/user.slice/cpu.max", "max 100000\n"}},
         2},
        {"v2, a parent group holds the tighter limit",
         "0::/user.slice/app\n",
         kV2Mount,
         {{"sys/fs/cgroup/user.slice/app/cpu.max", "max 100000\n"},
          {"sys/fs/cgroup/user.slice/cpu.max", "100000 100000\n"}},
         1},
        {"v2 without a limit",
         "0::/user.slice\n",
         kV2Mount,
         {{"sys/fs/cgroup/user.slice/cpu.max", "max 100000\n"}},
         std::nullopt},
        {"v1 with cpu beside cpuacct",
         "5:memory:/docker/abc\n4:cpu,cpuacct:/docker/abc\n",
         kV1Mounts,
         {{"sys/fs/cgroup/cpu,cpuacct/docker/abc/cpu.cfs_quota_us", "250000\n"},
          {"sys/fs/cgroup/cpu,cpuacct/docker/abc/cpu.cfs_period_us", "100000\n"},
          {"sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1\n"},
          {"sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"}},
         3},
        {"v1 inside a namespace: the group is the mount's root",
         "4:cpu,cpuacct:/docker/abc\n",
         "32 22 0:29 /docker/abc /sys/fs/cgroup/cpu,cpuacct rw - cgroup cgroup rw,cpu,cpuacct\n",
         {{"sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "50000\n"},
          {"sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"}},
         1},
        {"a group path that leaves the mount reads the mount's own limit",
         "0::/../../etc\n",
         kV2Mount,
         {{"sys/fs/cgroup/cpu.max", "400000 100000\n"}, {"etc/cpu.max", "100000 100000\n"}},
         4},
        {"unreadable or damaged values are no limit",
         "0::/app\n",
         kV2Mount,
         {{"sys/fs/cgroup/app/cpu.max", "lots 100000\n"}},
         std::nullopt},
        {"no cgroup file at all", "", "", {}, std::nullopt},
    };
    for (const CgroupCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir root;
        // Nothing is written for the empty strings, so the last case has no /proc/self files.
        if (!c.cgroup.empty()) writeFile(root.path() / "proc/self/cgroup", c.cgroup);
        if (!c.mountinfo.empty()) writeFile(root.path() / "proc/self/mountinfo", c.mountinfo);
        for (const auto& [path, text] : c.files)
            writeFile(root.path() / path, text);
        // The temporary directory is the root under which proc/self and sys/fs/cgroup are looked
        // up.
        EXPECT_EQ(core::cgroupProcessorLimit(root.path()), c.expected);
    }
}

TEST(Processors, PoolWidthFollowsTheProcessorsUnlessTheSettingSaysOtherwise) {
    // The usable count must be at least 1 and cannot exceed the processors the affinity mask
    // allows.
    const int usable = core::usableProcessorCount();
    EXPECT_GE(usable, 1);
    EXPECT_LE(usable, core::affinityProcessorCount());

    // A setting within the usable processors is taken; any other gives one thread per processor.
    const std::pair<double, int> settings[] = {{1, 1},       {usable, usable},     {0, usable},
                                               {-2, usable}, {usable + 1, usable}, {1e308, usable}};
    for (const auto& [setting, width] : settings) {
        core::Config::shared().set("workerThreads", core::Value(setting));
        EXPECT_EQ(core::WorkerPool::configuredWidth(), unsigned(width)) << setting;
    }
    // The shared config is reloaded after the settings loop, before the pools below are built.
    core::Config::shared().reload();

    // A pool's width is what a parallel loop keeps busy: its workers plus the caller by default.
    core::WorkerPool pool(2);
    EXPECT_EQ(pool.threadCount(), 2u);
    // Two workers plus the calling thread give a width of 3.
    EXPECT_EQ(pool.width(), 3u);
    core::WorkerPool narrow(2, 1);
    // The second constructor argument sets the width to 1 instead of workers plus caller.
    EXPECT_EQ(narrow.width(), 1u);
}
