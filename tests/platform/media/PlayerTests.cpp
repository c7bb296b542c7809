/*
 * Tests the media player stack (PlayerItem, Player, PlayerLayer) against one short clip that
 * GStreamer encodes once for the whole suite into a temporary directory. Each test builds an item
 * from a path, a player on it and sometimes a layer on the player, then pumps the main run loop
 * with runMainUntil until the state it waits for appears. State changes are watched through the
 * item's key observers and through the end-of-item notification on the default NotificationCenter,
 * whose handlers run during those pumps.
 */
#include "platform/core/Dispatch.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerLayer.h"
#include "tests/support/TestSupport.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

namespace {

using testing_support::runMainUntil;

class PlayerTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Set once for the suite, before gst_init and before any item or player of these tests
        // exists.
        media::setUsesFakeSinks(true);
        gst_init(nullptr, nullptr);
        // A short clip of the kind the application ships: 64 x 112 JPEG pictures in a QuickTime
        // file, 8 frames at 20 per second, each frame's colour from the test source's pattern.
        clip = new testing_support::TempDir;
        std::string location = (clip->path() / "clip.mov").string();
        // The location is quoted inside the launch description, so a temporary path holding spaces
        // still parses as one property value.
        std::string description = "videotestsrc num-buffers=8 pattern=red ! "
                                  "video/x-raw,width=64,height=112,framerate=20/1 ! jpegenc ! qtmux ! "
                                  "filesink location=\"" +
                                  location + "\"";
        GError* error = nullptr;
        GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
        ASSERT_TRUE(pipeline) << (error ? error->message : "");
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        GstBus* bus = gst_element_get_bus(pipeline);
        // Blocks for up to ten seconds; a timeout returns null, which the assertion below treats
        // the same as an error message.
        GstMessage* done = gst_bus_timed_pop_filtered(bus, 10 * GST_SECOND,
                                                      GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        // Only end of stream means every buffer reached the filesink, so the clip is complete on
        // disk before any test opens it.
        ASSERT_TRUE(done && GST_MESSAGE_TYPE(done) == GST_MESSAGE_EOS);
        gst_message_unref(done);
        gst_object_unref(bus);
        // The pipeline goes to the NULL state before its last reference is dropped, as GStreamer
        // requires for freeing a running element.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
    static void TearDownTestSuite() {
        // Every test of the suite has finished by now; clipPath() must not be called after this.
        delete clip;
        clip = nullptr;
    }
    static std::filesystem::path clipPath() { return clip->path() / "clip.mov"; }

    // A pointer set up by the static SetUpTestSuite and shared by every test in the suite.
    static testing_support::TempDir* clip;
};

testing_support::TempDir* PlayerTest::clip = nullptr;

TEST_F(PlayerTest, ShowsTheFirstPictureReadyAndLoopsBySeekingAtTheEnd) {
    auto item = media::PlayerItem::create(clipPath());
    std::vector<std::pair<std::string, bool>> changes;
    auto emptyWatch =
        item->observe(media::PlayerItemKey::PlaybackBufferEmpty, [&](media::PlayerItem&, bool v) {
            changes.push_back({"empty", v});
        });
    auto keepUpWatch =
        item->observe(media::PlayerItemKey::PlaybackLikelyToKeepUp, [&](media::PlayerItem&, bool v) {
            changes.push_back({"keepUp", v});
        });
    // Nothing has been read yet, so the buffer counts as empty before any player exists.
    EXPECT_TRUE(item->isPlaybackBufferEmpty());

    auto player = media::Player::create(item);
    // With None the player keeps its rate at the end, so the seek made in the end notification
    // starts the next pass.
    player->actionAtItemEnd = media::PlayerActionAtItemEnd::None;
    player->setVolume(0.1);
    auto layer = media::PlayerLayer::create(player);
    layer->setVideoGravity(media::VideoGravity::Resize);
    EXPECT_EQ(layer->contentsGravity(), ui::ContentsGravity::Resize);

    // Paused on the first picture, ready to play.
    ASSERT_TRUE(runMainUntil([&] { return item->isPlaybackLikelyToKeepUp() && layer->isReadyForDisplay(); }));
    EXPECT_EQ(item->status(), media::PlayerItemStatus::ReadyToPlay);
    // Exactly one change of each key, in this order: the buffer stops being empty, then playback
    // becomes likely to keep up.
    EXPECT_EQ(changes, (std::vector<std::pair<std::string, bool>>{{"empty", false}, {"keepUp", true}}));
    ASSERT_TRUE(item->duration());
    // 8 frames at 20 per second give 0.4 s.
    EXPECT_NEAR(*item->duration(), 0.4, 0.06);
    EXPECT_EQ(layer->contents()->pixelWidth(), 64);
    // The centre of the 64 x 112 picture.
    gfx::Color red = layer->contents()->colorAt(32, 56);
    EXPECT_GT(red.red, 0.9);
    EXPECT_LT(red.green, 0.1);
    // Ready and showing a picture, yet still paused: nothing has called play().
    EXPECT_EQ(player->rate(), 0);

    // The end is told once per pass; seeking to the start from the notice plays it again.
    int ends = 0;
    auto endWatch = core::NotificationCenter::defaultCenter().addObserver(
        media::kPlayerItemDidPlayToEndTimeNotification, item.get(), [&](const core::Notification&) {
            ++ends;
            // Seeking from inside the notification handler is what makes the clip loop.
            player->seekToTime(0);
        });
    player->play();
    EXPECT_EQ(player->rate(), 1);
    ASSERT_TRUE(runMainUntil([&] { return ends >= 2; }));
    EXPECT_EQ(player->rate(), 1);
    // The clip has 8 frames, so more than 8 shown proves the second pass drew frames too.
    EXPECT_GT(player->framesShown(), 8u);
    player->pause();
    EXPECT_EQ(player->rate(), 0);
}

TEST_F(PlayerTest, PausesAtTheEndByDefault) {
    auto item = media::PlayerItem::create(clipPath());
    auto player = media::Player::create(item);
    bool ended = false;
    auto endWatch = core::NotificationCenter::defaultCenter().addObserver(
        media::kPlayerItemDidPlayToEndTimeNotification, item.get(),
        [&](const core::Notification&) { ended = true; });
    player->play();
    ASSERT_TRUE(runMainUntil([&] { return ended; }));
    // The default end action leaves the player paused, rate 0.
    EXPECT_EQ(player->rate(), 0);
}

TEST_F(PlayerTest, AMissingOrBrokenFileFailsWithoutPlaying) {
    testing_support::TempDir dir;
    testing_support::writeFile(dir.path() / "broken.mov", "not a movie at all");
    // A path that does not exist and a file that exists but holds text: both must end in Failed.
    for (auto path : {dir.path() / "missing.mov", dir.path() / "broken.mov"}) {
        SCOPED_TRACE(path.string());
        auto item = media::PlayerItem::create(path);
        auto player = media::Player::create(item);
        auto layer = media::PlayerLayer::create(player);
        player->play();
        ASSERT_TRUE(runMainUntil([&] { return item->status() == media::PlayerItemStatus::Failed; }));
        ASSERT_TRUE(item->error());
        EXPECT_EQ(item->error()->domain, media::kMediaErrorDomain);
        // play() was called, yet no picture ever becomes ready.
        EXPECT_FALSE(layer->isReadyForDisplay());
    }
}

} // namespace
