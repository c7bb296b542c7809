/*
 * Keeps the user's watermark list and the active watermark as two keychain items, and keeps their
 * pictures as PNG files named by file id. Every change reads the whole list, edits that copy, and
 * writes the list back, so a watermark object the caller holds is never the stored one. Any file
 * id passes isValidWatermarkFileID inside picturePath before it becomes a path. Store and folder
 * failures are only logged through report, while the picture functions return their Result.
 * tryImportingLegacyWatermark both imports the old single watermark and removes entries whose
 * picture folder is gone.
 */
#include "model/SCBWatermarksManager.h"

#include "foundation/QRVErrors.h"
#include "foundation/QRVFileUtils.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBUserDefaults.h"
#include "foundation/UIImageExtension.h"
#include "model/SCBProject.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/KeychainStore.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Uuid.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/gfx/ImageEncoder.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

constexpr const char* kWatermarksKey = "Watermarks";
constexpr const char* kActiveWatermarkKey = "ActiveWatermark";
constexpr std::string_view kListingSuffix = "_listingImage";

// Logs only on failure. Callers carry on whether or not the write succeeded.
void report(const core::Result<void>& result, std::string_view what) {
    if (!result) core::log("Cannot ", what, ": ", result.error().description);
}

void storeList(const std::vector<SCBWatermarkPtr>& watermarks) {
    // Replaces the whole stored list, which is why every caller first reads and edits the full
    // list.
    report(core::KeychainStore::shared().setObjects(watermarks, kWatermarksKey), "store the watermarks");
    // The start-up clean-up drops watermarks whose picture folder is missing; a text watermark may
    // have no picture at all, so the folder is made with every stored list.
    report(QRVFileUtils::qrv_createFolderAtPath(SCBConstants::getApplicationWatermarksDirectory(), true),
           "make the watermarks folder");
}

// An id that fails validation is returned as InvalidIdentifier before any path is built, so no
// file outside the watermark names is ever touched.
core::Result<fs::path> picturePath(std::string_view fileID) {
    if (!SCBWatermarksManager::isValidWatermarkFileID(fileID))
        return storeError(SCBStoreErrorCode::InvalidIdentifier,
                          "Not a watermark file id: \"" + std::string(fileID) + "\"");
    return SCBConstants::getWatermarkImagePathWithWatermarkID(fileID);
}

std::string listingFileID(const SCBWatermark& watermark) {
    return watermark.identifier() + std::string(kListingSuffix);
}

} // namespace

// Strips the suffix only when the length is exactly 36 (a hyphenated UUID) plus the 13 characters
// of "_listingImage", that is 49 characters. A shorter id such as "X_listingImage" keeps its
// suffix and then fails the UUID check.
bool SCBWatermarksManager::isValidWatermarkFileID(std::string_view fileID) {
    if (fileID.size() == 36 + kListingSuffix.size() && fileID.ends_with(kListingSuffix))
        fileID.remove_suffix(kListingSuffix.size());
    return core::isUuidString(fileID);
}

// Returns none only when the item was never stored. A stored empty list comes back as an empty
// vector.
std::optional<std::vector<SCBWatermarkPtr>> SCBWatermarksManager::getWatermarks() {
    auto& keychain = core::KeychainStore::shared();
    if (!keychain.has(kWatermarksKey)) return std::nullopt;
    return keychain.objectsForKey<SCBWatermark>(kWatermarksKey);
}

SCBWatermarkPtr SCBWatermarksManager::getActiveWatermark() {
    return core::KeychainStore::shared().objectForKey<SCBWatermark>(kActiveWatermarkKey);
}

void SCBWatermarksManager::setAsActiveWatermark(const SCBWatermarkPtr& watermark) {
    // A null watermark clears the active item instead of storing nothing.
    if (!watermark) return removeActiveWatermark();
    report(core::KeychainStore::shared().setObject(watermark, kActiveWatermarkKey),
           "store the active watermark");
}

void SCBWatermarksManager::removeActiveWatermark() {
    report(core::KeychainStore::shared().remove(kActiveWatermarkKey), "remove the active watermark");
}

void SCBWatermarksManager::addWatermark(const SCBWatermarkPtr& watermark) {
    if (!watermark) return;
    // With no stored list yet, the new watermark starts a list of one.
    auto list = getWatermarks().value_or(std::vector<SCBWatermarkPtr>());
    list.push_back(watermark);
    storeList(list);
    // The pictures are written after the list is stored. A failed write is logged, and the list
    // entry stays.
    if (watermark->image)
        report(saveWatermarkImage(watermark->image, watermark->identifier()), "write a watermark picture");
    if (watermark->listingImage)
        report(saveWatermarkImage(watermark->listingImage, listingFileID(*watermark)),
               "write a watermark listing picture");
}

void SCBWatermarksManager::updateWatermark(const SCBWatermarkPtr& watermark, bool setAsActive) {
    if (!watermark) return;
    auto list = getWatermarks();
    if (list) {
        auto stored = std::find_if(list->begin(), list->end(), [&](const SCBWatermarkPtr& w) {
            return w->identifier() == watermark->identifier();
        });
        if (stored != list->end()) {
            // Edits the fresh copy that was read above. Pictures and the identifier are left as
            // stored.
            SCBWatermark& target = **stored;
            target.text = watermark->text;
            target.color = watermark->color;
            target.opacity = watermark->opacity;
            target.fontName = watermark->fontName;
            target.position = watermark->position;
            target.scale = watermark->scale;
            target.rotationAngle = watermark->rotationAngle;
            target.shadowOpacity = watermark->shadowOpacity;
            target.parentViewFrame = watermark->parentViewFrame;
        }
    }
    // Stores the given object as the active item even when no stored watermark has its identifier.
    if (setAsActive) setAsActiveWatermark(watermark);
    // Writes back only when a list existed, so an update never creates the list.
    if (list) storeList(*list);
}

void SCBWatermarksManager::updateWatermarks(const std::vector<SCBWatermarkPtr>& watermarks) {
    // The given vector becomes the stored list as is, in the same order.
    storeList(watermarks);
}

void SCBWatermarksManager::removeWatermark(const SCBWatermarkPtr& watermark) {
    if (!watermark) return;
    auto list = getWatermarks();
    if (!list) return;
    auto stored = std::find_if(list->begin(), list->end(), [&](const SCBWatermarkPtr& w) {
        return w->identifier() == watermark->identifier();
    });
    // When no entry matches, the unchanged list is still written back.
    if (stored != list->end()) list->erase(stored);
    // Writes with setObjects directly, so unlike storeList this does not make the pictures folder.
    report(core::KeychainStore::shared().setObjects(*list, kWatermarksKey), "store the watermarks");
    if (auto active = getActiveWatermark(); active && active->identifier() == watermark->identifier())
        removeActiveWatermark();
}

void SCBWatermarksManager::tryImportingLegacyWatermark() {
    auto& defaults = core::UserDefaults::standard();
    // The flag is set after any attempt, even one that found no data or an undecodable picture, so
    // the import runs at most once.
    if (!defaults.boolForKey("TriedImportingLegacyWatermark")) {
        // All three old keys must be present, though only the picture is read from them.
        if (defaults.has("WatermarkImage") && defaults.has("WatermarkFrame") &&
            defaults.has("ImageEditorSize")) {
            const auto data = defaults.dataForKey("WatermarkImage");
            auto picture = data ? gfx::decodeImage(*data).valueOr(nullptr) : nullptr;
            if (picture) {
                auto watermark = std::make_shared<SCBWatermark>();
                watermark->position = {50, 50};
                watermark->image = picture;
                // The listing thumbnail is resized to 150 points wide.
                watermark->listingImage = qrv_imageWithNewSizeWithRespectToWidth(picture, 150);
                addWatermark(watermark);
            }
        }
        SCBWriteUserDefault(true, "TriedImportingLegacyWatermark", defaults);
    }
    // Runs at every launch. Each removal reads and writes the stored list again, while the loop
    // walks its own earlier copy.
    auto list = getWatermarks();
    if (!list) return;
    for (const auto& watermark : *list) {
        auto path = SCBConstants::getWatermarkImagePathWithWatermarkID(watermark->identifier());
        // A path error, for example from an identifier that is not a valid id, counts as a missing
        // folder, so that entry is dropped too.
        const bool folderExists = path && fs::exists(path->parent_path());
        if (!folderExists) removeWatermark(watermark);
    }
}

core::Result<void> SCBWatermarksManager::saveWatermarkImage(const gfx::ImagePtr& image,
                                                            std::string_view fileID) {
    auto path = picturePath(fileID);
    // A rejected id returns its error without touching the disk.
    if (!path) return path.error();
    return QRVFileUtils::qrv_saveImageToDisk(image, *path);
}

gfx::ImagePtr SCBWatermarksManager::getWatermarkImageWithWatermarkID(std::string_view fileID) {
    auto path = picturePath(fileID);
    // Gives null for a bad id, for a missing file, and (just below) for a file that does not
    // decode.
    if (!path || !fs::is_regular_file(*path)) return nullptr;
    auto image = gfx::decodeImageFile(*path);
    return image ? *image : nullptr;
}

core::Result<void> SCBWatermarksManager::deleteWatermarkImageWithWatermarkID(std::string_view fileID) {
    auto path = picturePath(fileID);
    if (!path) return path.error();
    return QRVFileUtils::qrv_deleteFileWithPath(*path);
}
