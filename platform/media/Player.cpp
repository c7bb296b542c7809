/*
 * Plays a movie file through GStreamer, whose libraries are loaded on first use. Player::create
 * builds a Pipeline: a playbin that sends its video to an app sink as BGRA frames, with bus
 * messages handled synchronously. Both the sink and bus callbacks run on GStreamer threads and
 * forward work to the main queue through onMain, which drops the work once the player is gone. On
 * the main thread the Player turns that work into item state (status, duration, buffer flags
 * posted to observers), the end-of-item notification and new contents for its weakly held layers.
 * open() must run after a shared pointer owns the player, because the pipeline keeps a weak
 * pointer to it.
 */
#include "platform/media/Player.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/SharedLibrary.h"
#include "platform/gfx/Image.h"
#include "platform/media/PlayerLayer.h"

// Plain casts: the checked ones would call the libraries' type functions directly.
#define G_DISABLE_CAST_CHECKS
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace media {

namespace {

// Read by open() when it picks the audio sink, so a change affects only players opened afterwards;
// being atomic, it may be set from another thread.
std::atomic<bool> g_fakeSinks{false};

// GStreamer's libraries are opened with the first movie: they and the many libraries they bring are
// not loaded at start. Casts are plain (no run-time type checks), so that only these functions are
// called.
struct Gst {
    // loadGst either binds every pointer or fails as a whole, so an existing Gst has no null
    // member.
    decltype(&gst_init_check) init_check;
    decltype(&gst_object_unref) object_unref;
    decltype(&gst_object_ref_sink) object_ref_sink;
    decltype(&gst_mini_object_unref) mini_object_unref;
    decltype(&gst_element_factory_make) element_factory_make;
    decltype(&gst_element_set_state) element_set_state;
    decltype(&gst_element_get_bus) element_get_bus;
    decltype(&gst_element_seek_simple) element_seek_simple;
    decltype(&gst_element_query_position) element_query_position;
    decltype(&gst_element_query_duration) element_query_duration;
    decltype(&gst_bus_set_sync_handler) bus_set_sync_handler;
    decltype(&gst_caps_new_simple) caps_new_simple;
    decltype(&gst_fraction_get_type) fraction_get_type;
    decltype(&gst_sample_get_caps) sample_get_caps;
    decltype(&gst_sample_get_buffer) sample_get_buffer;
    decltype(&gst_message_parse_error) message_parse_error;
    decltype(&gst_message_parse_buffering) message_parse_buffering;
    decltype(&gst_filename_to_uri) filename_to_uri;
    decltype(&gst_app_sink_set_callbacks) app_sink_set_callbacks;
    decltype(&gst_app_sink_pull_sample) app_sink_pull_sample;
    decltype(&gst_app_sink_pull_preroll) app_sink_pull_preroll;
    decltype(&gst_video_info_from_caps) video_info_from_caps;
    decltype(&gst_video_frame_map) video_frame_map;
    decltype(&gst_video_frame_unmap) video_frame_unmap;
};

// Opens the core, app and video libraries in that order, then binds each pointer from the library
// that holds it. The first library that cannot open, or that lacks a function, decides the error
// returned.
core::Result<Gst> loadGst() {
    auto core = core::SharedLibrary::open(SCRIBLO_SONAME_GSTREAMER_1_0);
    if (!core) return core.error();
    auto app = core::SharedLibrary::open(SCRIBLO_SONAME_GSTAPP_1_0);
    if (!app) return app.error();
    auto video = core::SharedLibrary::open(SCRIBLO_SONAME_GSTVIDEO_1_0);
    if (!video) return video.error();
    Gst f{};
// Pastes the field name after gst_, so f.init_check is bound to gst_init_check.
#define SCRIBLO_BIND_GST(library, name) library->bind(f.name, "gst_" #name)
    if (!(SCRIBLO_BIND_GST(core, init_check) && SCRIBLO_BIND_GST(core, object_unref) &&
          SCRIBLO_BIND_GST(core, object_ref_sink) && SCRIBLO_BIND_GST(core, mini_object_unref) &&
          SCRIBLO_BIND_GST(core, element_factory_make) && SCRIBLO_BIND_GST(core, element_set_state) &&
          SCRIBLO_BIND_GST(core, element_get_bus) && SCRIBLO_BIND_GST(core, element_seek_simple) &&
          SCRIBLO_BIND_GST(core, element_query_position) && SCRIBLO_BIND_GST(core, element_query_duration) &&
          SCRIBLO_BIND_GST(core, bus_set_sync_handler) && SCRIBLO_BIND_GST(core, caps_new_simple) &&
          SCRIBLO_BIND_GST(core, fraction_get_type) && SCRIBLO_BIND_GST(core, sample_get_caps) &&
          SCRIBLO_BIND_GST(core, sample_get_buffer) && SCRIBLO_BIND_GST(core, message_parse_error) &&
          SCRIBLO_BIND_GST(core, message_parse_buffering) && SCRIBLO_BIND_GST(core, filename_to_uri)))
        return core::missingLibraryFunction(*core);
    if (!(SCRIBLO_BIND_GST(app, app_sink_set_callbacks) && SCRIBLO_BIND_GST(app, app_sink_pull_sample) &&
          SCRIBLO_BIND_GST(app, app_sink_pull_preroll)))
        return core::missingLibraryFunction(*app);
    if (!(SCRIBLO_BIND_GST(video, video_info_from_caps) && SCRIBLO_BIND_GST(video, video_frame_map) &&
          SCRIBLO_BIND_GST(video, video_frame_unmap)))
        return core::missingLibraryFunction(*video);
#undef SCRIBLO_BIND_GST
    return f;
}

// GStreamer, opened and started once per process; null when it cannot be.
const Gst* gst() {
    // Both statics are initialised once even with concurrent callers, so GStreamer is loaded and
    // initialised at most once. A failure is logged once and the null is kept, with no later
    // retry.
    static const Gst* started = []() -> const Gst* {
        static const core::Result<Gst> loaded = loadGst();
        if (!loaded) {
            core::log("GStreamer could not start: ", loaded.error().description);
            return nullptr;
        }
        GError* error = nullptr;
        // Called with no command-line arguments to parse.
        if (!loaded->init_check(nullptr, nullptr, &error)) {
            core::log("GStreamer could not start: ", error ? error->message : "unknown reason");
            g_clear_error(&error);
            return nullptr;
        }
        // Points into the function-local static, which lives until the process ends.
        return &*loaded;
    }();
    return started;
}

// Unreferences GStreamer objects held by unique_ptr. It calls gst() without a null check; such
// objects exist only after open() has confirmed that gst() is non-null.
struct GstObjectDeleter {
    void operator()(gpointer object) const {
        if (object) gst()->object_unref(object);
    }
};

// Gives the names under which buffer-flag changes are posted and observed; any key other than
// PlaybackBufferEmpty gets the likely-to-keep-up name.
const char* itemKeyName(PlayerItemKey key) {
    return key == PlayerItemKey::PlaybackBufferEmpty ? "playbackBufferEmpty" : "playbackLikelyToKeepUp";
}

core::Error mediaError(int code, std::string description) {
    return {kMediaErrorDomain, code, std::move(description)};
}

// A copy of a decoded BGRA sample as our image (Cairo's ARGB32 is BGRA in memory on the little-endian
// machines we build for; the pictures are opaque, so premultiplied equals straight).
gfx::ImagePtr imageFromSample(GstSample* sample) {
    // Returns null without mapping when the caps or buffer are missing or the caps do not describe
    // video. Once the frame is mapped, it is unmapped on every path, including a failed image
    // allocation.
    GstCaps* caps = gst()->sample_get_caps(sample);
    GstBuffer* buffer = gst()->sample_get_buffer(sample);
    if (!caps || !buffer) return nullptr;
    GstVideoInfo info;
    if (!gst()->video_info_from_caps(&info, caps)) return nullptr;
    GstVideoFrame frame;
    if (!gst()->video_frame_map(&frame, &info, buffer, GST_MAP_READ)) return nullptr;
    gfx::ImagePtr image;
    int width = GST_VIDEO_FRAME_WIDTH(&frame), height = GST_VIDEO_FRAME_HEIGHT(&frame);
    if (auto made = gfx::Image::create(width, height)) {
        image = *made;
        const auto* source = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
        int sourceStride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
        // The copy goes row by row because the plane stride can exceed the picture width: a
        // 1920-pixel row holds 7680 bytes, but the source may step further between rows.
        for (int y = 0; y < height; ++y)
            std::memcpy(image->row(y), source + size_t(y) * sourceStride, size_t(width) * 4);
        image->markDirty();
    }
    gst()->video_frame_unmap(&frame);
    return image;
}

} // namespace

void setUsesFakeSinks(bool fake) {
    g_fakeSinks = fake;
}

bool usesFakeSinks() {
    return g_fakeSinks;
}

// ---- PlayerItem

PlayerItemPtr PlayerItem::create(std::filesystem::path file) {
    return PlayerItemPtr(new PlayerItem(std::move(file)));
}

// Wraps the observer so it receives the item itself and the posted boolean; a notification without
// a boolean reaches it as false. The wrapper captures this, so the item must outlive the returned
// observation.
core::Observation PlayerItem::observe(PlayerItemKey key, Observer observer) {
    return m_observers.addObserver(
        itemKeyName(key), this,
        [this, observer = std::move(observer)](const core::Notification& notification) {
            const bool* value = notification.userInfo.boolean();
            observer(*this, value && *value);
        });
}

// Posts each flag only when its value changes, so repeated buffering messages at the same level
// stay silent. Starting from empty and not likely to keep up, the first prerolled() posts both
// flags.
void PlayerItem::setBufferState(bool empty, bool likelyToKeepUp) {
    if (empty != m_bufferEmpty) {
        m_bufferEmpty = empty;
        m_observers.post(itemKeyName(PlayerItemKey::PlaybackBufferEmpty), this, core::Value(empty));
    }
    if (likelyToKeepUp != m_likelyToKeepUp) {
        m_likelyToKeepUp = likelyToKeepUp;
        m_observers.post(itemKeyName(PlayerItemKey::PlaybackLikelyToKeepUp), this,
                         core::Value(likelyToKeepUp));
    }
}

// Sets only the status and the error; nothing is posted to observers.
void PlayerItem::fail(core::Error error) {
    m_status = PlayerItemStatus::Failed;
    m_error = std::move(error);
}

// ---- Player

// The GStreamer side: a playbin whose pictures go to an app sink as BGRA. Its threads reach the
// player only through the main queue and a weak pointer, which the bus handler and the sink share.
struct Player::Pipeline {
    // Holds the reference taken by ref_sink in open(); the deleter unrefs it only after the
    // destructor body has stopped the pipeline.
    std::unique_ptr<GstElement, GstObjectDeleter> playbin;
    // Shared by every closure sent to the main queue. Each closure copies this pointer, and lock()
    // fails once the player is destroyed, so late work is dropped.
    std::shared_ptr<std::weak_ptr<Player>> owner;
    // One picture waits for the main queue at a time; a newer one replaces it.
    std::mutex frameMutex;
    gfx::ImagePtr pendingFrame;
    // Set together with pendingFrame under frameMutex while a main-queue job is queued; the job
    // clears it, so the next sample schedules a fresh job.
    bool frameScheduled = false;

    // The state goes to NULL before the bus handler is cleared, and only after both steps does the
    // member deleter unref the playbin.
    ~Pipeline() {
        if (!playbin) return;
        gst()->element_set_state(playbin.get(), GST_STATE_NULL);
        std::unique_ptr<GstBus, GstObjectDeleter> bus(gst()->element_get_bus(playbin.get()));
        if (bus) gst()->bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
    }
};

namespace {

// Queues action for the main thread. The action runs only if the player still exists by then, and
// the locked reference keeps the player alive while it runs.
void onMain(const std::shared_ptr<std::weak_ptr<Player>>& owner, std::function<void(Player&)> action) {
    core::dispatchMain([owner, action = std::move(action)] {
        if (auto player = owner->lock()) action(*player);
    });
}

} // namespace

PlayerPtr Player::create(PlayerItemPtr item) {
    // open() runs only after the shared pointer owns the player, because weak_from_this() would be
    // empty inside the constructor.
    PlayerPtr player(new Player(std::move(item)));
    player->open();
    return player;
}

Player::Player(PlayerItemPtr item)
    : m_item(std::move(item)) {}

Player::~Player() = default;

void Player::open() {
    if (!m_item) return;
    // Each early failure is recorded on the item and leaves m_pipeline null; play, pause, seek and
    // volume calls then skip the pipeline.
    if (!gst()) return m_item->fail(mediaError(kMediaErrorUnavailable, "Video playback is not available"));
    std::error_code error;
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    if (!std::filesystem::is_regular_file(m_item->file(), error))
        return m_item->fail(mediaError(kMediaErrorNoSuchFile, "The movie file does not exist"));

    auto pipeline = std::make_unique<Pipeline>();
    GstElement* playbin = gst()->element_factory_make("playbin", nullptr);
    GstElement* videoSink = gst()->element_factory_make("appsink", nullptr);
    GstElement* audioSink =
        gst()->element_factory_make(usesFakeSinks() ? "fakesink" : "autoaudiosink", nullptr);
    // Newly made elements hold a floating reference, so ref_sink followed by unref releases each
    // element that was created.
    if (!playbin || !videoSink || !audioSink) {
        for (GstElement* element : {playbin, videoSink, audioSink})
            if (element) gst()->object_unref(gst()->object_ref_sink(element));
        return m_item->fail(mediaError(kMediaErrorUnavailable, "Video playback is not available"));
    }
    // The Pipeline owns the playbin; the two sinks are attached to it through its properties
    // below.
    pipeline->playbin.reset(GST_ELEMENT(gst()->object_ref_sink(playbin)));
    pipeline->owner = std::make_shared<std::weak_ptr<Player>>(weak_from_this());

    // Requests BGRA with square pixels, the layout that imageFromSample copies straight into an
    // image.
    GstCaps* caps = gst()->caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRA",
                                           "pixel-aspect-ratio", gst()->fraction_get_type(), 1, 1, nullptr);
    // The sink keeps at most two samples and drops the oldest when full, so a slow main thread
    // cannot stall decoding. sync makes it release each frame at its clock time.
    g_object_set(videoSink, "caps", caps, "max-buffers", 2, "drop", TRUE, "sync", TRUE, nullptr);
    gst()->mini_object_unref(GST_MINI_OBJECT_CAST(caps));
    // A fake sink does not wait on the clock by default; syncing it keeps playback at real speed
    // without sound.
    if (usesFakeSinks()) g_object_set(audioSink, "sync", TRUE, nullptr);

    GstAppSinkCallbacks callbacks{};
    // Runs on a streaming thread for each decoded frame during playback. Frames are coalesced: if
    // three arrive before the main queue runs, one job is queued, it shows the third, and
    // framesShown rises by one.
    callbacks.new_sample = [](GstAppSink* sink, gpointer data) -> GstFlowReturn {
        auto* pipeline = static_cast<Pipeline*>(data);
        GstSample* sample = gst()->app_sink_pull_sample(sink);
        if (!sample) return GST_FLOW_OK;
        gfx::ImagePtr image = imageFromSample(sample);
        gst()->mini_object_unref(GST_MINI_OBJECT_CAST(sample));
        if (!image) return GST_FLOW_OK;
        std::lock_guard lock(pipeline->frameMutex);
        pipeline->pendingFrame = std::move(image);
        if (!pipeline->frameScheduled) {
            pipeline->frameScheduled = true;
            // The job takes the frame and clears the flag in one locked step, so a sample arriving
            // during frameArrived schedules a new job.
            onMain(pipeline->owner, [](Player& player) {
                gfx::ImagePtr frame;
                {
                    std::lock_guard lock(player.m_pipeline->frameMutex);
                    frame = std::move(player.m_pipeline->pendingFrame);
                    player.m_pipeline->frameScheduled = false;
                }
                if (frame) player.frameArrived(std::move(frame));
            });
        }
        return GST_FLOW_OK;
    };
    // A preroll frame comes on reaching PAUSED, including after a seek while paused. Each one is
    // forwarded without coalescing.
    callbacks.new_preroll = [](GstAppSink* sink, gpointer data) -> GstFlowReturn {
        auto* pipeline = static_cast<Pipeline*>(data);
        GstSample* sample = gst()->app_sink_pull_preroll(sink);
        if (!sample) return GST_FLOW_OK;
        gfx::ImagePtr image = imageFromSample(sample);
        gst()->mini_object_unref(GST_MINI_OBJECT_CAST(sample));
        if (image) onMain(pipeline->owner, [image](Player& player) { player.frameArrived(image); });
        return GST_FLOW_OK;
    };
    // Moving the unique_ptr into m_pipeline does not move the Pipeline object itself, so this raw
    // pointer stays valid for as long as the pipeline exists.
    gst()->app_sink_set_callbacks(GST_APP_SINK(videoSink), &callbacks, pipeline.get(), nullptr);

    std::string uri;
    if (gchar* made = gst()->filename_to_uri(m_item->file().c_str(), nullptr)) {
        uri = made;
        g_free(made);
    }
    g_object_set(playbin, "uri", uri.c_str(), "video-sink", videoSink, "audio-sink", audioSink, nullptr);

    std::unique_ptr<GstBus, GstObjectDeleter> bus(gst()->element_get_bus(playbin));
    // The handler runs on whichever thread posts the message. Each message it cares about becomes
    // a main-queue call, and every message is dropped, so nothing collects on the bus.
    gst()->bus_set_sync_handler(
        bus.get(),
        [](GstBus*, GstMessage* message, gpointer data) -> GstBusSyncReply {
            auto* pipeline = static_cast<Pipeline*>(data);
            const auto& owner = pipeline->owner;
            switch (GST_MESSAGE_TYPE(message)) {
            case GST_MESSAGE_EOS:
                onMain(owner, [](Player& player) { player.reachedEnd(); });
                break;
            case GST_MESSAGE_ERROR: {
                GError* error = nullptr;
                gst()->message_parse_error(message, &error, nullptr);
                std::string text = error ? error->message : "The movie cannot be played";
                g_clear_error(&error);
                onMain(owner,
                       [text](Player& player) { player.failed(mediaError(kMediaErrorCannotDecode, text)); });
                break;
            }
            case GST_MESSAGE_BUFFERING: {
                // Stays at 100 if the message leaves it untouched.
                int percent = 100;
                gst()->message_parse_buffering(message, &percent);
                onMain(owner, [percent](Player& player) { player.buffering(percent); });
                break;
            }
            case GST_MESSAGE_DURATION_CHANGED:
                onMain(owner, [](Player& player) { player.queryDuration(); });
                break;
            case GST_MESSAGE_ASYNC_DONE:
                // Only the playbin's own ASYNC_DONE counts; it marks the end of prerolling, both
                // at open and after a flushing seek.
                if (GST_MESSAGE_SRC(message) == GST_OBJECT(pipeline->playbin.get()))
                    onMain(owner, [](Player& player) { player.prerolled(); });
                break;
            default:
                break;
            }
            gst()->mini_object_unref(GST_MINI_OBJECT_CAST(message));
            return GST_BUS_DROP;
        },
        pipeline.get(), nullptr);

    // Moved in before applyVolume and the state change, because both read m_pipeline.
    m_pipeline = std::move(pipeline);
    applyVolume();
    // Going to PAUSED prerolls: the first frame reaches new_preroll, and ASYNC_DONE leads to
    // prerolled(). A failure reported right away goes through failed(), like an error from the
    // bus.
    if (gst()->element_set_state(playbin, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        failed(mediaError(kMediaErrorCannotDecode, "The movie cannot be played"));
}

void Player::play() {
    // m_playing changes even without a pipeline, so rate() follows the caller's requests.
    m_playing = true;
    if (m_pipeline) gst()->element_set_state(m_pipeline->playbin.get(), GST_STATE_PLAYING);
}

void Player::pause() {
    m_playing = false;
    if (m_pipeline) gst()->element_set_state(m_pipeline->playbin.get(), GST_STATE_PAUSED);
}

void Player::seekToTime(double seconds) {
    if (!m_pipeline) return;
    // Negative times become 0. GST_SECOND is one second in nanoseconds, so 2.5 becomes
    // 2,500,000,000. FLUSH drops queued data and KEY_UNIT lands on a nearby key frame, so the new
    // position can differ from the one requested.
    gint64 position = gint64(std::max(0.0, seconds) * GST_SECOND);
    gst()->element_seek_simple(m_pipeline->playbin.get(), GST_FORMAT_TIME,
                               GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), position);
}

double Player::currentTime() const {
    gint64 position = 0;
    // A failed query, or a missing pipeline, reads as 0; a position of 1,500,000,000 ns reads as
    // 1.5.
    if (m_pipeline && gst()->element_query_position(m_pipeline->playbin.get(), GST_FORMAT_TIME, &position))
        return double(position) / GST_SECOND;
    return 0;
}

void Player::setVolume(double volume) {
    // For example, 1.7 becomes 1 and -0.2 becomes 0. The stored value is applied again once a
    // pipeline opens.
    m_volume = std::clamp(volume, 0.0, 1.0);
    applyVolume();
}

void Player::setMuted(bool muted) {
    m_muted = muted;
    applyVolume();
}

// Sets volume and mute together from the stored values; before a pipeline exists it does nothing,
// and open() calls it once the pipeline is in place.
void Player::applyVolume() {
    if (m_pipeline)
        g_object_set(m_pipeline->playbin.get(), "volume", m_volume, "mute", gboolean(m_muted), nullptr);
}

// Expired entries are pruned on each add. A new layer receives the current frame at once instead
// of waiting for the next sample.
void Player::addLayer(const PlayerLayerPtr& layer) {
    std::erase_if(m_layers, [](const auto& weak) { return weak.expired(); });
    m_layers.push_back(layer);
    if (m_frame) layer->setContents(m_frame);
}

// framesShown counts frames delivered to the main thread, preroll frames included, not every frame
// decoded.
void Player::frameArrived(gfx::ImagePtr frame) {
    m_frame = std::move(frame);
    ++m_framesShown;
    std::erase_if(m_layers, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : m_layers)
        if (auto layer = weak.lock()) layer->setContents(m_frame);
}

void Player::prerolled() {
    // A failed item stays failed; later prerolls change nothing.
    if (!m_item || m_item->status() == PlayerItemStatus::Failed) return;
    // Only the first preroll makes the item ready and asks for its length. Later ones, after
    // seeks, only reset the flags to not empty and likely to keep up.
    if (m_item->m_status == PlayerItemStatus::Unknown) {
        m_item->m_status = PlayerItemStatus::ReadyToPlay;
        queryDuration();
    }
    m_item->setBufferState(false, true);
}

// The decoder may know the length only after the first frames are ready; it says so on the bus.
void Player::queryDuration() {
    // A zero or unknown length leaves the duration unset; 90,000,000,000 ns gives 90 seconds.
    if (!m_item || !m_pipeline) return;
    gint64 duration = 0;
    if (gst()->element_query_duration(m_pipeline->playbin.get(), GST_FORMAT_TIME, &duration) && duration > 0)
        m_item->m_duration = double(duration) / GST_SECOND;
}

// At 40 percent the item reads as empty and not likely to keep up; at 100 both flags flip back.
void Player::buffering(int percent) {
    if (!m_item) return;
    // A stream that runs dry stalls until it has filled again.
    if (percent < 100)
        m_item->setBufferState(true, false);
    else
        m_item->setBufferState(false, true);
}

void Player::reachedEnd() {
    // Keeps the player alive through the post, since an observer may drop the last other
    // reference.
    auto keep = shared_from_this();
    switch (actionAtItemEnd) {
    // Advance pauses, just as Pause does.
    case PlayerActionAtItemEnd::Advance:
    case PlayerActionAtItemEnd::Pause:
        pause();
        break;
    case PlayerActionAtItemEnd::None:
        break;
    }
    // Posted at every end, whatever the action, with the item as sender.
    core::NotificationCenter::defaultCenter().post(kPlayerItemDidPlayToEndTimeNotification, m_item.get());
}

void Player::failed(core::Error error) {
    core::log("Video playback failed: ", error.description);
    if (m_item) m_item->fail(std::move(error));
    m_playing = false;
    // Going to NULL stops decoding entirely; the item stays Failed.
    if (m_pipeline) gst()->element_set_state(m_pipeline->playbin.get(), GST_STATE_NULL);
}

// ---- PlayerLayer

PlayerLayerPtr PlayerLayer::create(const PlayerPtr& player) {
    // The layer holds the player strongly, while the player holds the layer only weakly, so the
    // two form no ownership cycle.
    auto layer = std::make_shared<PlayerLayer>();
    layer->m_player = player;
    if (player) player->addLayer(layer);
    return layer;
}

// Records the video gravity and sets the matching contents gravity on the underlying layer, which
// places the picture within the bounds.
void PlayerLayer::setVideoGravity(VideoGravity gravity) {
    m_gravity = gravity;
    switch (gravity) {
    case VideoGravity::ResizeAspect:
        setContentsGravity(ui::ContentsGravity::ResizeAspect);
        break;
    case VideoGravity::ResizeAspectFill:
        setContentsGravity(ui::ContentsGravity::ResizeAspectFill);
        break;
    case VideoGravity::Resize:
        setContentsGravity(ui::ContentsGravity::Resize);
        break;
    }
}

} // namespace media
