#pragma once
// How many processors this process may keep busy: the CPUs its affinity mask allows (taskset,
// cpusets), further limited by the CPU quota of its control group (a container given "two CPUs"
// of a larger machine). The worker pool is sized from it; the hardware thread count is not what a
// process confined to part of the machine can use.

#include <filesystem>
#include <optional>

namespace core {

// CPUs in the process's affinity mask; the online processor count when the mask cannot be read.
int affinityProcessorCount();

// The control group's CPU bandwidth limit in whole CPUs (quota / period, rounded up), the smallest
// along the group's path; nullopt when there is no limit or it cannot be read. Reads cgroup v2
// (cpu.max) and v1 (cpu.cfs_quota_us, cpu.cfs_period_us) through /proc/self/cgroup and
// /proc/self/mountinfo. Every path read is taken under `root` (tests point it at a made-up tree).
std::optional<int> cgroupProcessorLimit(const std::filesystem::path& root = "/");

// The smaller of the two, at least 1. Read once and kept.
int usableProcessorCount();

} // namespace core
