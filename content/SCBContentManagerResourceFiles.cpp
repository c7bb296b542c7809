// The catalogues read from resource files: the filter looks and canvas ratios (property lists),
// the resource pictures they name, and the overlay folder reader.

#include "content/SCBContentManager.h"

#include "foundation/QRVErrors.h"
#include "model/SCBFilter.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Resources.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/gfx/ImageNamed.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>

namespace {

// Far more than a list of the application's resources holds.
constexpr std::size_t kMaximumListSize = 16 << 20;

// A resource list that is missing, unreadable, not an array or empty: error 2 "File not found".
core::Result<core::Value::Array> readResourceList(const std::optional<std::filesystem::path>& path) {
    // A resource the bundle does not have is reported the same way as an unreadable file.
    if (!path) return qrv_Error(QRVErrorTypeFileNotFound);
    // readFileData is given a limit of 16 << 20 = 16777216 bytes. A read failure is logged with
    // its description and then becomes the same file-not-found error.
    auto bytes = core::readFileData(*path, kMaximumListSize);
    if (!bytes) {
        core::log("Content: cannot read ", path->string(), " (", bytes.error().description, ")");
        return qrv_Error(QRVErrorTypeFileNotFound);
    }
    auto list = core::PropertyList::read(*bytes);
    // A list that parses but is not an array, or is an empty array, also counts as not found.
    // Callers therefore never get an empty success from this function.
    if (!list || !list->array() || list->array()->empty()) return qrv_Error(QRVErrorTypeFileNotFound);
    return *list->array();
}

// Numbers of the filter list are single-precision values stored widened.
double narrowed(const core::Value& dictionary, const std::string& key) {
    // A missing key gives 0. Passing through float keeps only single precision: a stored 0.1 comes
    // back as 0.10000000149011612, the double of the nearest float.
    return static_cast<double>(static_cast<float>(dictionary[key].doubleOr(0)));
}

gfx::Point curvePoint(const core::Value& dictionary, int index) {
    // Keys are built from the index, so index 2 reads ToneCurvePoint2x and ToneCurvePoint2y.
    const std::string key = "ToneCurvePoint" + std::to_string(index);
    return {narrowed(dictionary, key + "x"), narrowed(dictionary, key + "y")};
}

core::ArchiveVector4 colorLevel(const core::Value& dictionary, const std::string& channel) {
    // "Red" reads RedColorLevelx, RedColorLevely and RedColorLevelz. The fourth component is
    // always 0.
    const std::string key = channel + "ColorLevel";
    return {narrowed(dictionary, key + "x"), narrowed(dictionary, key + "y"), narrowed(dictionary, key + "z"),
            0};
}

std::optional<gfx::Color> hexColor(const core::Value& value) {
    // Only a string value is parsed, and whatever fromHex gives for it is returned. A number or a
    // missing value gives no colour.
    if (const std::string* text = value.string()) return gfx::Color::fromHex(*text);
    return std::nullopt;
}

// Calls the completion with the list and no error, or with no list and the error.
template <class List, class Completion> void complete(core::Result<List> list, const Completion& completion) {
    // With no completion nothing runs. A failure passes a List built from {} together with the
    // error.
    if (!completion) return;
    if (list)
        completion(std::move(*list), std::nullopt);
    else
        completion({}, list.error());
}

} // namespace

// An empty name, coming from a missing key, is passed to gfx::imageNamed as it is.
gfx::ImagePtr SCBContentManager::resourceImageNamed(std::string_view name) {
    return gfx::imageNamed(name);
}

SCBFilterPtr SCBContentManager::getFilter(const core::Value& dictionary) {
    auto filter = std::make_shared<SCBFilter>();
    // The Name entry serves as both identifier and display name. It is empty when missing.
    filter->objectId = dictionary["Name"].stringOr("");
    filter->name = filter->objectId;
    filter->image = resourceImageNamed(dictionary["ImageName"].stringOr(""));
    filter->brightness = narrowed(dictionary, "Brightness");
    filter->contrast = narrowed(dictionary, "Contrast");
    filter->saturation = narrowed(dictionary, "Saturation");
    filter->hue = narrowed(dictionary, "Hue");
    filter->exposure = narrowed(dictionary, "Exposure");
    filter->vibrancy = narrowed(dictionary, "Vibrancy");
    filter->blur = narrowed(dictionary, "Blur");
    filter->toneCurvePoint0 = curvePoint(dictionary, 0);
    filter->toneCurvePoint1 = curvePoint(dictionary, 1);
    filter->toneCurvePoint2 = curvePoint(dictionary, 2);
    filter->toneCurvePoint3 = curvePoint(dictionary, 3);
    filter->toneCurvePoint4 = curvePoint(dictionary, 4);
    filter->redColorLevel = colorLevel(dictionary, "Red");
    filter->greenColorLevel = colorLevel(dictionary, "Green");
    filter->blueColorLevel = colorLevel(dictionary, "Blue");
    // Alpha is never changed by a look, and the gradient always runs corner to corner.
    filter->alphaColorLevel = core::ArchiveVector4{0, 1, 0, 0};
    filter->gradientVector1 = core::ArchiveVector2{0, 0};
    filter->gradientVector2 = core::ArchiveVector2{1000, 1000};
    filter->gradientColor1 = hexColor(dictionary["GradientVector1color"]);
    filter->gradientColor2 = hexColor(dictionary["GradientVector2color"]);
    filter->gradientOpacity = narrowed(dictionary, "GradientOpacity");
    // The stored integer becomes the SCBBlendMode with that value, or 0 when absent.
    filter->gradientBlendMode = static_cast<SCBBlendMode>(dictionary["GradientBlendMode"].intOr(0));
    filter->highlightAmount = narrowed(dictionary, "HighlightAmount");
    filter->shadowAmount = narrowed(dictionary, "ShadowAmount");
    // Each effect flag is false when its key is missing.
    filter->hasTransferEffect = dictionary["HasTransferEffect"].boolOr(false);
    filter->hasFadeEffect = dictionary["HasFadeEffect"].boolOr(false);
    filter->hasNoirEffect = dictionary["HasNoirEffect"].boolOr(false);
    filter->hasChromeEffect = dictionary["HasChromeEffect"].boolOr(false);
    filter->hasInstantEffect = dictionary["HasInstantEffect"].boolOr(false);
    return filter;
}

core::Result<std::vector<SCBFilterPtr>>
SCBContentManager::filtersFromPropertyList(const std::optional<std::filesystem::path>& path) {
    // Every array entry becomes one filter, in list order. Keys missing from an entry leave 0 or
    // false in those fields.
    auto list = readResourceList(path);
    if (!list) return list.error();
    std::vector<SCBFilterPtr> filters;
    for (const core::Value& entry : *list)
        filters.push_back(getFilter(entry));
    return filters;
}

void SCBContentManager::getFiltersWithCompletionBlock(const FiltersCompletion& completion) {
    // Reads the bundled Filters.plist. The completion runs inside this call, before it returns.
    auto filters = filtersFromPropertyList(core::Resources::pathForResource("Filters", "plist"));
    complete(std::move(filters), completion);
}

core::Result<std::vector<SCBCanvasOption>>
SCBContentManager::canvasOptionsFromPropertyList(const std::optional<std::filesystem::path>& path) {
    auto list = readResourceList(path);
    if (!list) return list.error();
    std::vector<SCBCanvasOption> options;
    for (const core::Value& entry : *list) {
        // A ratio that cannot frame anything (a missing, zero, negative or endless number) would
        // give an empty or unbounded crop frame: such an entry is left out.
        const double width = entry["Ratio"][0].doubleOr(0), height = entry["Ratio"][1].doubleOr(0);
        if (!(std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0)) continue;
        SCBCanvasOption option;
        // A missing name gives an empty string. For example, a name written as "Wide\nscreen" with
        // a literal backslash becomes "Wide" and "screen" on two lines. Each search resumes one
        // past the replacement, so the inserted character is not looked at again.
        option.name = entry["Name"].stringOr("");
        // The list spells a line break as the two characters backslash and n.
        for (size_t at = option.name.find("\\n"); at != std::string::npos;
             at = option.name.find("\\n", at + 1))
            option.name.replace(at, 2, "\n");
        option.image = resourceImageNamed(entry["ThumbnailImageName"].stringOr(""));
        // The pair is kept as listed, so [16, 9] stays 16 by 9 and is not reduced.
        option.ratio = {width, height};
        options.push_back(std::move(option));
    }
    // If every entry was dropped, the result is the same error as for an empty list.
    if (options.empty()) return qrv_Error(QRVErrorTypeFileNotFound);
    return options;
}

void SCBContentManager::getCanvasOptionsWithCompletionBlock(const CanvasOptionsCompletion& completion) {
    // Reads the bundled CropRatios.plist. The completion runs inside this call.
    auto options = canvasOptionsFromPropertyList(core::Resources::pathForResource("CropRatios", "plist"));
    complete(std::move(options), completion);
}

std::vector<SCBOverlayItemPtr>
SCBContentManager::getOverlayWithFolderPath(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code form of the iterator never throws. Every entry's file name is collected,
    // subfolders included.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    // A failure at any point, even after some names were read, gives an empty result.
    if (error) return {};

    // The user's locale, ignoring case (secondary strength keeps accents apart, as the platform's
    // localised case-insensitive comparison does).
    UErrorCode status = U_ZERO_ERROR;
    // If no collator can be made for the default locale, names fall back to byte order, where "B"
    // sorts before "a".
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getDefault(), status));
    if (U_SUCCESS(status) && collator) {
        collator->setStrength(icu::Collator::SECONDARY);
        // stable_sort keeps the listing order for names the collator calls equal, such as names
        // that differ only in case. The status of each comparison is not checked.
        std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
            UErrorCode compareStatus = U_ZERO_ERROR;
            return collator->compareUTF8(a, b, compareStatus) == UCOL_LESS;
        });
    } else {
        std::sort(names.begin(), names.end());
    }

    std::vector<SCBOverlayItemPtr> items;
    for (const std::string& name : names) {
        // A file that cannot be decoded still gives an item, with a null image, so there is one
        // item per folder entry. The blend mode comes from the file name alone.
        auto image = gfx::decodeImageFile(folder / name);
        items.push_back(
            std::make_shared<SCBOverlayItem>(image ? *image : nullptr, blendModeForOverlayFileName(name)));
    }
    return items;
}
