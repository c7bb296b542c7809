/*
 * Tests the catalogue records. Fonts and backgrounds keep every field through a keyed-archive
 * round trip, and older archives missing keys decode to zero or empty values rather than the
 * fresh-object defaults. A list of backgrounds round-trips as an array, and each overlay
 * constructor sets the expected fields. Older archives are written by small Archivable classes
 * that report the real class name but encode only a few keys.
 */
#include "content/SCBBackgroundImageObject.h"
#include "content/SCBCanvasOption.h"
#include "content/SCBContentArchiving.h"
#include "content/SCBFont.h"
#include "content/SCBOverlay.h"

#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <gtest/gtest.h>

namespace {

// Registers the content classes on each call, so tests need no setup; a failed archive or decode
// is reported and gives nullptr, which callers assert against.
template <class T> std::shared_ptr<T> roundTrip(const std::shared_ptr<const core::Archivable>& object) {
    registerContentArchiveClasses();
    auto data = core::KeyedArchiver::archivedData(object);
    EXPECT_TRUE(data.ok());
    auto back = core::KeyedUnarchiver::unarchiveObjectOfClass<T>(*data);
    EXPECT_TRUE(back.ok());
    return back.ok() ? *back : nullptr;
}

TEST(CatalogueRecords, FontArchiveKeepsEveryField) {
    auto font = std::make_shared<SCBFont>();
    font->name = "Bebas";
    font->postScriptName = "Bebas";
    // ribbonable and alwaysUpperCase are left unset and must read back false.
    font->curvable = true;
    font->alwaysLowerCase = true;
    font->canBeUsedInWatermarks = true;
    font->leftRightItemable = false;
    // 27 differs from the fresh default of 20, so the check shows the field is archived.
    font->defaultListingSize = 27;
    auto back = roundTrip<SCBFont>(font);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "Bebas");
    EXPECT_EQ(back->postScriptName, "Bebas");
    EXPECT_TRUE(back->curvable);
    EXPECT_FALSE(back->ribbonable);
    EXPECT_FALSE(back->leftRightItemable);
    EXPECT_FALSE(back->alwaysUpperCase);
    EXPECT_TRUE(back->alwaysLowerCase);
    EXPECT_TRUE(back->canBeUsedInWatermarks);
    EXPECT_EQ(back->defaultListingSize, 27);
}

// An older font archive with only the two names.
class NamesOnlyFont : public core::Archivable {
public:
    // The real font class name makes the unarchiver build an SCBFont from only these two keys.
    std::string archiveClassName() const override { return "SCBFont"; }
    void encode(core::KeyedArchiver& archiver) const override {
        archiver.encodeString("Edo", "name");
        archiver.encodeString("Edo", "postScriptName");
    }
    // Empty because this class only writes archives.
    void decode(core::KeyedUnarchiver&) override {}
};

TEST(CatalogueRecords, FontReadFromAnArchiveDoesNotTakeTheInitialDefaults) {
    // A fresh font has leftRightItemable true and size 20; a decoded one missing those keys has
    // false and 0, so decoding does not start from those defaults.
    const SCBFont fresh;
    EXPECT_TRUE(fresh.leftRightItemable);
    EXPECT_EQ(fresh.defaultListingSize, 20);
    EXPECT_FALSE(fresh.name);

    auto back = roundTrip<SCBFont>(std::make_shared<NamesOnlyFont>());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "Edo");
    EXPECT_FALSE(back->leftRightItemable);
    EXPECT_EQ(back->defaultListingSize, 0);
}

// A background archive as it was written before it kept every field.
class FourKeyBackground : public core::Archivable {
public:
    // Uses the background's class name but writes only isNew and author.
    std::string archiveClassName() const override { return "SCBBackgroundImageObject"; }
    void encode(core::KeyedArchiver& archiver) const override {
        archiver.encodeBool(true, "isNew");
        archiver.encodeString("Ana", "author");
    }
    void decode(core::KeyedUnarchiver&) override {}
};

TEST(CatalogueRecords, BackgroundArchiveKeepsEveryField) {
    auto record = std::make_shared<SCBBackgroundImageObject>();
    // Each field gets a non-empty value, including a source other than none, so each can be
    // checked after the round trip.
    record->identifier = "abc";
    record->imageURL = "https://images.example/full.jpg";
    record->thumbnailImageURL = "https://images.example/thumb.jpg";
    record->isNew = true;
    record->order = 12;
    record->author = "Ana";
    record->attributionURL = "https://photos.example/@ana";
    record->downloadLocation = "https://api.example/download";
    record->imageSource = SCBStockImagesSourceUnsplash;
    auto back = roundTrip<SCBBackgroundImageObject>(record);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->imageURL, record->imageURL);
    EXPECT_EQ(back->thumbnailImageURL, record->thumbnailImageURL);
    EXPECT_TRUE(back->isNew);
    EXPECT_EQ(back->author, "Ana");
    EXPECT_EQ(back->identifier, "abc");
    EXPECT_EQ(back->attributionURL, record->attributionURL);
    EXPECT_EQ(back->downloadLocation, record->downloadLocation);
    EXPECT_EQ(back->order, 12);
    EXPECT_EQ(back->imageSource, SCBStockImagesSourceUnsplash);

    // A record with nothing set reads back with nothing set.
    auto empty = roundTrip<SCBBackgroundImageObject>(std::make_shared<SCBBackgroundImageObject>());
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->imageURL);
    EXPECT_FALSE(empty->author);
    EXPECT_FALSE(empty->isNew);

    // An older archive reads the fields it lacks as none or 0.
    auto older = roundTrip<SCBBackgroundImageObject>(std::make_shared<FourKeyBackground>());
    ASSERT_TRUE(older);
    EXPECT_EQ(older->author, "Ana");
    EXPECT_TRUE(older->isNew);
    EXPECT_FALSE(older->downloadLocation);
    EXPECT_EQ(older->order, 0);
    EXPECT_EQ(older->imageSource, SCBStockImagesSourceNone);
}

TEST(CatalogueRecords, ListOfBackgroundsRoundTrips) {
    // Called here because this test archives a vector itself rather than going through roundTrip.
    registerContentArchiveClasses();
    std::vector<SCBBackgroundImageObjectPtr> list;
    for (const char* url : {"https://a.example/1.jpg", "https://a.example/2.jpg"}) {
        auto record = std::make_shared<SCBBackgroundImageObject>();
        record->imageURL = url;
        list.push_back(record);
    }
    auto data = core::KeyedArchiver::archivedData(list);
    ASSERT_TRUE(data.ok());
    // The array keeps its order, so element 1 holds the second URL.
    auto back = core::KeyedUnarchiver::unarchiveArrayOfClass<SCBBackgroundImageObject>(*data);
    ASSERT_TRUE(back.ok());
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[1]->imageURL, "https://a.example/2.jpg");
}

TEST(CatalogueRecords, OverlayInitialisers) {
    const SCBOverlay plain;
    EXPECT_TRUE(plain.identifier.empty());
    EXPECT_FALSE(plain.fileName);
    // With nullptr as the item, the three-argument form leaves no item, no file name, blend mode 0
    // and an empty pack name.
    const SCBOverlay three("BrokenGlass1", "Broken Glass", nullptr);
    EXPECT_FALSE(three.fileName);
    EXPECT_EQ(three.blendMode, 0);
    EXPECT_FALSE(three.overlayItem);
    EXPECT_TRUE(three.overlayPackName.empty());
    // The five-argument form keeps the file name, and SCBBlendModeScreen reads back as 1.
    const SCBOverlay five("Bokeh_3", "Bokeh 3", nullptr, "Bokeh_3.jpg", SCBBlendModeScreen);
    EXPECT_EQ(five.fileName, "Bokeh_3.jpg");
    EXPECT_EQ(five.blendMode, 1);
}

} // namespace
