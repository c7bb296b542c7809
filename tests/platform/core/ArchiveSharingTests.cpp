// What an archive shares stays shared: a picture that several keys reference is decoded once, and
// what a load copies or decodes is charged to one budget, so a small hostile file cannot make the
// reader allocate gigabytes. Written again, shared values stay shared and pictures are encoded only
// when the archive is finished.

#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <string>

using namespace core;

namespace {

// A stand-in picture whose "PNG data" is the text "W H": it declares a size without holding the
// pixels, so tests can declare gigabytes cheaply.
struct Picture {
    int width = 0, height = 0;
    int version = 0; // moved on by a change of its pixels
};
std::atomic<int> g_decodes{0}, g_encodes{0};

} // namespace

template <> struct core::ArchiveImageCodec<Picture> {
    static Result<Data> pngData(const Picture& picture) {
        ++g_encodes;
        const std::string text = std::to_string(picture.width) + " " + std::to_string(picture.height);
        return Data(text.begin(), text.end());
    }
    static Data stamp(const Picture& picture) {
        const std::string text = "stamp " + std::to_string(picture.version);
        return Data(text.begin(), text.end());
    }
    static std::optional<std::pair<int, int>> pixelSize(std::span<const std::uint8_t> png) {
        const char* begin = reinterpret_cast<const char*>(png.data());
        const char* end = begin + png.size();
        int width = 0, height = 0;
        auto first = std::from_chars(begin, end, width);
        if (first.ec != std::errc() || first.ptr == end) return std::nullopt;
        if (std::from_chars(first.ptr + 1, end, height).ec != std::errc()) return std::nullopt;
        return std::make_pair(width, height);
    }
    static std::pair<int, int> pixelSize(const Picture& picture) { return {picture.width, picture.height}; }
    static std::shared_ptr<Picture> imageWithPNGData(std::span<const std::uint8_t> png) {
        ++g_decodes;
        auto size = pixelSize(png);
        return size ? std::make_shared<Picture>(Picture{size->first, size->second}) : nullptr;
    }
};

namespace {

constexpr int kMaximumSide = 8192;

struct Masked : Archivable {
    std::shared_ptr<Picture> mask, highResolutionMask;
    std::string text;
    std::vector<ArchiveColor> colors;
    std::string archiveClassName() const override { return "Masked"; }
    void encode(KeyedArchiver& a) const override {
        a.encodeImage(mask, "mask");
        a.encodeImage(highResolutionMask, "highResolutionMask");
        a.encodeString(text, "text");
        a.encodeColors(colors, "colors");
    }
    void decode(KeyedUnarchiver& u) override {
        mask = u.decodeImage<Picture>("mask", kMaximumSide);
        highResolutionMask = u.decodeImage<Picture>("highResolutionMask", kMaximumSide);
        text = u.decodeString("text");
        colors = u.decodeColors("colors");
    }
};

struct Holder : Archivable {
    std::vector<std::shared_ptr<Masked>> items;
    std::string archiveClassName() const override { return "Holder"; }
    void encode(KeyedArchiver& a) const override { a.encodeArray(items, "items"); }
    void decode(KeyedUnarchiver& u) override { items = u.decodeArrayOfClass<Masked>("items"); }
};

class ArchiveSharing : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ArchiveRegistry::registerClass<Masked>("Masked");
        ArchiveRegistry::registerClass<Holder>("Holder");
    }
    void SetUp() override { g_decodes = g_encodes = 0; }

    // count items, each holding `picture` under both keys and `text`.
    static std::shared_ptr<Holder> holder(int count, std::shared_ptr<Picture> picture,
                                          const std::string& text) {
        auto holder = std::make_shared<Holder>();
        for (int i = 0; i < count; ++i) {
            auto item = std::make_shared<Masked>();
            item->mask = item->highResolutionMask = picture;
            item->text = text;
            holder->items.push_back(item);
        }
        return holder;
    }
};

TEST_F(ArchiveSharing, APictureSharedByManyKeysIsWrittenOnceAndDecodedOnce) {
    // 8000 x 8000 at 4 bytes a pixel is 256 MB: decoded once per key, 16 keys would be 4 GB.
    auto data = KeyedArchiver::archivedData(holder(8, std::make_shared<Picture>(Picture{8000, 8000}), "a"));
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(g_encodes.load(), 1);
    auto read = KeyedUnarchiver::unarchiveObjectOfClass<Holder>(*data);
    ASSERT_TRUE(read.ok()) << read.error().description;
    EXPECT_EQ(g_decodes.load(), 1);
    ASSERT_EQ((*read)->items.size(), 8u);
    const auto first = (*read)->items[0]->mask;
    ASSERT_TRUE(first);
    for (const auto& item : (*read)->items) {
        EXPECT_EQ(item->mask, first);
        EXPECT_EQ(item->highResolutionMask, first);
    }
}

// The archive that tells whether a graph changed stands a stamp in for each picture, and encodes
// none: the same graph gives the same bytes, and a change of a picture or of a value shows.
TEST_F(ArchiveSharing, PictureStampsStandInForPicturesWithoutEncodingThem) {
    const auto picture = std::make_shared<Picture>(Picture{8000, 8000});
    const auto graph = holder(8, picture, "a");
    const auto stamped = KeyedArchiver::archivedDataWithPictureStamps(graph);
    ASSERT_TRUE(stamped.ok());
    EXPECT_EQ(g_encodes.load(), 0);
    EXPECT_EQ(KeyedArchiver::archivedDataWithPictureStamps(graph).value(), *stamped);
    picture->version = 1;
    const auto changedPicture = KeyedArchiver::archivedDataWithPictureStamps(graph);
    EXPECT_NE(changedPicture.value(), *stamped);
    graph->items[3]->text = "b";
    EXPECT_NE(KeyedArchiver::archivedDataWithPictureStamps(graph).value(), *changedPicture);
    EXPECT_EQ(g_encodes.load(), 0);
}

TEST_F(ArchiveSharing, PicturesOverTheBudgetOrTheirKeysLimitAreRefused) {
    // Distinct pictures of 8000 x 8000 each: the second one is over the load's budget.
    auto many = std::make_shared<Holder>();
    for (int i = 0; i < 2; ++i) {
        auto item = std::make_shared<Masked>();
        item->mask = std::make_shared<Picture>(Picture{8000, 8000});
        many->items.push_back(item);
    }
    auto data = KeyedArchiver::archivedData(many);
    ASSERT_TRUE(data.ok());
    auto read = KeyedUnarchiver::unarchiveObject(*data);
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().description.find("size limit"), std::string::npos) << read.error().description;
    EXPECT_EQ(g_decodes.load(), 1);
    // A caller that gives the load room for the pictures its records may hold reads both; a budget
    // short of the second picture is too little, also when the pictures are left out, which charges
    // them as decoding would and decodes none.
    const std::uint64_t picture = 4ull * 8000 * 8000;
    const std::uint64_t room = 2 * picture + (1u << 20);
    EXPECT_TRUE(KeyedUnarchiver::unarchiveObject(*data, {.bytes = room}).ok());
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObject(*data, {.bytes = room - picture}).ok());
    g_decodes = 0;
    EXPECT_TRUE(KeyedUnarchiver::unarchiveObject(*data, {.bytes = room, .leavePicturesOut = true}).ok());
    auto leftOut =
        KeyedUnarchiver::unarchiveObject(*data, {.bytes = room - picture, .leavePicturesOut = true});
    ASSERT_FALSE(leftOut.ok());
    EXPECT_NE(leftOut.error().description.find("size limit"), std::string::npos);
    EXPECT_EQ(g_decodes.load(), 0);

    // Wider than any picture the key can need: never decoded, and the archive is refused, naming
    // the key (read as no picture, it would be lost at the next save); so it is when pictures are
    // left out.
    g_decodes = 0;
    auto wide =
        KeyedArchiver::archivedData(holder(1, std::make_shared<Picture>(Picture{kMaximumSide + 1, 1}), ""));
    for (auto readWide : {KeyedUnarchiver::unarchiveObject(*wide),
                          KeyedUnarchiver::unarchiveObject(*wide, {.leavePicturesOut = true})}) {
        ASSERT_FALSE(readWide.ok());
        EXPECT_NE(readWide.error().description.find("\"mask\" holds a picture of 8193 x 1 pixels"),
                  std::string::npos)
            << readWide.error().description;
    }
    EXPECT_EQ(g_decodes.load(), 0);
}

// A load that bounds its lists and strings refuses a longer one before anything of it is read, the
// archive's own table of objects aside (it holds every entry), with the code of a load past its
// limits; a sound archive within them reads.
TEST_F(ArchiveSharing, ListsAndStringsPastTheLoadsLimitsAreRefusedBeforeTheyAreRead) {
    auto data = KeyedArchiver::archivedData(
        holder(8, std::make_shared<Picture>(Picture{2, 2}), std::string(100, 'x')));
    ASSERT_TRUE(data.ok());
    struct Case {
        std::size_t members, stringBytes;
        const char* refused;
    };
    const Case cases[] = {
        {8, 100, nullptr},
        {7, 100, "it holds a list of 8 members, and one there holds at most 7"},
        {8, 99, "it holds a string of 100 bytes, and one there holds at most 99"},
    };
    for (const Case& c : cases) {
        g_decodes = 0;
        auto read = KeyedUnarchiver::unarchiveObject(
            *data, {.collectionMembers = c.members, .stringBytes = c.stringBytes});
        if (!c.refused) {
            EXPECT_TRUE(read.ok()) << read.error().description;
            continue;
        }
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().code, KeyedUnarchiver::kErrorPastLimits);
        EXPECT_NE(read.error().description.find(c.refused), std::string::npos) << read.error().description;
        EXPECT_EQ(g_decodes.load(), 0);
    }
}

TEST_F(ArchiveSharing, CopiedStringsAreChargedToTheBudget) {
    // One 1 MiB string referenced by many objects: the file holds it once, but every object gets a
    // copy. A shared 8000 x 8000 picture takes most of the budget first, so a few dozen copies are
    // over it.
    const std::string big(1u << 20, 'x');
    const auto picture = std::make_shared<Picture>(Picture{8000, 8000});
    auto data = KeyedArchiver::archivedData(holder(24, picture, big));
    ASSERT_TRUE(data.ok());
    EXPECT_LT(data->size(), big.size() + 8192);
    auto read = KeyedUnarchiver::unarchiveObject(*data);
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().description.find("size limit"), std::string::npos);

    // A few copies are fine.
    auto few = KeyedUnarchiver::unarchiveObjectOfClass<Holder>(
        *KeyedArchiver::archivedData(holder(4, picture, big)));
    ASSERT_TRUE(few.ok());
    EXPECT_EQ((*few)->items[3]->text.size(), big.size());
}

TEST_F(ArchiveSharing, EveryReferenceToASharedObjectIsChargedWhatTheObjectCost) {
    // One object, written once, referenced from every place of a list: the reader builds something
    // for each place, so each reference costs what decoding the object did. What a few hundred
    // kilobytes may make is bounded whether the bytes (a 64 KiB text) or the entries (20 colours)
    // are what the object is made of.
    struct Case {
        const char* what;
        int references;
        std::size_t textSize;
        std::size_t colours;
        bool fits;
    };
    const Case kCases[] = {
        {"a text, a few references", 1'000, 64u << 10, 0, true},
        {"a text, over the bytes", 8'000, 64u << 10, 0, false},
        {"colours, a few references", 2'000, 0, 20, true},
        {"colours, over the entries", 60'000, 0, 20, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        auto shared = std::make_shared<Masked>();
        shared->text.assign(c.textSize, 'x');
        shared->colors.assign(c.colours, ArchiveColor{0.1, 0.2, 0.3, 1});
        if (!shared->colors.empty()) shared->colors.back().alpha = 0.5; // two distinct colour objects
        auto holder = std::make_shared<Holder>();
        holder->items.assign(std::size_t(c.references), shared);
        auto data = KeyedArchiver::archivedData(holder);
        ASSERT_TRUE(data.ok());
        EXPECT_LT(data->size(), c.textSize + 100'000u); // the object is in the file once
        auto read = KeyedUnarchiver::unarchiveObjectOfClass<Holder>(*data);
        if (!c.fits) {
            ASSERT_FALSE(read.ok());
            EXPECT_NE(read.error().description.find("size limit"), std::string::npos)
                << read.error().description;
            continue;
        }
        ASSERT_TRUE(read.ok()) << read.error().description;
        ASSERT_EQ((*read)->items.size(), std::size_t(c.references));
        EXPECT_EQ((*read)->items.front(), (*read)->items.back()); // still one object, shared
    }
}

TEST_F(ArchiveSharing, AColourRepeatedInAListStaysOneEntryWhenWrittenAgain) {
    auto item = std::make_shared<Masked>();
    item->colors.assign(20'000, ArchiveColor{0.25, 0.5, 0.75, 1});
    item->colors.back() = ArchiveColor{1, 0, 0, 1};
    auto first = KeyedArchiver::archivedData(item);
    ASSERT_TRUE(first.ok());
    auto read = KeyedUnarchiver::unarchiveObjectOfClass<Masked>(*first);
    ASSERT_TRUE(read.ok());
    ASSERT_EQ((*read)->colors.size(), 20'000u);
    EXPECT_EQ((*read)->colors.back(), (ArchiveColor{1, 0, 0, 1}));
    auto again = KeyedArchiver::archivedData(*read);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->size(), first->size());
    EXPECT_LT(again->size(), 80'000u); // a reference per member, two colour objects
}

TEST_F(ArchiveSharing, PreparedArchiveIsASnapshotWhosePicturesAreEncodedWhenFinished) {
    auto item = std::make_shared<Masked>();
    item->text = "before";
    item->mask = item->highResolutionMask = std::make_shared<Picture>(Picture{3, 2});
    auto prepared = KeyedArchiver::prepare(item);
    ASSERT_TRUE(prepared.ok());
    EXPECT_EQ(g_encodes.load(), 0);
    item->text = "after";
    item->mask = nullptr;
    item.reset(); // the prepared archive does not need the object any more
    auto data = std::move(*prepared).finish();
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(g_encodes.load(), 1);
    auto read = KeyedUnarchiver::unarchiveObjectOfClass<Masked>(*data);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ((*read)->text, "before");
    ASSERT_TRUE((*read)->mask);
    EXPECT_EQ((*read)->mask->width, 3);
    EXPECT_EQ((*read)->mask, (*read)->highResolutionMask);
}

} // namespace
