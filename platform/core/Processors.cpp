/*
 * Works out how many CPUs the process can use: the count in its affinity mask, capped by the
 * tightest CPU bandwidth quota found among its control groups. cgroupProcessorLimit reads
 * /proc/self/cgroup under root. For each v2 line, and each v1 line that lists the cpu controller,
 * findMount finds that hierarchy's mount in mountinfo. limitAlong maps the group path to a folder
 * under the mount and walks up to the mount's top, and limitIn turns each folder's quota files
 * into whole CPUs through cpusFor. usableProcessorCount combines both counts once and keeps the
 * result.
 */
#include "platform/core/Processors.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace core {

namespace fs = std::filesystem;

namespace {

// A missing or unreadable file gives an empty vector, which callers take as no limit or no
// entries.
std::vector<std::string> lines(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        out.push_back(std::move(line));
    return out;
}

// For example, "rw,cpu,cpuacct" split on ',' gives three parts; an empty text gives none.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);)
        parts.push_back(std::move(part));
    return parts;
}

// Takes the leading number and accepts text after it. It gives nullopt when stod throws (no
// digits, or out of range) or the value is infinite or NaN.
std::optional<double> number(const std::string& text) {
    try {
        size_t used = 0;
        const double value = std::stod(text, &used);
        if (used == 0 || !std::isfinite(value)) return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

// CPUs a quota of `quota` per `period` allows; nullopt for no limit.
std::optional<int> cpusFor(std::optional<double> quota, std::optional<double> period) {
    if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
    // The small tolerance keeps a ratio read as 2.0000000001 at 2. Quota 150000 over period 100000
    // gives 1.5, which rounds up to 2. A tiny positive quota still gives 1 through the max.
    return std::max(1, int(std::ceil(*quota / *period - 1e-9)));
}

// For v2, the first line of cpu.max holds the quota and period: "200000 100000" gives 2 CPUs, and
// "max" means unlimited. For v1, the two values come from separate files, and a quota of -1 is not
// positive, so cpusFor reports no limit.
std::optional<int> limitIn(const fs::path& folder, bool v2) {
    if (v2) {
        const auto text = lines(folder / "cpu.max");
        if (text.empty()) return std::nullopt;
        std::istringstream fields(text[0]);
        std::string quota, period;
        fields >> quota >> period;
        if (quota == "max") return std::nullopt;
        // When the line holds only a quota, 100000 is taken as the period.
        return cpusFor(number(quota), period.empty() ? std::optional<double>(100000) : number(period));
    }
    const auto quota = lines(folder / "cpu.cfs_quota_us"), period = lines(folder / "cpu.cfs_period_us");
    if (quota.empty() || period.empty()) return std::nullopt;
    return cpusFor(number(quota[0]), number(period[0]));
}

// A cgroup mount: where it is mounted and which part of the hierarchy it shows.
struct Mount {
    std::string root;
    std::string point;
};

// The mount of the cgroup2 hierarchy, or of the v1 hierarchy holding the cpu controller.
std::optional<Mount> findMount(const fs::path& root, bool v2) {
    // The first mount of the right type wins. For v1, the cpu controller is looked for among the
    // super options, such as "rw,cpu,cpuacct".
    for (const std::string& line : lines(root / "proc/self/mountinfo")) {
        // ID parent major:minor root mount-point options [optional...] - type source super-options
        const auto dash = line.find(" - ");
        if (dash == std::string::npos) continue;
        std::istringstream head(line.substr(0, dash)), tail(line.substr(dash + 3));
        std::string id, parent, device, mountRoot, point, type, source, options;
        head >> id >> parent >> device >> mountRoot >> point;
        tail >> type >> source >> options;
        if (v2 && type == "cgroup2") return Mount{mountRoot, point};
        if (!v2 && type == "cgroup") {
            const auto list = split(options, ',');
            if (std::find(list.begin(), list.end(), "cpu") != list.end()) return Mount{mountRoot, point};
        }
    }
    return std::nullopt;
}

// The smallest limit from the group's own folder up to the mount's top.
std::optional<int> limitAlong(const fs::path& root, const Mount& mount, std::string group, bool v2) {
    // A group path below the mount's root is shown relative to the mount point.
    if (mount.root != "/" && group.rfind(mount.root, 0) == 0) group = group.substr(mount.root.size());
    // Normalises the path and drops a trailing separator, so "/sys/fs/cgroup/" and
    // "/sys/fs/cgroup" compare equal and parent_path steps up one real level.
    auto tidy = [](fs::path path) {
        path = path.lexically_normal();
        return path.filename().empty() ? path.parent_path() : path;
    };
    // Paths from mountinfo and cgroup are absolute; relative_path strips the leading slash so they
    // join under root rather than replace it.
    const fs::path top = tidy(root / fs::path(mount.point).relative_path());
    fs::path folder = tidy(top / fs::path(group).relative_path());
    std::error_code error;
    const auto inside = folder.lexically_relative(top);
    // A group path from another namespace, or one that leaves the mount: the mount's own limit.
    if (!fs::is_directory(folder, error) || inside.empty() || *inside.begin() == "..") folder = top;
    std::optional<int> smallest;
    // Keeps the smallest limit from the group's folder up to top: a child allowing 4 CPUs under a
    // parent allowing 2 gives 2. The extra tests end the walk at the filesystem root.
    for (;;) {
        if (auto limit = limitIn(folder, v2)) smallest = smallest ? std::min(*smallest, *limit) : *limit;
        if (folder == top || !folder.has_parent_path() || folder.parent_path() == folder) break;
        folder = folder.parent_path();
    }
    return smallest;
}

} // namespace

// Pid 0 reads the calling thread's mask. On failure or a zero count, the online processor count is
// used, and 1 when that is unavailable too.
int affinityProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return count;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? int(online) : 1;
}

std::optional<int> cgroupProcessorLimit(const fs::path& root) {
    std::optional<int> smallest;
    // Each line names one hierarchy. The smallest limit over all lines is returned, or nullopt
    // when none gives one.
    for (const std::string& line : lines(root / "proc/self/cgroup")) {
        // hierarchy-id:controllers:path; v2 is "0::path".
        const auto first = line.find(':');
        const auto second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string id = line.substr(0, first),
                          controllers = line.substr(first + 1, second - first - 1);
        const std::string group = line.substr(second + 1);
        // A v2 line is "0::/path". Any other id, or a non-empty controller list, is a v1
        // hierarchy, and it is used only when it lists cpu.
        const bool v2 = id == "0" && controllers.empty();
        if (!v2) {
            const auto list = split(controllers, ',');
            if (std::find(list.begin(), list.end(), "cpu") == list.end()) continue;
        }
        const auto mount = findMount(root, v2);
        if (!mount) continue;
        if (auto limit = limitAlong(root, *mount, group, v2))
            smallest = smallest ? std::min(*smallest, *limit) : *limit;
    }
    return smallest;
}

int usableProcessorCount() {
    // Runs once, on the first call. The language makes concurrent first callers wait for that one
    // initialisation, and later changes to affinity or quota are not seen.
    static const int count = [] {
        int cpus = affinityProcessorCount();
        if (auto limit = cgroupProcessorLimit()) cpus = std::min(cpus, *limit);
        return std::max(1, cpus);
    }();
    return count;
}

} // namespace core
