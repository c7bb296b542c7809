// Keyed archives of the catalogue records.

#include "content/SCBContentArchiving.h"

#include "content/SCBBackgroundImageObject.h"
#include "content/SCBFont.h"
#include "model/SCBArchiveFields.h"

using scb_archive::readFields;
using scb_archive::writeFields;

namespace {

// A URL object as keyed archives hold one: class "NSURL", no base, the address under "NS.relative".
class ArchivedURL : public core::Archivable {
public:
    ArchivedURL() = default;
    explicit ArchivedURL(std::string address)
        : address(std::move(address)) {}

    std::string archiveClassName() const override { return "NSURL"; }
    void encode(core::KeyedArchiver& archiver) const override { writeFields(*this, archiver); }
    void decode(core::KeyedUnarchiver& unarchiver) override { readFields(*this, unarchiver); }
    template <class Self, class Fields> static void archiveFields(Self& self, Fields& fields) {
        fields("NS.relative", self.address);
    }

    std::string address;
};

// An address kept as a URL object, written only when there is one; an empty address reads as none.
template <class T> struct AsURL {
    T& address;
    void write(core::KeyedArchiver& archiver, std::string_view key) const {
        if (address) archiver.encodeObject(std::make_shared<ArchivedURL>(*address), key);
    }
    void read(core::KeyedUnarchiver& unarchiver, std::string_view key) {
        auto url = unarchiver.decodeObjectOfClass<ArchivedURL>(key);
        address = url && !url->address.empty() ? std::optional(url->address) : std::nullopt;
    }
};
template <class T> AsURL<T> asURL(T& address) {
    return {address};
}

} // namespace

template <class Self, class Fields> void SCBBackgroundImageObject::archiveFields(Self& self, Fields& fields) {
    fields("imageURL", asURL(self.imageURL));
    fields("thumbnailImageURL", asURL(self.thumbnailImageURL));
    fields("isNew", self.isNew);
    fields("author", self.author);
    // Written only when set, so a record of the four older fields is written as it always was.
    fields("identifier", self.identifier);
    fields("order", scb_archive::whenSet(self.order));
    fields("attributionURL", asURL(self.attributionURL));
    fields("downloadLocation", asURL(self.downloadLocation));
    fields("imageSource", scb_archive::whenSet(self.imageSource));
}

void SCBBackgroundImageObject::encode(core::KeyedArchiver& archiver) const {
    writeFields(*this, archiver);
}

void SCBBackgroundImageObject::decode(core::KeyedUnarchiver& unarchiver) {
    readFields(*this, unarchiver);
}

// Every field is read from its key, so a missing key reads as none, NO or 0 (not the initial values).
template <class Self, class Fields> void SCBFont::archiveFields(Self& self, Fields& fields) {
    fields("name", self.name);
    fields("postScriptName", self.postScriptName);
    fields("curvable", self.curvable);
    fields("ribbonable", self.ribbonable);
    fields("leftRightItemable", self.leftRightItemable);
    fields("alwaysUpperCase", self.alwaysUpperCase);
    fields("alwaysLowerCase", self.alwaysLowerCase);
    fields("canBeUsedInWatermarks", self.canBeUsedInWatermarks);
    fields("defaultListingSize", self.defaultListingSize);
}

void SCBFont::encode(core::KeyedArchiver& archiver) const {
    writeFields(*this, archiver);
}

void SCBFont::decode(core::KeyedUnarchiver& unarchiver) {
    readFields(*this, unarchiver);
}

void registerContentArchiveClasses() {
    core::ArchiveRegistry::registerClass<SCBFont>("SCBFont");
    core::ArchiveRegistry::registerClass<SCBBackgroundImageObject>("SCBBackgroundImageObject");
    core::ArchiveRegistry::registerClass<ArchivedURL>("NSURL");
}
