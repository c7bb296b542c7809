#include "platform/core/Dispatch.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/services/FolderPhotoLibrary.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/StreamedPng.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace services;
using testing_support::runMainUntil;

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Sets a file's modification time to `seconds` after 1970.
void setFileTime(const fs::path& path, double seconds) {
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = time_t(seconds);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::vector<std::string> identifiers(const PhotoFetchResult& result) {
    std::vector<std::string> ids;
    for (const auto& asset : result.assets())
        ids.push_back(asset.localIdentifier);
    return ids;
}

class PhotoLibraryTest : public testing::Test {
protected:
    PhotoLibraryTest()
        : defaults(temp.path() / "defaults.plist") {
        fs::create_directories(root());
    }
    fs::path root() const { return temp.path() / "Pictures"; }
    std::shared_ptr<FolderPhotoLibrary> makeLibrary() {
        auto library = std::make_shared<FolderPhotoLibrary>(root(), defaults);
        library->setChangeLatency(0.01);
        return library;
    }

    testing_support::TempDir temp;
    core::UserDefaults defaults;
};

// 2012-06-01 and 2016-06-01 as file times; EXIF dates 2010 and 2020 (local time, far apart).
constexpr double k2012 = 1338508800, k2016 = 1464739200, k2018 = 1527811200;

TEST_F(PhotoLibraryTest, FetchOrdersByExifDateThenFileTimeAndKeepsToTheFolder) {
    writeBytes(root() / "new.jpg", picture_fixtures::jpeg(8, 8, "2020:01:01 10:00:00"));
    writeBytes(root() / "old.jpg", picture_fixtures::jpeg(8, 8, "2010:01:01 10:00:00"));
    writeBytes(root() / "plain.png", picture_fixtures::png(8, 8));
    setFileTime(root() / "plain.png", k2016);
    writeBytes(root() / "Trips" / "beach.PNG", picture_fixtures::png(8, 8));
    setFileTime(root() / "Trips" / "beach.PNG", k2012);
    // An EXIF date wins over the file time.
    setFileTime(root() / "new.jpg", k2012);

    // Left out: hidden folders and files, links out of the folder, folders behind links,
    // damaged pictures and files that are not pictures.
    writeBytes(root() / ".thumbnails" / "x.png", picture_fixtures::png(4, 4));
    writeBytes(root() / ".hidden.png", picture_fixtures::png(4, 4));
    writeBytes(temp.path() / "outside" / "secret.png", picture_fixtures::png(4, 4));
    fs::create_symlink(temp.path() / "outside" / "secret.png", root() / "link-out.png");
    fs::create_directory_symlink(temp.path() / "outside", root() / "linked-folder");
    testing_support::writeFile(root() / "damaged.jpg", "not a picture at all");
    auto truncated = picture_fixtures::png(8, 8);
    truncated.resize(20);
    writeBytes(root() / "truncated.png", truncated);
    testing_support::writeFile(root() / "notes.txt", "hello");
    // A link to a picture inside the folder is kept.
    fs::create_symlink(root() / "plain.png", root() / "Trips" / "again.png");
    setFileTime(root() / "plain.png", k2016);
    // Dates come from the headers however far into them they lie, in JPEG and PNG; a JPEG that ends
    // before its frame header is damaged.
    writeBytes(root() / "late-date.jpg", picture_fixtures::jpeg(8, 8, "2011:01:01 10:00:00", 20000));
    writeBytes(root() / "dated.png", picture_fixtures::png(8, 8, "2015:01:01 10:00:00"));
    auto cut = picture_fixtures::jpeg(8, 8);
    cut.resize(60);
    writeBytes(root() / "cut.jpg", cut);

    auto library = makeLibrary();
    auto all = library->fetchAssets();
    EXPECT_EQ(identifiers(*all),
              (std::vector<std::string>{"old.jpg", "late-date.jpg", "Trips/beach.PNG", "dated.png",
                                        "Trips/again.png", "plain.png", "new.jpg"}));
    for (const auto& asset : all->assets())
        EXPECT_EQ(asset.path, root() / asset.localIdentifier);

    auto newestFirst = library->fetchAssets({"", false});
    EXPECT_EQ(identifiers(*newestFirst).front(), "new.jpg");
    auto trips = library->fetchAssets({"Trips", true});
    EXPECT_EQ(identifiers(*trips), (std::vector<std::string>{"Trips/beach.PNG", "Trips/again.png"}));

    auto albums = library->fetchAlbums();
    ASSERT_EQ(albums.size(), 1u);
    EXPECT_EQ(albums[0].title, "Trips");
}

// A later run's first look takes what the date index says for files of the same size and time and
// reads the others again; an index that does not read is ignored.
TEST_F(PhotoLibraryTest, DateIndexServesTheFirstLookOfALaterRun) {
    const auto b = root() / "Trips" / "b.png";
    writeBytes(root() / "a.jpg", picture_fixtures::jpeg(8, 8, "2010:01:01 10:00:00"));
    writeBytes(b, picture_fixtures::png(8, 8));
    setFileTime(b, k2012);
    testing_support::writeFile(root() / "damaged.jpg", "not a picture at all");
    const fs::path index = temp.path() / "caches" / "photo-dates";
    auto dates = [&](const std::shared_ptr<FolderPhotoLibrary>& library) {
        library->setDateIndexFile(index);
        std::map<std::string, double> found;
        const auto fetched = library->fetchAssets();
        for (const auto& asset : fetched->assets())
            found[asset.localIdentifier] = asset.creationDate.timeIntervalSince1970;
        return found;
    };
    const auto first = dates(makeLibrary());
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first.at("Trips/b.png"), k2012);
    ASSERT_TRUE(fs::exists(index));

    // b.png damaged in place with its size and time kept is not read again; a.jpg, rewritten
    // with another time, is.
    auto size = fs::file_size(b);
    testing_support::writeFile(b, std::string(size, 'x'));
    setFileTime(b, k2012);
    writeBytes(root() / "a.jpg", picture_fixtures::jpeg(8, 8, "2020:01:01 10:00:00"));
    setFileTime(root() / "a.jpg", k2016);
    const auto second = dates(makeLibrary());
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second.at("Trips/b.png"), k2012);
    EXPECT_GT(second.at("a.jpg"), first.at("a.jpg") + 9 * 365 * 86400.0);

    for (const std::string& broken :
         {std::string("garbage"), std::string("scriblo-photo-dates 1\nx y\tTrips/b.png\n"), std::string()}) {
        testing_support::writeFile(index, broken);
        const auto third = dates(makeLibrary());
        EXPECT_EQ(third.count("Trips/b.png"), 0u) << broken; // read again: damaged now
        EXPECT_EQ(third.count("a.jpg"), 1u);
    }
}

TEST_F(PhotoLibraryTest, DataRequestsStayInsideTheFolder) {
    writeBytes(root() / "a.jpg", picture_fixtures::jpeg(8, 8));
    writeBytes(temp.path() / "secret.jpg", picture_fixtures::jpeg(8, 8));
    auto library = makeLibrary();
    auto all = library->fetchAssets();
    ASSERT_EQ(all->count(), 1u);
    auto data = library->requestImageData(all->objectAtIndex(0));
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(gfx::sniffImageFormat(data->data), gfx::ImageFormat::JPEG);

    PhotoAsset forged = all->objectAtIndex(0);
    forged.path = root() / ".." / "secret.jpg";
    EXPECT_FALSE(library->requestImageData(forged).ok());
}

struct RecordingObserver : PhotoLibraryChangeObserver {
    PhotoFetchResultPtr fetchResult;
    std::vector<PhotoChangeDetails> changes;
    void photoLibraryDidChange(const PhotoLibraryChange& change) override {
        if (auto details = change.changeDetailsForFetchResult(fetchResult)) {
            changes.push_back(*details);
            fetchResult = details->fetchResultAfterChanges;
        }
    }
};

TEST_F(PhotoLibraryTest, ChangesOnDiskArriveAsIncrementalIndexes) {
    for (auto [name, time] : {std::pair{"a.png", k2012}, {"c.png", k2018}}) {
        writeBytes(root() / name, picture_fixtures::png(4, 4));
        setFileTime(root() / name, time);
    }
    auto library = makeLibrary();
    auto observer = std::make_shared<RecordingObserver>();
    observer->fetchResult = library->fetchAssets();
    library->registerChangeObserver(observer);
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the watcher has looked once

    // Added between the two: index 1. Written to a hidden name first, then moved in.
    writeBytes(root() / ".b.png.part", picture_fixtures::png(4, 4));
    setFileTime(root() / ".b.png.part", k2016);
    fs::rename(root() / ".b.png.part", root() / "b.png");
    ASSERT_TRUE(runMainUntil([&] { return observer->changes.size() == 1; }));
    EXPECT_EQ(observer->changes[0].insertedIndexes, std::vector<size_t>{1});
    EXPECT_TRUE(observer->changes[0].removedIndexes.empty());
    EXPECT_EQ(identifiers(*observer->fetchResult), (std::vector<std::string>{"a.png", "b.png", "c.png"}));

    // Removed: index 0 of the result before.
    fs::remove(root() / "a.png");
    ASSERT_TRUE(runMainUntil([&] { return observer->changes.size() == 2; }));
    EXPECT_EQ(observer->changes[1].removedIndexes, std::vector<size_t>{0});
    EXPECT_TRUE(observer->changes[1].insertedIndexes.empty());

    // Renamed (same date): removed and inserted at the same place.
    fs::rename(root() / "c.png", root() / "d.png");
    ASSERT_TRUE(runMainUntil([&] { return observer->changes.size() == 3; }));
    EXPECT_EQ(observer->changes[2].removedIndexes, std::vector<size_t>{1});
    EXPECT_EQ(observer->changes[2].insertedIndexes, std::vector<size_t>{1});

    // Replaced by a new file of the same name and date: changed.
    writeBytes(root() / ".b.png.part", picture_fixtures::png(6, 6));
    setFileTime(root() / ".b.png.part", k2016);
    fs::rename(root() / ".b.png.part", root() / "b.png");
    ASSERT_TRUE(runMainUntil([&] { return observer->changes.size() == 4; }));
    EXPECT_EQ(observer->changes[3].changedIndexes, std::vector<size_t>{0});

    // A new album folder with a picture in it is watched too.
    writeBytes(root() / "New" / "e.png", picture_fixtures::png(4, 4));
    ASSERT_TRUE(runMainUntil([&] { return observer->fetchResult->count() == 3; }));
    writeBytes(root() / "New" / "f.png", picture_fixtures::png(4, 4));
    setFileTime(root() / "New" / "f.png", k2012);
    ASSERT_TRUE(runMainUntil([&] { return observer->fetchResult->count() == 4; }));
    EXPECT_EQ(observer->changes.back().insertedIndexes, std::vector<size_t>{0});

    // A fetch between a change and its notice does not swallow the notice.
    writeBytes(root() / "g.png", picture_fixtures::png(4, 4));
    EXPECT_EQ(library->fetchAssets()->count(), 5u);
    ASSERT_TRUE(runMainUntil([&] { return observer->fetchResult->count() == 5; }));

    // A folder renamed, then removed, with its pictures.
    fs::rename(root() / "New", root() / "Newer");
    ASSERT_TRUE(
        runMainUntil([&] { return observer->fetchResult->indexOfObject("Newer/f.png").has_value(); }));
    EXPECT_EQ(observer->fetchResult->count(), 5u);
    size_t before = observer->changes.size();
    fs::remove_all(root() / "Newer");
    ASSERT_TRUE(runMainUntil([&] { return observer->fetchResult->count() == 3; }));
    EXPECT_EQ(observer->changes.size(), before + 1);
    EXPECT_EQ(identifiers(*observer->fetchResult), (std::vector<std::string>{"b.png", "d.png", "g.png"}));
}

TEST_F(PhotoLibraryTest, SavingIntoTheAlbumCreatesItAndTheAssetAppears) {
    auto library = makeLibrary();
    auto image = picture_fixtures::plainImage(20, 10);
    auto first = library->addImageToAlbum(*image, kApplicationAlbumTitle, 300);
    ASSERT_TRUE(first.ok()) << first.error().description;
    EXPECT_TRUE(fs::is_directory(root() / "Scriblo"));
    auto second = library->addImageToAlbum(*image, kApplicationAlbumTitle, 300);
    ASSERT_TRUE(second.ok());
    EXPECT_NE(first->path, second->path);

    auto album = library->fetchAssets({"Scriblo", true});
    EXPECT_EQ(album->count(), 2u);
    EXPECT_TRUE(album->indexOfObject(first->localIdentifier).has_value());
    // Nothing half-written or temporary is left, and the picture holds its resolution.
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(root() / "Scriblo")) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 2u);
    std::string bytes = testing_support::readFile(first->path);
    auto phys = bytes.find("pHYs");
    ASSERT_NE(phys, std::string::npos);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data() + phys + 4);
    EXPECT_EQ((p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3], 11811);
    EXPECT_EQ(p[8], 1); // per metre

    // The album is made again after it was deleted; names that would leave the folder are refused.
    fs::remove_all(root() / "Scriblo");
    EXPECT_TRUE(library->addImageToAlbum(*image, kApplicationAlbumTitle, 300).ok());
    for (const char* bad : {"", "..", "a/b", ".hidden"})
        EXPECT_FALSE(library->createAlbum(bad).ok()) << bad;
}

TEST_F(PhotoLibraryTest, ConsentIsAskedOnceAndKept) {
    struct Case {
        std::optional<bool> answer;
        PhotoAuthorizationStatus expected;
        bool stored;
    };
    const Case cases[] = {
        {true, PhotoAuthorizationStatus::Authorized, true},
        {false, PhotoAuthorizationStatus::Denied, true},
        {std::nullopt, PhotoAuthorizationStatus::NotDetermined, false},
    };
    for (const Case& c : cases) {
        defaults.remove(FolderPhotoLibrary::kConsentKey);
        auto library = makeLibrary();
        int asked = 0;
        library->setConsentPrompt([&](std::function<void(std::optional<bool>)> answer) {
            ++asked;
            answer(c.answer);
        });
        EXPECT_EQ(library->authorizationStatus(), PhotoAuthorizationStatus::NotDetermined);
        std::optional<PhotoAuthorizationStatus> got;
        library->requestAuthorization([&](PhotoAuthorizationStatus status) { got = status; });
        ASSERT_TRUE(runMainUntil([&] { return got.has_value(); }));
        EXPECT_EQ(*got, c.expected);
        EXPECT_EQ(defaults.has(FolderPhotoLibrary::kConsentKey), c.stored);
        // A second request asks again only when nothing was decided.
        got.reset();
        library->requestAuthorization([&](PhotoAuthorizationStatus status) { got = status; });
        ASSERT_TRUE(runMainUntil([&] { return got.has_value(); }));
        EXPECT_EQ(asked, c.stored ? 1 : 2);
        // The decision outlives the library object.
        EXPECT_EQ(makeLibrary()->authorizationStatus(), c.expected);
    }

    // Requests made while the question is up share it, and every handler gets the answer.
    {
        defaults.remove(FolderPhotoLibrary::kConsentKey);
        auto library = makeLibrary();
        std::vector<std::function<void(std::optional<bool>)>> questions;
        library->setConsentPrompt(
            [&](std::function<void(std::optional<bool>)> answer) { questions.push_back(std::move(answer)); });
        std::vector<PhotoAuthorizationStatus> answers;
        for (int i = 0; i < 3; ++i)
            library->requestAuthorization(
                [&](PhotoAuthorizationStatus status) { answers.push_back(status); });
        ASSERT_EQ(questions.size(), 1u);
        questions[0](true);
        EXPECT_EQ(answers, std::vector<PhotoAuthorizationStatus>(3, PhotoAuthorizationStatus::Authorized));
        questions[0](false); // a late second answer changes nothing
        EXPECT_EQ(answers.size(), 3u);
        EXPECT_EQ(library->authorizationStatus(), PhotoAuthorizationStatus::Authorized);
    }

    // The settings page of a refused consent asks again; an allowed one is left alone.
    defaults.setInteger(2, FolderPhotoLibrary::kConsentKey);
    auto library = makeLibrary();
    int asked = 0;
    library->setConsentPrompt([&](std::function<void(std::optional<bool>)> answer) {
        ++asked;
        answer(true);
    });
    library->openAuthorizationSettings();
    ASSERT_TRUE(runMainUntil([&] { return asked == 1; }));
    EXPECT_EQ(library->authorizationStatus(), PhotoAuthorizationStatus::Authorized);
    library->openAuthorizationSettings();
    EXPECT_EQ(asked, 1);

    // A Pictures folder this user may not use is restricted (root may use any).
    if (::geteuid() != 0) {
        fs::permissions(root(), fs::perms::none);
        EXPECT_EQ(makeLibrary()->authorizationStatus(), PhotoAuthorizationStatus::Restricted);
        fs::permissions(root(), fs::perms::owner_all);
    }
}

// A Pictures folder that can be read but not written is no restriction: the consent holds, and a
// save into it fails saying that the folder cannot be written. One that cannot be read is
// restricted. Checked as nobody: root may write anything.
TEST_F(PhotoLibraryTest, AFolderThatCannotBeWrittenIsNoRestriction) {
    const auto png = picture_fixtures::png(4, 4);
    if (::geteuid() == 0)
        for (const auto& path : {temp.path(), root()})
            ASSERT_EQ(::chown(path.c_str(), testing_support::kNobody, testing_support::kNobody), 0);
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec;
    fs::permissions(root(), readOnly);
    const std::string expected = "The folder " + root().string() + " cannot be written (Permission denied)";
    EXPECT_EXIT(
        {
            testing_support::dropRootPrivileges();
            core::UserDefaults consent{fs::path()};
            consent.setInteger(3, FolderPhotoLibrary::kConsentKey);
            FolderPhotoLibrary library(root(), consent);
            if (library.authorizationStatus() != PhotoAuthorizationStatus::Authorized) std::_Exit(4);
            auto saved = library.addPNGToAlbum(png, kApplicationAlbumTitle);
            if (saved || saved.error().description != expected) {
                std::fprintf(stderr, "saved: %s\n", saved ? "yes" : saved.error().description.c_str());
                std::_Exit(5);
            }
            fs::permissions(root(), fs::perms::owner_write);
            std::_Exit(library.authorizationStatus() == PhotoAuthorizationStatus::Restricted ? 0 : 6);
        },
        testing::ExitedWithCode(0), "");
    fs::permissions(root(), fs::perms::owner_all);
}

TEST_F(PhotoLibraryTest, ThumbnailsComeAtTheTargetSizeAQuickOneFirstWhenAtHand) {
    writeBytes(root() / "wide.jpg", picture_fixtures::jpeg(800, 400));
    testing_support::writeFile(root() / "broken.png", "");
    auto library = makeLibrary();
    auto all = library->fetchAssets();
    ASSERT_EQ(all->count(), 1u); // the empty file is not a picture
    const PhotoAsset& wide = all->objectAtIndex(0);

    struct Delivery {
        gfx::ImagePtr image;
        bool degraded;
    };
    std::vector<Delivery> got;
    auto record = [&](gfx::ImagePtr image, bool degraded) { got.push_back({image, degraded}); };

    library->requestImage(wide, {100, 100}, PhotoContentMode::AspectFit, record);
    ASSERT_TRUE(runMainUntil([&] { return got.size() == 1; }));
    ASSERT_TRUE(got[0].image);
    EXPECT_FALSE(got[0].degraded);
    EXPECT_EQ(got[0].image->pixelWidth(), 100);
    EXPECT_EQ(got[0].image->pixelHeight(), 50);

    // Filling the same box needs more pixels: the small one comes first, marked degraded.
    got.clear();
    library->requestImage(wide, {100, 100}, PhotoContentMode::AspectFill, record);
    ASSERT_TRUE(runMainUntil([&] { return got.size() == 2; }));
    EXPECT_TRUE(got[0].degraded);
    EXPECT_FALSE(got[1].degraded);
    EXPECT_EQ(got[1].image->pixelHeight(), 100);
    EXPECT_EQ(got[1].image->pixelWidth(), 200);

    // A cancelled request answers nothing; the cache stays within its budget.
    got.clear();
    library->stopCachingImagesForAllAssets();
    auto id = library->requestImage(wide, {50, 50}, PhotoContentMode::AspectFit, record);
    library->cancelImageRequest(id);
    core::WorkerPool::shared().waitIdle();
    core::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(got.empty());
    library->thumbnailCache().setBudget(100 * 50 * 4);
    library->requestImage(wide, {300, 300}, PhotoContentMode::AspectFit, record);
    // The cancelled request may have been decoded before it was cancelled, and its small picture
    // then comes first, degraded: wait for the final one.
    ASSERT_TRUE(runMainUntil([&] { return !got.empty() && !got.back().degraded; }));
    EXPECT_LE(library->thumbnailCache().bytesUsed(), 100u * 50 * 4);

    // A picture damaged after the fetch gives no image and no crash.
    got.clear();
    testing_support::writeFile(wide.path, "garbage");
    PhotoAsset stale = wide;
    stale.fileSize = 7;
    library->requestImage(stale, {100, 100}, PhotoContentMode::AspectFit, record);
    ASSERT_TRUE(runMainUntil([&] { return got.size() == 1; }));
    EXPECT_FALSE(got[0].image);
    EXPECT_FALSE(got[0].degraded);
}

// Decompression bombs in the Pictures folder: eight of 32767 x 3662 pixels (each 120 million
// pixels, some 400 kilobytes stored), over the pixel limit of an opened picture, answer as
// unreadable; one of 7000 x 7000 under it becomes a thumbnail reduced while it is decoded. All of it
// within a fixed bound of memory (the eight alone took 3 GB before and ended the process).
TEST_F(PhotoLibraryTest, ThumbnailsOfBombsAnswerWithinAMemoryBound) {
    const std::vector<uint8_t> bomb = testing_support::streamedPng(32767, 3662);
    for (int i = 0; i < 8; ++i)
        writeBytes(root() / ("bomb" + std::to_string(i) + ".png"), bomb);
    writeBytes(root() / "large.png", testing_support::streamedPng(7000, 7000));
    writeBytes(root() / "plain.png", picture_fixtures::png(40, 30));
    auto library = makeLibrary();
    auto all = library->fetchAssets();
    // The bombs are pictures with a readable header: they are listed, as a camera roll would.
    ASSERT_EQ(all->count(), 10u);

    const testing_support::PeakResidentGrowth peak;
    std::map<std::string, std::vector<gfx::ImagePtr>> answers;
    for (const PhotoAsset& asset : all->assets())
        library->requestImage(asset, {120, 120}, PhotoContentMode::AspectFill,
                              [&answers, id = asset.localIdentifier](gfx::ImagePtr image, bool degraded) {
                                  if (!degraded) answers[id].push_back(image);
                              });
    ASSERT_TRUE(runMainUntil([&] { return answers.size() == 10; }, 120));
    core::WorkerPool::shared().waitIdle();
    core::RunLoop::main().runUntilIdle();
    const std::size_t grown = peak.grown();
    EXPECT_LT(grown, std::size_t(160) << 20) << "peak grew by " << (grown >> 20) << " MB";
    std::printf("peak resident memory grew by %zu MB\n", grown >> 20);

    for (const auto& [id, images] : answers) {
        ASSERT_EQ(images.size(), 1u) << id << " answered more than once";
        if (id.rfind("bomb", 0) == 0) {
            EXPECT_FALSE(images[0]) << id;
        } else {
            ASSERT_TRUE(images[0]) << id;
            EXPECT_EQ(images[0]->pixelHeight(), id == "large.png" ? 120 : 30) << id;
        }
    }
    // Opening one is refused the same way, with a line that says why.
    for (const PhotoAsset& asset : all->assets()) {
        if (asset.localIdentifier.rfind("bomb", 0) != 0) continue;
        auto data = library->requestImageData(asset);
        ASSERT_FALSE(data);
        EXPECT_NE(data.error().description.find("too large"), std::string::npos) << data.error().description;
        break;
    }
}

// A picture replaced by a pipe after it was listed (and a device behind a link) answers every
// request at once, with an error that says what it is; nothing waits in open() for a writer.
TEST_F(PhotoLibraryTest, APipeSwappedInForAPictureAnswersEveryRequest) {
    writeBytes(root() / "swap.png", picture_fixtures::png(8, 8));
    auto library = makeLibrary();
    auto all = library->fetchAssets();
    ASSERT_EQ(all->count(), 1u);
    const PhotoAsset asset = all->objectAtIndex(0);
    const fs::path fifo = temp.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::rename(fifo, asset.path);
    // Should a read block after all, a writer opening the pipe lets it go, so the test ends.
    struct Unblock {
        fs::path path;
        ~Unblock() {
            int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        }
    } unblock{asset.path};

    int thumbnails = 0;
    gfx::ImagePtr thumbnail;
    library->requestImage(asset, {50, 50}, PhotoContentMode::AspectFit, [&](gfx::ImagePtr image, bool) {
        ++thumbnails;
        thumbnail = image;
    });
    std::optional<PhotoDataAnswer> progressive;
    library->requestImageDataWithProgress(asset, nullptr,
                                          [&](PhotoDataAnswer answer) { progressive = std::move(answer); });
    ASSERT_TRUE(runMainUntil([&] { return thumbnails == 1 && progressive; }, 20));
    EXPECT_FALSE(thumbnail);
    ASSERT_FALSE(progressive->data);
    ASSERT_TRUE(progressive->error);
    EXPECT_NE(progressive->error->description.find("a pipe"), std::string::npos)
        << progressive->error->description;
    auto direct = library->requestImageData(asset);
    ASSERT_FALSE(direct);
    EXPECT_NE(direct.error().description.find("a pipe"), std::string::npos) << direct.error().description;
    core::WorkerPool::shared().waitIdle();
    core::RunLoop::main().runUntilIdle();
    EXPECT_EQ(thumbnails, 1);
}

TEST(PhotoChangeDetails, ApplyingAChangeToAFetchResult) {
    auto asset = [](std::string id, double date, uint64_t size = 1) {
        PhotoAsset a;
        a.localIdentifier = std::move(id);
        a.creationDate = core::Date{date};
        a.fileSize = size;
        return a;
    };
    using Assets = std::vector<PhotoAsset>;
    using Indexes = std::vector<size_t>;
    using Moves = std::vector<std::pair<size_t, size_t>>;
    const Assets abc{asset("a", 1), asset("b", 2), asset("c", 3)};
    struct Case {
        const char* what;
        PhotoFetchOptions options;
        Assets before, gone, come;
        std::vector<std::string> after;
        Indexes removed, inserted, changed;
        Moves moves;
    } cases[] = {
        // clang-format off
        {"inserted in the middle", {}, abc, {}, {asset("x", 2.5)}, {"a", "b", "x", "c"}, {}, {2}, {}, {}},
        {"removed", {}, abc, {asset("b", 2)}, {}, {"a", "c"}, {1}, {}, {}, {}},
        {"renamed", {}, abc, {asset("c", 3)}, {asset("d", 3)}, {"a", "b", "d"}, {2}, {2}, {}, {}},
        {"changed in place", {}, abc, {asset("b", 2)}, {asset("b", 2, 9)}, {"a", "b", "c"}, {}, {}, {1}, {}},
        // Only the asset whose place changed moves; the others shift with it.
        {"a new date moves", {}, abc, {asset("a", 1)}, {asset("a", 4)}, {"b", "c", "a"}, {}, {}, {2}, {{0, 2}}},
        {"newest first", {"", false}, {asset("c", 3), asset("a", 1)}, {}, {asset("b", 2)},
         {"c", "b", "a"}, {}, {1}, {}, {}},
        {"other albums are left out", {"Trips", true}, {asset("Trips/a", 1)}, {asset("b", 1)},
         {asset("Trips/x", 0), asset("Trips/Old/y", 0), asset("Home/z", 0)},
         {"Trips/x", "Trips/a"}, {}, {0}, {}, {}},
        // A result that missed an earlier change of b still ends with one b.
        {"a result behind the library", {}, abc, {asset("b", 5)}, {asset("b", 6)},
         {"a", "c", "b"}, {}, {}, {2}, {{1, 2}}},
        {"nothing of this result", {"Trips", true}, {asset("Trips/a", 1)}, {}, {asset("z", 1)},
         {"Trips/a"}, {}, {}, {}, {}},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto before = std::make_shared<const PhotoFetchResult>(c.options, c.before);
        PhotoChangeDetails details = applyAssetChanges(before, c.gone, c.come);
        EXPECT_EQ(identifiers(*details.fetchResultAfterChanges), c.after);
        EXPECT_EQ(details.fetchResultAfterChanges->options(), c.options);
        EXPECT_EQ(details.removedIndexes, c.removed);
        EXPECT_EQ(details.insertedIndexes, c.inserted);
        EXPECT_EQ(details.changedIndexes, c.changed);
        EXPECT_EQ(details.moves, c.moves);
    }
}

} // namespace
