// Keyed archives of the catalogue records.

#include "content/SCBContentArchiving.h"

#include "content/SCBBackgroundImageObject.h"
#include "content/SCBFont.h"

#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

namespace {

// A URL object as keyed archives hold one: class "NSURL", no base, the address under "NS.relative".
class ArchivedURL : public core::Archivable {
public:
    ArchivedURL() = default;
    explicit ArchivedURL(std::string address)
        : address(std::move(address)) {}

    std::string archiveClassName() const override { return "NSURL"; }
    void encode(core::KeyedArchiver& archiver) const override {
        archiver.encodeString(address, "NS.relative");
    }
    void decode(core::KeyedUnarchiver& unarchiver) override {
        address = unarchiver.decodeStringIfPresent("NS.relative").value_or("");
    }

    std::string address;
};

void encodeURL(core::KeyedArchiver& archiver, const std::optional<std::string>& url, std::string_view key) {
    if (url) archiver.encodeObject(std::make_shared<ArchivedURL>(*url), key);
}

std::optional<std::string> decodeURL(core::KeyedUnarchiver& unarchiver, std::string_view key) {
    auto url = unarchiver.decodeObjectOfClass<ArchivedURL>(key);
    if (!url || url->address.empty()) return std::nullopt;
    return url->address;
}

} // namespace

void SCBBackgroundImageObject::encode(core::KeyedArchiver& archiver) const {
    encodeURL(archiver, imageURL, "imageURL");
    encodeURL(archiver, thumbnailImageURL, "thumbnailImageURL");
    archiver.encodeBool(isNew, "isNew");
    if (author) archiver.encodeString(*author, "author");
}

void SCBBackgroundImageObject::decode(core::KeyedUnarchiver& unarchiver) {
    imageURL = decodeURL(unarchiver, "imageURL");
    thumbnailImageURL = decodeURL(unarchiver, "thumbnailImageURL");
    isNew = unarchiver.decodeBool("isNew");
    author = unarchiver.decodeStringIfPresent("author");
}

void SCBFont::encode(core::KeyedArchiver& archiver) const {
    if (name) archiver.encodeString(*name, "name");
    if (postScriptName) archiver.encodeString(*postScriptName, "postScriptName");
    archiver.encodeBool(curvable, "curvable");
    archiver.encodeBool(ribbonable, "ribbonable");
    archiver.encodeBool(leftRightItemable, "leftRightItemable");
    archiver.encodeBool(alwaysUpperCase, "alwaysUpperCase");
    archiver.encodeBool(alwaysLowerCase, "alwaysLowerCase");
    archiver.encodeBool(canBeUsedInWatermarks, "canBeUsedInWatermarks");
    archiver.encodeInt32(defaultListingSize, "defaultListingSize");
}

void SCBFont::decode(core::KeyedUnarchiver& unarchiver) {
    // Every field from its key, so a missing key reads as none, NO or 0 (not the initial values).
    name = unarchiver.decodeStringIfPresent("name");
    postScriptName = unarchiver.decodeStringIfPresent("postScriptName");
    curvable = unarchiver.decodeBool("curvable");
    ribbonable = unarchiver.decodeBool("ribbonable");
    leftRightItemable = unarchiver.decodeBool("leftRightItemable");
    alwaysUpperCase = unarchiver.decodeBool("alwaysUpperCase");
    alwaysLowerCase = unarchiver.decodeBool("alwaysLowerCase");
    canBeUsedInWatermarks = unarchiver.decodeBool("canBeUsedInWatermarks");
    defaultListingSize = unarchiver.decodeInt32("defaultListingSize");
}

void registerContentArchiveClasses() {
    core::ArchiveRegistry::registerClass<SCBFont>("SCBFont");
    core::ArchiveRegistry::registerClass<SCBBackgroundImageObject>("SCBBackgroundImageObject");
    core::ArchiveRegistry::registerClass<ArchivedURL>("NSURL");
}
