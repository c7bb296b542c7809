/*
 * Round-trips the model's records (project, text design data, filter, shared summary and
 * watermark) through the keyed archiver and unarchiver, and checks which values come back exact,
 * which come back at single precision, which are dropped and which malformed archives fail.
 * HandWritten writes an archive under any class name with any keys, so the real decoders meet
 * missing keys, values of the wrong kind and null parts without going through the real encoders.
 * FakeSlabText is registered under the slab-text class name so that projects holding text can
 * load. roundTrip ties these together: it archives an object, then unarchives the bytes as the
 * class the test expects.
 */
#include "model/SCBProject.h"
#include "model/SCBWatermark.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Uuid.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace model_test;

namespace {

// Writes whatever the test asks under any class name: archives that lack keys or hold other kinds.
class HandWritten : public core::Archivable {
public:
    HandWritten(std::string className, std::function<void(core::KeyedArchiver&)> write)
        : m_className(std::move(className))
        , m_write(std::move(write)) {}
    // Whatever name is given becomes the archived class. With "SCBProject", for example, the
    // unarchiver builds a real project from the keys m_write wrote.
    std::string archiveClassName() const override { return m_className; }
    void encode(core::KeyedArchiver& archiver) const override { m_write(archiver); }
    // Left empty because a HandWritten is never read back as itself: its bytes are unarchived as
    // the model class it claims to be.
    void decode(core::KeyedUnarchiver&) override {}

private:
    std::string m_className;
    // Called on every encode. An empty writer yields a record with no keys at all, as the summary
    // and filter cases below use.
    std::function<void(core::KeyedArchiver&)> m_write;
};

// Plays the text-style engine's slab text, which this library only holds and archives.
class FakeSlabText : public core::Archivable {
public:
    std::string styleName;
    std::string archiveClassName() const override { return "SCBSlabText"; }
    void encode(core::KeyedArchiver& archiver) const override {
        // Written and read under the same key, so a round trip can check that each item keeps its
        // own style name.
        archiver.encodeString(styleName, "textStyle");
    }
    void decode(core::KeyedUnarchiver& unarchiver) override {
        styleName = unarchiver.decodeString("textStyle");
    }
};

// Uses EXPECT rather than ASSERT because gtest's fatal assertions only work in functions returning
// void. A failed read is reported with the unarchiver's description and returned as nullptr, and
// each caller stops on that with ASSERT_TRUE. T is the class the archive must decode as.
template <class T> std::shared_ptr<T> roundTrip(const std::shared_ptr<const core::Archivable>& object) {
    auto data = core::KeyedArchiver::archivedData(object);
    EXPECT_TRUE(data.ok());
    auto decoded = core::KeyedUnarchiver::unarchiveObjectOfClass<T>(*data);
    EXPECT_TRUE(decoded.ok()) << (decoded.ok() ? "" : decoded.error().description);
    return decoded.ok() ? *decoded : nullptr;
}

// Registers the model's archive classes before every test, since the unarchiver creates objects by
// their archived class name and fails on one it does not know.
class Records : public ::testing::Test {
protected:
    void SetUp() override { registerModelArchiveClasses(); }
};

// seed changes the text, opacity, scale and position x, so the two items of a project differ. Seed
// 0 gives "Hello 0.000000", opacity 0.1 and scale 1.3; seed 1 gives opacity 1.1 and scale 2.3.
// With withMasks false both masks stay null, for the missing-key test.
SCBSlabTextElementViewDesignDataPtr fullDesignData(double seed, bool withMasks) {
    auto data = std::make_shared<SCBSlabTextElementViewDesignData>();
    data->text = "Hello " + std::to_string(seed);
    data->colors = {{1, 0, 0, 1}, {0.25, 0.5, 0.75, 0.5}};
    data->opacity = 0.1 + seed;
    data->scale = 1.3 + seed;
    data->position = {12.5 + seed, -3.25};
    data->rotationAngle = 33.3;
    data->shadowOpacity = 0.7;
    data->shadowColor = gfx::Color(0, 0, 0, 0.5);
    data->shadowOffset = {2.5, -1};
    data->shadowBlurRadius = 4.1;
    data->gradientFillOpacity = 0.9;
    data->gradientReferencePoints = {{0.1, 0.2}, {0.9, 0.8}};
    data->gradientStartColor = gfx::Color(1, 1, 0, 1);
    data->gradientEndColor = gfx::Color(0, 1, 1, 1);
    data->eraserSize = 22.2;
    data->eraserIntensity = 0.6;
    if (withMasks) {
        // Two pictures of different sizes, so here the masks are distinct objects, unlike in the
        // shared-mask test.
        data->eraseMaskImage = cornerImage(5, 4);
        data->highResolutionEraseMaskImage = cornerImage(10, 8);
    }
    data->threeDRotateAngleForX = 15.5;
    data->threeDRotateAngleForY = -7.7;
    data->threeDPerspectiveValue = 0.003;
    return data;
}

// a is the read copy and b the original. Text, points, colours and sizes must come back exactly.
// Each plain real is compared with narrowed() of the original, since reals come back at single
// precision: backgroundZoomScale 0.1, for instance, reads back as 0.100000001490116….
void expectNarrowedEqual(const SCBSlabTextElementViewDesignData& a,
                         const SCBSlabTextElementViewDesignData& b) {
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.colors, b.colors);
    EXPECT_EQ(a.opacity, narrowed(b.opacity));
    EXPECT_EQ(a.scale, narrowed(b.scale));
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.rotationAngle, narrowed(b.rotationAngle));
    EXPECT_EQ(a.shadowOpacity, narrowed(b.shadowOpacity));
    EXPECT_EQ(a.shadowColor, b.shadowColor);
    EXPECT_EQ(a.shadowOffset, b.shadowOffset);
    EXPECT_EQ(a.shadowBlurRadius, narrowed(b.shadowBlurRadius));
    EXPECT_EQ(a.gradientFillOpacity, narrowed(b.gradientFillOpacity));
    EXPECT_EQ(a.gradientReferencePoints, b.gradientReferencePoints);
    EXPECT_EQ(a.gradientStartColor, b.gradientStartColor);
    EXPECT_EQ(a.gradientEndColor, b.gradientEndColor);
    EXPECT_EQ(a.eraserSize, narrowed(b.eraserSize));
    EXPECT_EQ(a.eraserIntensity, narrowed(b.eraserIntensity));
    EXPECT_EQ(a.threeDRotateAngleForX, narrowed(b.threeDRotateAngleForX));
    EXPECT_EQ(a.threeDRotateAngleForY, narrowed(b.threeDRotateAngleForY));
    EXPECT_EQ(a.threeDPerspectiveValue, narrowed(b.threeDPerspectiveValue));
    // fullDesignData never sets textStyle, and it must also read back empty.
    EXPECT_EQ(a.textStyle, nullptr);
}

// Every field is set to a nonzero, distinct value, so a field the archive drops or swaps shows up.
// name, imageURLString and image are set only to prove that they are not kept.
SCBFilterPtr fullFilter() {
    auto filter = std::make_shared<SCBFilter>();
    filter->objectId = "Filter7";
    filter->name = "Seven";
    filter->imageURLString = "https://example.org/seven.png";
    filter->image = cornerImage();
    filter->brightness = 0.1;
    filter->contrast = 1.1;
    filter->saturation = 1.2;
    filter->exposure = -0.3;
    filter->blur = 2.2;
    filter->hue = 0.4;
    filter->vibrancy = 0.55;
    filter->toneCurvePoint0 = {0, 0.1};
    filter->toneCurvePoint1 = {0.25, 0.3};
    filter->toneCurvePoint2 = {0.5, 0.5};
    filter->toneCurvePoint3 = {0.75, 0.7};
    filter->toneCurvePoint4 = {1, 0.9};
    filter->redColorLevel = core::ArchiveVector4{0, 1, 0.5, 0.25};
    filter->greenColorLevel = core::ArchiveVector4{0.1, 0.9, 0, 0};
    filter->blueColorLevel = core::ArchiveVector4{0, 1, 0, 0};
    filter->alphaColorLevel = core::ArchiveVector4{0, 1, 0, 0.5};
    filter->gradientVector1 = {0, 10};
    filter->gradientVector2 = {100, 200};
    filter->gradientColor1 = gfx::Color(1, 0, 0, 0.5);
    filter->gradientColor2 = gfx::Color(0, 0, 1, 0.25);
    filter->gradientOpacity = 0.33;
    filter->gradientBlendMode = SCBBlendMode(14); // outside the list, kept as it is
    filter->highlightAmount = 0.8;
    filter->shadowAmount = 0.2;
    filter->hasNoirEffect = true;
    filter->hasFadeEffect = false;
    filter->hasChromeEffect = true;
    filter->hasTransferEffect = false;
    filter->hasInstantEffect = true;
    return filter;
}

} // namespace

// Archives a project with every field set and two text items, then checks each value. Pictures
// other than the overlay and the masks come back null, reals come back narrowed unless they are
// exact in single precision, and the text items need the slab-text class registered.
TEST_F(Records, ProjectRoundTripKeepsEveryArchivedValue) {
    auto project = std::make_shared<SCBProject>();
    project->projectID = "20261214101010-ABC";
    project->appBuildNumber = "42";
    project->sharedObject = std::make_shared<SCBSharedObject>();
    project->sharedObject->overlayName = "Snow";
    project->thumbnailImage = cornerImage();
    project->backgroundImage = cornerImage();
    project->dimensions = {1600, 1200};
    project->backgroundPositioningOffset = {10.5, 20.25};
    project->backgroundZoomScale = 0.1;
    project->backgroundImageBrightness = 0.2;
    project->backgroundImageContrast = 1.3;
    project->backgroundImageExposure = -0.4;
    project->backgroundImageBlur = 5.5;
    project->backgroundImageSaturation = 0.6;
    project->backgroundImageVibrancy = 0.7;
    project->backgroundImageVignette = 0.8;
    project->overlay = std::make_shared<SCBOverlayItem>(cornerImage(), SCBBlendModeLighten);
    project->overlay->overlayID = "overlay_1";
    project->overlayIntensity = 0.45;
    project->filter = fullFilter();
    project->filterIntensity = 0.65;
    for (int i = 0; i < 2; ++i) {
        auto slabText = std::make_shared<FakeSlabText>();
        slabText->styleName = "Style" + std::to_string(i);
        project->slabTextItems.push_back(
            std::make_shared<SCBSlabTextItem>(slabText, fullDesignData(i, true)));
    }

    // Until the text-style engine has registered its classes, a project with text does not load
    // (reading its texts as nothing would lose them at the next save).
    if (!core::ArchiveRegistry::isRegistered("SCBSlabText")) {
        // Writing succeeds without the class; only reading fails, and the error quotes the missing
        // class name.
        auto data = core::KeyedArchiver::archivedData(project);
        ASSERT_TRUE(data.ok());
        auto without = core::KeyedUnarchiver::unarchiveObjectOfClass<SCBProject>(*data);
        ASSERT_FALSE(without.ok());
        EXPECT_NE(without.error().description.find("\"SCBSlabText\""), std::string::npos)
            << without.error().description;
    }
    // From here on, projects with text decode, and each slab text becomes a FakeSlabText.
    core::ArchiveRegistry::registerClass<FakeSlabText>("SCBSlabText");

    auto copy = roundTrip<SCBProject>(project);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->projectID, project->projectID);
    EXPECT_EQ(copy->appBuildNumber, "42");
    ASSERT_TRUE(copy->sharedObject);
    EXPECT_EQ(copy->sharedObject->overlayName, "Snow");
    // The thumbnail and background pictures are not archived, so both read back null even though
    // they were set above.
    EXPECT_EQ(copy->thumbnailImage, nullptr);
    EXPECT_EQ(copy->backgroundImage, nullptr);
    EXPECT_EQ(copy->dimensions, gfx::Size(1600, 1200));
    EXPECT_EQ(copy->backgroundPositioningOffset, gfx::Point(10.5, 20.25));
    // 0.1 has no exact single-precision form. The value read back is the float nearest to 0.1,
    // written out in full, so it differs from the double 0.1.
    EXPECT_EQ(copy->backgroundZoomScale, 0.100000001490116119384765625);
    EXPECT_NE(copy->backgroundZoomScale, 0.1);
    EXPECT_EQ(copy->backgroundImageBrightness, narrowed(0.2));
    EXPECT_EQ(copy->backgroundImageContrast, narrowed(1.3));
    EXPECT_EQ(copy->backgroundImageExposure, narrowed(-0.4));
    // 5.5 is exact in single precision, so narrowing leaves it unchanged and plain equality holds.
    EXPECT_EQ(copy->backgroundImageBlur, 5.5);
    EXPECT_EQ(copy->backgroundImageSaturation, narrowed(0.6));
    EXPECT_EQ(copy->backgroundImageVibrancy, narrowed(0.7));
    EXPECT_EQ(copy->backgroundImageVignette, narrowed(0.8));
    ASSERT_TRUE(copy->overlay);
    EXPECT_EQ(copy->overlay->overlayID, "overlay_1");
    // imageOpacity is never set on the overlay, and it reads back as 1.
    EXPECT_EQ(copy->overlay->imageOpacity, 1);
    // The blend mode given to the overlay's constructor is compared as its raw number.
    EXPECT_EQ(copy->overlay->blendMode, 3);
    expectSamePixels(copy->overlay->image, project->overlay->image);
    EXPECT_EQ(copy->overlayIntensity, narrowed(0.45));
    ASSERT_TRUE(copy->filter);
    EXPECT_EQ(copy->filter->objectId, "Filter7");
    EXPECT_EQ(copy->filterIntensity, narrowed(0.65));
    ASSERT_EQ(copy->slabTextItems.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        // Each item's slab text comes back as the registered FakeSlabText, with its own style name
        // and in the original order.
        auto slabText = std::dynamic_pointer_cast<FakeSlabText>(copy->slabTextItems[i]->slabText);
        ASSERT_TRUE(slabText);
        EXPECT_EQ(slabText->styleName, "Style" + std::to_string(i));
        const auto& original = *project->slabTextItems[i]->designData;
        const auto& read = *copy->slabTextItems[i]->designData;
        expectNarrowedEqual(read, original);
        expectSamePixels(read.eraseMaskImage, original.eraseMaskImage);
        expectSamePixels(read.highResolutionEraseMaskImage, original.highResolutionEraseMaskImage);
    }
}

// The two masks of a text element are usually one picture: written once, read back as one. A mask
// is as tall as its text, and a text of a few short lines is many times taller than wide: a mask as
// tall as a picture can be is read back whole.
TEST_F(Records, MasksAreSharedAndKeptWhateverTheirHeight) {
    auto data = std::make_shared<SCBSlabTextElementViewDesignData>();
    // Both keys point at one 8192x1 picture.
    data->eraseMaskImage = data->highResolutionEraseMaskImage = cornerImage(8192, 1);
    auto copy = roundTrip<SCBSlabTextElementViewDesignData>(data);
    ASSERT_TRUE(copy && copy->eraseMaskImage);
    // The pointers are equal: the shared picture is written once and decoded into one object for
    // both keys.
    EXPECT_EQ(copy->eraseMaskImage, copy->highResolutionEraseMaskImage);
    expectSamePixels(copy->eraseMaskImage, data->eraseMaskImage);

    // Now the masks differ. The high-resolution one is 4 wide and kMaxImageDimension tall, and it
    // must come back pixel for pixel.
    data->highResolutionEraseMaskImage = cornerImage(4, gfx::kMaxImageDimension);
    copy = roundTrip<SCBSlabTextElementViewDesignData>(data);
    ASSERT_TRUE(copy && copy->eraseMaskImage && copy->highResolutionEraseMaskImage);
    expectSamePixels(copy->highResolutionEraseMaskImage, data->highResolutionEraseMaskImage);
}

// A scalar of the wrong kind reads as zero, and a null or missing part reads as nothing. The next
// test differs: there, an object part of the wrong class fails the whole archive.
TEST_F(Records, MissingKeysReadAsZeroNoneOrEmpty) {
    // A project archive with nothing but its id, one whose values hold other kinds, one whose parts
    // are $null, and a design data record written without masks.
    auto bare = std::make_shared<HandWritten>(
        "SCBProject", [](core::KeyedArchiver& a) { a.encodeString("20261214101010-X", "projectID"); });
    auto wrongKinds = std::make_shared<HandWritten>("SCBProject", [](core::KeyedArchiver& a) {
        a.encodeString("not a number", "backgroundZoomScale");
        a.encodeString("not a size", "dimensions");
        a.encodeObject(nullptr, "overlay");
        a.encodeObject(nullptr, "slabTextItems");
        a.encodeObject(nullptr, "sharedObject");
    });
    // Both hand-written archives must load, leaving every part empty and every value zero.
    for (const auto& archived :
         {std::shared_ptr<core::Archivable>(bare), std::shared_ptr<core::Archivable>(wrongKinds)}) {
        auto project = roundTrip<SCBProject>(archived);
        ASSERT_TRUE(project);
        EXPECT_EQ(project->sharedObject, nullptr);
        EXPECT_EQ(project->overlay, nullptr);
        EXPECT_EQ(project->filter, nullptr);
        EXPECT_EQ(project->overlayIntensity, 0);
        EXPECT_EQ(project->filterIntensity, 0);
        EXPECT_EQ(project->backgroundZoomScale, 0);
        EXPECT_EQ(project->dimensions, gfx::Size());
        EXPECT_TRUE(project->slabTextItems.empty());
    }

    // Without masks, both mask keys are absent and read as null.
    auto designData = roundTrip<SCBSlabTextElementViewDesignData>(fullDesignData(0, false));
    ASSERT_TRUE(designData);
    EXPECT_EQ(designData->eraseMaskImage, nullptr);
    EXPECT_EQ(designData->highResolutionEraseMaskImage, nullptr);

    // A default-built record already has these zeros and an empty colour list, so missing keys
    // agree with a fresh object.
    const SCBSlabTextElementViewDesignData fresh;
    EXPECT_EQ(fresh.opacity, 0);
    EXPECT_EQ(fresh.scale, 0);
    EXPECT_TRUE(fresh.colors.empty());

    // A summary read back does not run the initialiser: no "No Overlay" default.
    auto summary = roundTrip<SCBSharedObject>(
        std::make_shared<HandWritten>("SCBSharedObject", [](core::KeyedArchiver&) {}));
    ASSERT_TRUE(summary);
    // A fresh summary's description shows "No Overlay" and "#NoFilter" (see
    // SharedObjectSummaryAndDescription); a read one keeps empty strings.
    EXPECT_EQ(summary->overlayName, "");
    EXPECT_EQ(summary->filterName, "");

    // A filter archived with no keys: its tone-curve points read as the zero point, and its
    // optional levels and colours stay unset.
    auto filter =
        roundTrip<SCBFilter>(std::make_shared<HandWritten>("SCBFilter", [](core::KeyedArchiver&) {}));
    ASSERT_TRUE(filter);
    for (const auto& point : {filter->toneCurvePoint0, filter->toneCurvePoint1, filter->toneCurvePoint2,
                              filter->toneCurvePoint3, filter->toneCurvePoint4})
        EXPECT_EQ(point, gfx::Point());
    EXPECT_FALSE(filter->redColorLevel.has_value());
    EXPECT_FALSE(filter->gradientColor1.has_value());
}

// A part that is not what it must be fails the whole archive, naming its key: read as nothing, it
// would be lost at the project's next save. So does a picture that is not one (the store's tests
// hold the masks' cases).
TEST_F(Records, APartOfAnotherKindFailsTheArchive) {
    using Write = std::function<void(core::KeyedArchiver&)>;
    // Builders for nested hand-written records, so a bad value can sit inside a text item or the
    // overlay instead of on the project itself.
    auto item = [](Write write) {
        return std::make_shared<HandWritten>("SCBSlabTextItem", std::move(write));
    };
    auto overlay = [](Write write) {
        return std::make_shared<HandWritten>("SCBOverlayItem", std::move(write));
    };
    // what names the case in the failure trace. key must appear in the error as "key" holds, and
    // it names the key whose value is wrong, even when that key is nested.
    const struct {
        const char* what;
        const char* key;
        Write write;
    } cases[] = {
        {"a number where an overlay belongs", "overlay", [](auto& a) { a.encodeFloat(3, "overlay"); }},
        {"a filter where the design's record belongs", "sharedObject",
         [](auto& a) { a.encodeObject(std::make_shared<SCBFilter>(), "sharedObject"); }},
        {"a string where the list of text items belongs", "slabTextItems",
         [](auto& a) { a.encodeString("not a list", "slabTextItems"); }},
        {"a filter in the list of text items", "slabTextItems",
         [](auto& a) { a.encodeArray({std::make_shared<SCBFilter>()}, "slabTextItems"); }},
        {"a list of text items where an overlay belongs", "overlay",
         [](auto& a) { a.encodeArray({std::make_shared<SCBSlabTextItem>()}, "overlay"); }},
        {"a filter where a text item's laid-out text belongs", "slabText",
         [&](auto& a) {
             a.encodeArray({item([](auto& i) { i.encodeObject(std::make_shared<SCBFilter>(), "slabText"); })},
                           "slabTextItems");
         }},
        {"a filter where a text item's design belongs", "designData",
         [&](auto& a) {
             a.encodeArray(
                 {item([](auto& i) { i.encodeObject(std::make_shared<SCBFilter>(), "designData"); })},
                 "slabTextItems");
         }},
        {"an overlay's picture whose PNG header is cut short", "image",
         [&](auto& a) {
             a.encodeObject(overlay([](auto& o) {
                                o.encodeData(core::Data{0x89, 'P', 'N', 'G', 0, 1, 2}, "image");
                            }),
                            "overlay");
         }},
        {"a string where the overlay's picture belongs", "image",
         [&](auto& a) {
             a.encodeObject(overlay([](auto& o) { o.encodeString("overlay.png", "image"); }), "overlay");
         }},
    };
    // Each case writes a project from its writer alone. Writing always succeeds, and reading must
    // fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto data = core::KeyedArchiver::archivedData(std::make_shared<HandWritten>("SCBProject", c.write));
        ASSERT_TRUE(data.ok());
        auto decoded = core::KeyedUnarchiver::unarchiveObjectOfClass<SCBProject>(*data);
        ASSERT_FALSE(decoded.ok());
        // For the first case, the message must contain "overlay" in quotes followed by holds.
        EXPECT_NE(decoded.error().description.find("\"" + std::string(c.key) + "\" holds"), std::string::npos)
            << decoded.error().description;
    }
    // $null parts and members hold nothing: an item with no laid-out text, none in the list, an
    // overlay without a picture.
    auto project = roundTrip<SCBProject>(std::make_shared<HandWritten>("SCBProject", [&](auto& a) {
        // The list holds one item and one null entry. The null entry is dropped, leaving a single
        // item whose slab text is null.
        a.encodeArray({item([](auto& i) { i.encodeObject(nullptr, "slabText"); }), nullptr}, "slabTextItems");
        a.encodeObject(overlay([](auto& o) { o.encodeObject(nullptr, "image"); }), "overlay");
    }));
    ASSERT_TRUE(project);
    ASSERT_EQ(project->slabTextItems.size(), 1u);
    EXPECT_EQ(project->slabTextItems[0]->slabText, nullptr);
    ASSERT_TRUE(project->overlay);
    EXPECT_EQ(project->overlay->image, nullptr);
}

TEST_F(Records, FilterKeepsItsThirtyValuesAndLosesItsPresentation) {
    const auto original = fullFilter();
    auto copy = roundTrip<SCBFilter>(original);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->objectId, original->objectId);
    EXPECT_EQ(copy->name, "");
    EXPECT_EQ(copy->imageURLString, "");
    EXPECT_EQ(copy->image, nullptr);
    // A pointer-to-member table of the ten plain reals, so that one loop compares each with its
    // narrowed original.
    const double SCBFilter::*reals[] = {&SCBFilter::brightness,
                                        &SCBFilter::contrast,
                                        &SCBFilter::saturation,
                                        &SCBFilter::exposure,
                                        &SCBFilter::blur,
                                        &SCBFilter::hue,
                                        &SCBFilter::vibrancy,
                                        &SCBFilter::gradientOpacity,
                                        &SCBFilter::highlightAmount,
                                        &SCBFilter::shadowAmount};
    for (auto member : reals)
        EXPECT_EQ((*copy).*member, narrowed((*original).*member));
    // Points are compared exactly, as are the optional level vectors and colours below.
    EXPECT_EQ(copy->toneCurvePoint0, original->toneCurvePoint0);
    EXPECT_EQ(copy->toneCurvePoint3, original->toneCurvePoint3);
    EXPECT_EQ(copy->toneCurvePoint4, original->toneCurvePoint4);
    EXPECT_EQ(copy->redColorLevel, original->redColorLevel);
    EXPECT_EQ(copy->greenColorLevel, original->greenColorLevel);
    EXPECT_EQ(copy->blueColorLevel, original->blueColorLevel);
    EXPECT_EQ(copy->alphaColorLevel, original->alphaColorLevel);
    EXPECT_EQ(copy->gradientVector1, original->gradientVector1);
    EXPECT_EQ(copy->gradientVector2, original->gradientVector2);
    EXPECT_EQ(copy->gradientColor1, original->gradientColor1);
    EXPECT_EQ(copy->gradientColor2, original->gradientColor2);
    // The out-of-range mode 14 set in fullFilter comes back as the same raw number.
    EXPECT_EQ(copy->gradientBlendMode, 14);
    EXPECT_EQ(std::make_tuple(copy->hasNoirEffect, copy->hasFadeEffect, copy->hasChromeEffect,
                              copy->hasTransferEffect, copy->hasInstantEffect),
              std::make_tuple(true, false, true, false, true));
}

TEST_F(Records, SharedObjectSummaryAndDescription) {
    SCBSharedObject fresh;
    // A default-built summary describes its initialiser's values: source "None", "No Overlay" and
    // "#NoFilter".
    EXPECT_EQ(fresh.description(),
              "startingBackgroundOption : 0 \neditingBackgroundOption : 0 \nstockImagesSource : 0 \n"
              "stockImagesSourceString : None \nbundleBackgroundObjectId :  \noverlayName : No Overlay \n"
              "filterName : #NoFilter \nhasAppLogo : 0 \nhasCustomWatermark : 0 \ntextStyleName : ");
    // Only 0 to 3 have names. 7 and -1 fall outside that range and give an empty string.
    const std::pair<int, const char*> sources[] = {{0, "None"},     {1, "Bundle"}, {2, "Pixabay"},
                                                   {3, "Unsplash"}, {7, ""},       {-1, ""}};
    for (const auto& [source, text] : sources) {
        fresh.stockImagesSource = SCBStockImagesSource(source);
        EXPECT_EQ(fresh.stockImagesSourceString(), text);
    }

    auto summary = std::make_shared<SCBSharedObject>();
    summary->startingBackgroundOption = 3;
    summary->editingBackgroundOption = 2;
    summary->stockImagesSource = SCBStockImagesSourcePixabay;
    summary->bundleBackgroundObjectId = "bg12";
    summary->filterName = "Seven";
    summary->transparent = true;
    summary->hasCustomWatermark = true;
    summary->imageToSave = cornerImage();
    for (const char* style : {"A", "B"}) {
        auto text = std::make_shared<SCBSharedTextObject>();
        text->textStyleName = style;
        text->hasShadow = true;
        summary->sharedTextObjectsArray.push_back(text);
    }
    // A text object's description lists its four flags as 0 or 1, each line led by a space.
    EXPECT_EQ(
        summary->sharedTextObjectsArray[0]->description(),
        " textStyleName : A \n hasShadow : 1 \n hasGradient : 0 \n hasErasing : 0 \n hasThreeDimension : 0");

    auto copy = roundTrip<SCBSharedObject>(summary);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->description(), summary->description());
    // The summary's description ends with each text style name followed by " - ", here A and then
    // B.
    EXPECT_TRUE(copy->description().ends_with("textStyleName : A - B - "));
    EXPECT_TRUE(copy->transparent);
    EXPECT_FALSE(copy->hasAppLogo);
    // imageToSave is not archived, so it reads back null.
    EXPECT_EQ(copy->imageToSave, nullptr);
    ASSERT_EQ(copy->sharedTextObjectsArray.size(), 2u);
    EXPECT_TRUE(copy->sharedTextObjectsArray[1]->hasShadow);
}

TEST_F(Records, NewWatermarkAndItsArchive) {
    SCBWatermark fresh;
    // A new watermark's identifier is a 36-character UUID string in upper case, and every instance
    // gets a different one.
    EXPECT_EQ(fresh.identifier().size(), 36u);
    EXPECT_TRUE(core::isUuidString(fresh.identifier()));
    EXPECT_EQ(fresh.identifier(), [&] {
        std::string upper = fresh.identifier();
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return upper;
    }());
    // Defaults are full scale and opacity, with no rotation and no shadow.
    EXPECT_EQ(std::make_tuple(fresh.scale, fresh.opacity, fresh.rotationAngle, fresh.shadowOpacity),
              std::make_tuple(1.0, 1.0, 0.0, 0.0));
    EXPECT_NE(SCBWatermark().identifier(), fresh.identifier());

    auto watermark = std::make_shared<SCBWatermark>();
    watermark->text = "Studio";
    watermark->fontName = "QuorvelAlternateGotNo3D";
    watermark->color = gfx::Color(1, 0, 0, 1);
    watermark->opacity = 0.3;
    watermark->position = {50, 60};
    watermark->scale = 1.7;
    watermark->rotationAngle = 12.5;
    watermark->shadowOpacity = 0.4;
    watermark->parentViewFrame = {0, 10, 375, 500};
    watermark->listingImage = cornerImage();
    // The round trip keeps the identifier instead of making a new one.
    auto copy = roundTrip<SCBWatermark>(watermark);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->identifier(), watermark->identifier());
    EXPECT_EQ(copy->text, "Studio");
    EXPECT_EQ(copy->fontName, watermark->fontName);
    EXPECT_EQ(copy->color, watermark->color);
    EXPECT_EQ(copy->opacity, narrowed(0.3));
    EXPECT_EQ(copy->position, watermark->position);
    EXPECT_EQ(copy->scale, narrowed(1.7));
    // 12.5 is exact in single precision, so it needs no narrowing.
    EXPECT_EQ(copy->rotationAngle, 12.5);
    EXPECT_EQ(copy->shadowOpacity, narrowed(0.4));
    EXPECT_EQ(copy->parentViewFrame, watermark->parentViewFrame);
    // Neither picture is archived.
    EXPECT_EQ(copy->image, nullptr);
    EXPECT_EQ(copy->listingImage, nullptr);
}

TEST_F(Records, WatermarkSize) {
    struct Case {
        int width, height;
        gfx::Size expected;
    };
    // 100 / 3 x 15 is 500.00000000000006 in double but 500 at single precision: not rounded up.
    const Case pictures[] = {{400, 300, {100, 75}}, {300, 400, {100, 134}}, {3, 15, {100, 500}}};
    for (const auto& c : pictures) {
        SCBWatermark watermark;
        watermark.image = gfx::Image::create(c.width, c.height).value();
        EXPECT_EQ(watermark.size(), c.expected) << c.width << "x" << c.height;
    }
    // A picture watermark without its picture has no size (no division by a zero width).
    EXPECT_EQ(SCBWatermark().size(), gfx::Size());

    // A text watermark: the measured text grown by a tenth, rounded up at single precision.
    SCBWatermark text;
    text.text = "Studio";
    text.fontName = "NoSuchFont-Regular";
    text.color = gfx::Color(0, 0, 0, 1);
    // Even with a font name that does not exist, the text measures above zero, and rounding up
    // leaves the width whole.
    const gfx::Size size = text.size();
    EXPECT_GT(size.width, 0);
    EXPECT_GT(size.height, 0);
    EXPECT_EQ(size.width, std::ceil(size.width));
    // The attributed text is a single run, and its font is set even though the named font does not
    // exist.
    ASSERT_TRUE(text.attributedText().runs().size() == 1);
    EXPECT_TRUE(text.attributedText().runs()[0].attributes.font) << "falls back to the application font";
}
