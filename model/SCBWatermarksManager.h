#pragma once
// The user's watermarks: the list and the active one live in the keychain store (items
// "Watermarks" and "ActiveWatermark"; every read gives a fresh copy), their pictures are PNG files
// in documents/Scriblo/Watermarks named by the watermark's identifier ("<id>.png" and
// "<id>_listingImage.png"). Class operations only, called on the main thread.
//
// File ids are checked before they become paths: a watermark identifier is an upper- or lower-case
// UUID, optionally followed by "_listingImage".

#include "model/SCBWatermark.h"
#include "platform/core/Error.h"
#include "platform/gfx/Forward.h"

#include <optional>
#include <string_view>
#include <vector>

class SCBWatermarksManager {
public:
    // The stored list, or none when no list was ever stored.
    static std::optional<std::vector<SCBWatermarkPtr>> getWatermarks();
    static SCBWatermarkPtr getActiveWatermark();
    static void setAsActiveWatermark(const SCBWatermarkPtr& watermark);
    static void removeActiveWatermark();

    // Appends the watermark to the list and writes its pictures.
    static void addWatermark(const SCBWatermarkPtr& watermark);
    // Copies text, colour, opacity, font, position, scale, rotation, shadow and frame onto the stored
    // watermark of the same identifier (pictures excepted) and optionally makes the given one active.
    static void updateWatermark(const SCBWatermarkPtr& watermark, bool setAsActive);
    static void updateWatermarks(const std::vector<SCBWatermarkPtr>& watermarks);
    // Removes the stored watermark of that identifier (its picture files stay) and clears the active
    // watermark when it is that one.
    static void removeWatermark(const SCBWatermarkPtr& watermark);

    // Once per installation: brings the single watermark of older versions over from the user
    // defaults. At every launch: drops stored watermarks whose picture folder is missing.
    static void tryImportingLegacyWatermark();

    // fileID is an identifier, or an identifier followed by "_listingImage". Writes the PNG file,
    // making the folder first when needed.
    static core::Result<void> saveWatermarkImage(const gfx::ImagePtr& image, std::string_view fileID);
    static gfx::ImagePtr getWatermarkImageWithWatermarkID(std::string_view fileID);
    // Success when there is no file (any more); an error when the id is bad or the file stays.
    static core::Result<void> deleteWatermarkImageWithWatermarkID(std::string_view fileID);

    static bool isValidWatermarkFileID(std::string_view fileID);
};
