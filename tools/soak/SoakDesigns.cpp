#include "tools/soak/SoakDesigns.h"

#include "editor/SCBProjectEditViewController.h"
#include "foundation/SCBConstants.h"
#include "home/SCBBackgroundSelectViewController.h"
#include "model/SCBProjectsManager.h"
#include "model/SCBWatermarksManager.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageArchiving.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/gfx/ImageOps.h"
#include "tests/support/ScreenSupport.h"

#include <plist/plist.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <set>
#include <span>
#include <vector>

#include <sys/stat.h>

namespace soak {

namespace fs = std::filesystem;

namespace {

// Far above any archive or thumbnail the editor writes.
constexpr std::size_t kMaximumFileBytes = 256u << 20;

// Numbers written from the same value after a trip through a window of another size (a position
// divided by the canvas's scale it was multiplied by) or through single precision.
bool sameNumber(double a, double b) {
    return std::abs(a - b) <= 1e-6 * std::max({1.0, std::abs(a), std::abs(b)});
}

// A text cut into its numbers and what lies between them: "{{1, 2}, {3, 4}}" is "{{", 1, ", ", 2...
struct Cut {
    std::string skeleton;
    std::vector<double> numbers;
};

Cut cut(std::string_view text) {
    Cut result;
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        const bool starts = std::isdigit(static_cast<unsigned char>(c)) ||
                            ((c == '-' || c == '.') && at + 1 < text.size() &&
                             (std::isdigit(static_cast<unsigned char>(text[at + 1])) || text[at + 1] == '.'));
        double value = 0;
        if (starts) {
            const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
            if (error == std::errc()) {
                result.skeleton += '#';
                result.numbers.push_back(value);
                at = std::size_t(end - text.data());
                continue;
            }
        }
        result.skeleton += c;
        ++at;
    }
    return result;
}

gfx::ImagePtr decoded(std::span<const std::uint8_t> bytes) {
    auto image = gfx::decodeImage(bytes);
    return image ? *image : nullptr;
}

// Two pictures of the same size whose pixels differ by no more than rounding.
bool samePixels(const gfx::Image& a, const gfx::Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x)
            for (int shift = 0; shift < 32; shift += 8)
                if (std::abs(int((a.pixel(x, y) >> shift) & 0xFF) - int((b.pixel(x, y) >> shift) & 0xFF)) > 2)
                    return false;
    return true;
}

std::string describe(plist_t node) {
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_t copy = plist_copy(node);
    plist_t wrapper = plist_new_array();
    plist_array_append_item(wrapper, copy);
    plist_to_xml(wrapper, &xml, &length);
    std::string text = xml ? std::string(xml, length) : std::string("?");
    plist_to_xml_free(xml);
    plist_free(wrapper);
    const auto from = text.find("<array>");
    const auto to = text.rfind("</array>");
    if (from != std::string::npos && to != std::string::npos && to > from)
        text = text.substr(from + 7, to - from - 7);
    std::string shown;
    for (char c : text)
        if (c != '\n' && c != '\t') shown += c;
    if (shown.size() > 160) shown = shown.substr(0, 160) + "...";
    return shown;
}

// The first difference between two nodes at `where`, in words. A reference leads to the object
// it names in its own archive, so two archives that number their objects otherwise compare by
// what they hold.
class Walk {
public:
    Walk(plist_t a, plist_t b)
        : m_objectsA(plist_dict_get_item(a, "$objects"))
        , m_objectsB(plist_dict_get_item(b, "$objects")) {}

    std::optional<std::string> differ(plist_t a, plist_t b, const std::string& where) {
        const plist_type type = plist_get_node_type(a);
        auto changed = [&] {
            return std::optional<std::string>(where + ": " + describe(a) + " became " + describe(b));
        };
        if (type != plist_get_node_type(b)) return changed();
        switch (type) {
        case PLIST_UID: {
            std::uint64_t ua = 0, ub = 0;
            plist_get_uid_val(a, &ua);
            plist_get_uid_val(b, &ub);
            if (!m_seen.insert({ua, ub}).second) return std::nullopt;
            plist_t oa = m_objectsA ? plist_array_get_item(m_objectsA, std::uint32_t(ua)) : nullptr;
            plist_t ob = m_objectsB ? plist_array_get_item(m_objectsB, std::uint32_t(ub)) : nullptr;
            if (!oa || !ob) return (oa || ob) ? changed() : std::nullopt;
            return differ(oa, ob, where);
        }
        case PLIST_DICT: {
            if (plist_dict_get_size(a) != plist_dict_get_size(b)) return changed();
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(a, &iter);
            std::optional<std::string> found;
            for (;;) {
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(a, iter, &key, &value);
                if (!key) break;
                const std::string name = key;
                std::free(key);
                plist_t other = plist_dict_get_item(b, name.c_str());
                found = other ? differ(value, other, where + "." + name)
                              : std::optional<std::string>(where + "." + name + " is gone");
                if (found) break;
            }
            std::free(iter);
            return found;
        }
        case PLIST_ARRAY: {
            const std::uint32_t count = plist_array_get_size(a);
            if (count != plist_array_get_size(b))
                return where + ": " + std::to_string(count) + " entries became " +
                       std::to_string(plist_array_get_size(b));
            for (std::uint32_t i = 0; i < count; ++i)
                if (auto found = differ(plist_array_get_item(a, i), plist_array_get_item(b, i),
                                        where + "[" + std::to_string(i) + "]"))
                    return found;
            return std::nullopt;
        }
        case PLIST_REAL: {
            double x = 0, y = 0;
            plist_get_real_val(a, &x);
            plist_get_real_val(b, &y);
            return sameNumber(x, y) ? std::nullopt : changed();
        }
        case PLIST_STRING: {
            std::uint64_t na = 0, nb = 0;
            const char* sa = plist_get_string_ptr(a, &na);
            const char* sb = plist_get_string_ptr(b, &nb);
            const std::string_view ta(sa ? sa : "", na), tb(sb ? sb : "", nb);
            if (ta == tb) return std::nullopt;
            const Cut ca = cut(ta), cb = cut(tb);
            if (ca.skeleton != cb.skeleton || ca.numbers.size() != cb.numbers.size() || ca.numbers.empty())
                return changed();
            for (std::size_t i = 0; i < ca.numbers.size(); ++i)
                if (!sameNumber(ca.numbers[i], cb.numbers[i])) return changed();
            return std::nullopt;
        }
        case PLIST_DATA: {
            std::uint64_t na = 0, nb = 0;
            const char* da = plist_get_data_ptr(a, &na);
            const char* db = plist_get_data_ptr(b, &nb);
            const std::span<const std::uint8_t> ba(reinterpret_cast<const std::uint8_t*>(da), na);
            const std::span<const std::uint8_t> bb(reinterpret_cast<const std::uint8_t*>(db), nb);
            if (std::equal(ba.begin(), ba.end(), bb.begin(), bb.end())) return std::nullopt;
            // A picture encoded again: the same pixels.
            const auto pa = decoded(ba), pb = decoded(bb);
            if (pa && pb && samePixels(*pa, *pb)) return std::nullopt;
            if (!pa || !pb)
                return where + ": " + std::to_string(na) + " bytes became " + std::to_string(nb) +
                       " other bytes";
            return where + ": a picture of " + std::to_string(pa->pixelWidth()) + " x " +
                   std::to_string(pa->pixelHeight()) + " became other pixels of " +
                   std::to_string(pb->pixelWidth()) + " x " + std::to_string(pb->pixelHeight());
        }
        default:
            return plist_compare_node_value(a, b) ? std::nullopt : changed();
        }
    }

private:
    plist_t m_objectsA;
    plist_t m_objectsB;
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_seen;
};

std::optional<core::Data> readFile(const fs::path& path) {
    auto bytes = core::readFileData(path, kMaximumFileBytes);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

fs::path folderOf(const std::string& projectID) {
    return SCBConstants::getApplicationProjectsDirectory() / projectID;
}

std::optional<core::Data> thumbnailFile(const std::string& projectID) {
    auto path = SCBConstants::getProjectThumbnailPathWithProjectID(projectID);
    return path ? readFile(*path) : std::nullopt;
}

// The watermarks as the store keeps them: what a thumbnail shows beside the design.
core::Data watermarkRecords() {
    std::vector<SCBWatermarkPtr> kept =
        SCBWatermarksManager::getWatermarks().value_or(std::vector<SCBWatermarkPtr>{});
    kept.push_back(SCBWatermarksManager::getActiveWatermark());
    std::erase(kept, nullptr);
    auto archive = core::KeyedArchiver::archivedData(kept);
    return archive ? *archive : core::Data{};
}

} // namespace

std::optional<std::string> recordsDiffer(const core::Data& a, const core::Data& b) {
    if (a == b) return std::nullopt;
    plist_t ra = nullptr, rb = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(a.data()), std::uint32_t(a.size()), &ra);
    plist_from_bin(reinterpret_cast<const char*>(b.data()), std::uint32_t(b.size()), &rb);
    std::optional<std::string> found;
    if (!ra || !rb || plist_get_node_type(ra) != PLIST_DICT || plist_get_node_type(rb) != PLIST_DICT) {
        found = !ra || plist_get_node_type(ra) != PLIST_DICT ? "the first archive cannot be read"
                                                             : "the second archive cannot be read";
    } else {
        plist_t ta = plist_dict_get_item(ra, "$top"), tb = plist_dict_get_item(rb, "$top");
        if (!ta || !tb)
            found = "an archive without its top";
        else
            found = Walk(ra, rb).differ(ta, tb, "archive");
    }
    plist_free(ra);
    plist_free(rb);
    return found;
}

namespace {

// The clear strips a thumbnail may have along its edges where the photo was cut out in whole
// pixels of its own and fitted, its ratio kept, into the thumbnail: at each edge (left, top, right,
// bottom), how many lines in from it are not all covered, as long as they are a thin strip (a
// design without a photo is clear all over: no strip).
std::array<int, 4> clearStrips(const gfx::Image& image) {
    const int w = image.pixelWidth(), h = image.pixelHeight();
    auto covered = [&](int x, int y) { return (image.pixel(x, y) >> 24) == 0xFF; };
    auto lineCovered = [&](bool row, int at) {
        for (int i = 0, n = row ? w : h; i < n; ++i)
            if (!(row ? covered(i, at) : covered(at, i))) return false;
        return true;
    };
    auto strip = [&](bool row, int first, int step) {
        const int side = row ? h : w, most = std::max(3, side / 50);
        int lines = 0;
        for (int at = first; lines <= most && !lineCovered(row, at); at += step)
            ++lines;
        return lines > most ? 0 : lines;
    };
    return {strip(false, 0, 1), strip(true, 0, 1), strip(false, w - 1, -1), strip(true, h - 1, -1)};
}

} // namespace

std::optional<std::string> thumbnailsDiffer(const gfx::Image& before, const gfx::Image& after) {
    const int pixels = before.pixelWidth() * before.pixelHeight();
    if (before.pixelWidth() != after.pixelWidth() || before.pixelHeight() != after.pixelHeight())
        return "its size became " + std::to_string(after.pixelWidth()) + " x " +
               std::to_string(after.pixelHeight());
    // The photo's cut, in whole pixels of the photo, follows the zoom of the canvas it was saved
    // from: a clear strip of a few lines along an edge comes and goes, and is not compared.
    const std::array<int, 4> a = clearStrips(before), b = clearStrips(after);
    const int left = std::max(a[0], b[0]), top = std::max(a[1], b[1]);
    const gfx::IntRect inner{left, top, before.pixelWidth() - left - std::max(a[2], b[2]),
                             before.pixelHeight() - top - std::max(a[3], b[3])};
    auto cutBefore = gfx::cropImage(before, inner), cutAfter = gfx::cropImage(after, inner);
    for (const auto* cut : {&cutBefore, &cutAfter})
        if (!*cut) return "it cannot be compared: " + cut->error().description;
    // Texts laid out again from their stored instances, in a window of another size, have their
    // edges a fraction of a pixel from where they were, and lines of a pixel or two (a style's
    // inlines and stripes) come out a little lighter or darker; a lost, moved or recoloured part
    // of the picture is far more than this.
    const int outside = testing_support::pixelsOutsideNeighbourhood(**cutBefore, **cutAfter, 3, 0.25);
    if (outside > pixels / 500)
        return std::to_string(outside) + " of its " + std::to_string(pixels) + " pixels differ";
    return std::nullopt;
}

// A project opened again in the editor: what it held on disk when it opened, and whether anything
// was changed since.
struct DesignWatch::Session {
    std::weak_ptr<SCBProjectEditViewController> editor;
    std::string projectID;
    core::Data archive;
    gfx::ImagePtr thumbnail;
    // The watermarks the thumbnail was drawn with, when known.
    std::optional<core::Data> watermarks;
    // What the editor would save of the design at the last look once it was built: the
    // fingerprint, and the records and background picture it stands for.
    std::optional<std::size_t> fingerprint;
    core::Data records;
    core::Data background;
    bool edited = false;
};

namespace {

// Why Edit would not open the project, as it reads and checks it, in words; nothing when it opens.
std::optional<std::string> refusal(const std::string& projectID) {
    const auto read = SCBBackgroundSelectViewController::readProjectForEditor(projectID);
    if (read.error) return read.error->description;
    return std::nullopt;
}

} // namespace

DesignWatch::DesignWatch()
    : m_before(stampsOnDisk()) {}
DesignWatch::~DesignWatch() = default;

std::map<std::string, DesignWatch::Stamp> DesignWatch::stampsOnDisk() {
    std::map<std::string, Stamp> stamps;
    for (const auto& id : SCBProjectsManager::getProjectIDs()) {
        struct stat status {};
        if (::stat((folderOf(id) / "project.SCB").c_str(), &status) != 0) continue;
        stamps[id] = {status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec, status.st_size,
                      status.st_ino};
    }
    return stamps;
}

bool DesignWatch::written(const std::string& projectID, const Stamp& stamp) const {
    const auto before = m_before.find(projectID);
    return before == m_before.end() || !(before->second == stamp);
}

std::optional<std::string> DesignWatch::checkSaved(const std::string& projectID) {
    const std::string name = "project " + projectID;
    if (auto refused = refusal(projectID)) return name + " does not open again: " + *refused;
    ++m_counts.written;

    Session* session = m_session.get();
    if (!session || session->projectID != projectID || session->edited) return std::nullopt;
    // Saved again without an edit: the design it opened with.
    const std::string saved = name + ", opened again and saved without an edit, ";
    const auto archive = readFile(folderOf(projectID) / "project.SCB");
    if (!archive) return saved + "has no archive to read";
    if (auto difference = recordsDiffer(session->archive, *archive))
        return saved + "changed its records: " + *difference;
    ++m_counts.records;
    if (!session->watermarks || recordsDiffer(*session->watermarks, watermarkRecords()) ||
        !session->thumbnail)
        return std::nullopt;
    const gfx::ImagePtr thumbnail = SCBProjectsManager::getThumbnailImageWithProjectID(projectID);
    if (!thumbnail) return saved + "has no thumbnail";
    if (auto difference = thumbnailsDiffer(*session->thumbnail, *thumbnail))
        return saved + "changed its thumbnail: " + *difference;
    ++m_counts.thumbnails;
    return std::nullopt;
}

std::optional<std::string> DesignWatch::checkListed(const std::vector<std::string>& listed) {
    for (const auto& [id, stamp] : m_stamps) {
        if (!written(id, stamp) || std::find(listed.begin(), listed.end(), id) != listed.end()) continue;
        const auto refused = refusal(id);
        return "project " + id + " is not in the PROJECTS list (of " + std::to_string(listed.size()) +
               " projects)" + (refused ? ", which leaves out what Edit refuses: " + *refused : std::string());
    }
    ++m_counts.listings;
    return std::nullopt;
}

void DesignWatch::lookForEdits(const Sight& sight) {
    const auto& editor = sight.editor;
    if (!m_session || !editor || m_session->editor.lock() != editor) return;
    if (editor->beganEditing) m_session->edited = true;
    if (m_session->edited || editor->isRestoringProject()) return;
    const std::size_t fingerprint = editor->designFingerprint();
    if (m_session->fingerprint == fingerprint) return;
    const core::Data background = editor->initialImage
                                      ? core::ArchiveImageCodec<gfx::Image>::stamp(*editor->initialImage)
                                      : core::Data{};
    auto records = editor->designRecords();
    // What it would save changed over the user's input, which the editor did not count: an edit
    // all the same, unless only by rounding. Over anything else (a resize, a wait, the texts
    // coming to rest) it is no edit: the save is held to the design opened.
    if (m_session->fingerprint && sight.input &&
        (!records || recordsDiffer(m_session->records, *records) || background != m_session->background)) {
        m_session->edited = true;
        return;
    }
    m_session->fingerprint = fingerprint;
    m_session->records = records ? *records : core::Data{};
    m_session->background = background;
}

std::optional<std::string> DesignWatch::check(const Sight& sight) {
    SCBProjectsManager::waitUntilAllWritesFinish();
    const auto& editor = sight.editor;
    lookForEdits(sight);

    // Every project written since the last look.
    std::map<std::string, Stamp> stamps = stampsOnDisk();
    for (const auto& [id, stamp] : stamps) {
        auto known = m_stamps.find(id);
        if (known == m_stamps.end() && std::find(m_seen.begin(), m_seen.end(), id) == m_seen.end())
            m_seen.push_back(id);
        if ((known != m_stamps.end() && known->second == stamp) || !written(id, stamp)) continue;
        // A thumbnail drawn anew shows the watermarks of now; one kept as it was, those it had.
        if (auto thumbnail = thumbnailFile(id)) {
            Drawn& drawn = m_drawn[id];
            if (drawn.thumbnail != *thumbnail) drawn = {std::move(*thumbnail), watermarkRecords()};
        }
        if (auto broken = checkSaved(id)) return broken;
    }
    m_stamps = std::move(stamps);
    if (sight.listed)
        if (auto broken = checkListed(*sight.listed)) return broken;

    // The editor closed, or another one opened.
    if (m_session && m_session->editor.lock() != editor) m_session.reset();
    if (editor && m_lastEditor.lock() != editor) {
        m_lastEditor = editor;
        // A saved project opened again (a new design has no project before its first save).
        if (const SCBProjectPtr project = editor->startingProject) {
            auto session = std::make_unique<Session>();
            session->editor = editor;
            session->projectID = project->projectID;
            session->edited = editor->beganEditing;
            const auto archive = readFile(folderOf(project->projectID) / "project.SCB");
            if (archive) {
                session->archive = *archive;
                session->thumbnail = SCBProjectsManager::getThumbnailImageWithProjectID(project->projectID);
                const auto drawn = m_drawn.find(project->projectID);
                if (drawn != m_drawn.end() && thumbnailFile(project->projectID) == drawn->second.thumbnail)
                    session->watermarks = drawn->second.watermarks;
                m_session = std::move(session);
                ++m_counts.opened;
                lookForEdits(sight);
            }
        }
    }
    return std::nullopt;
}

} // namespace soak
