#pragma once
// Video playback on GStreamer. A PlayerItem is one movie file; a Player plays one item (decoding
// its pictures for the PlayerLayers that show it, its sound to the desktop's audio output) with
// play, pause, seek, volume and a rule for the end of the item; a PlayerLayer shows the player's
// current picture, fitted to its bounds by its gravity.
//
// Everything here is used on the main thread, and every notice arrives there: GStreamer decodes on
// its own threads and hands pictures and messages to the main queue. At the end of its item a
// player posts kPlayerItemDidPlayToEndTimeNotification (sender: the item) on the default
// notification centre. An item's buffer flags change as the pipeline fills and drains; observe
// them with PlayerItem::observe.
//
// With setUsesFakeSinks(true) (tests, machines without sound) sound goes to a fake sink.

#include "platform/core/Error.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Geometry.h"
#include "platform/media/Forward.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace media {

inline constexpr const char* kPlayerItemDidPlayToEndTimeNotification =
    "AVPlayerItemDidPlayToEndTimeNotification";

// Errors of this module: domain "media".
inline constexpr const char* kMediaErrorDomain = "media";
enum MediaErrorCode : int {
    kMediaErrorUnavailable = 1, // the desktop lacks what playing needs (GStreamer, its plugins)
    kMediaErrorNoSuchFile = 2,
    kMediaErrorCannotDecode = 3,
};

void setUsesFakeSinks(bool fake);
bool usesFakeSinks();

enum class PlayerItemStatus { Unknown, ReadyToPlay, Failed };

// The item's observable values.
enum class PlayerItemKey { PlaybackBufferEmpty, PlaybackLikelyToKeepUp };

class PlayerItem {
public:
    // A movie file (a file asset); it is opened when a player takes it.
    static PlayerItemPtr create(std::filesystem::path file);

    const std::filesystem::path& file() const { return m_file; }
    PlayerItemStatus status() const { return m_status; }
    const std::optional<core::Error>& error() const { return m_error; }
    // Nothing to play next: true until the first pictures are in, and after a stall.
    bool isPlaybackBufferEmpty() const { return m_bufferEmpty; }
    bool isPlaybackLikelyToKeepUp() const { return m_likelyToKeepUp; }
    // The length in seconds, once known.
    std::optional<double> duration() const { return m_duration; }

    using Observer = std::function<void(PlayerItem& item, bool newValue)>;
    // Tells `observer` each new value of `key` until the token goes.
    core::Observation observe(PlayerItemKey key, Observer observer);

private:
    friend class Player;
    explicit PlayerItem(std::filesystem::path file)
        : m_file(std::move(file)) {}
    void setBufferState(bool empty, bool likelyToKeepUp);
    void fail(core::Error error);

    std::filesystem::path m_file;
    PlayerItemStatus m_status = PlayerItemStatus::Unknown;
    std::optional<core::Error> m_error;
    bool m_bufferEmpty = true;
    bool m_likelyToKeepUp = false;
    std::optional<double> m_duration;
    core::NotificationCenter m_observers;
};

// What a player does when its item ends (the platform's numbering).
enum class PlayerActionAtItemEnd { Advance = 0, Pause = 1, None = 2 };

class Player : public std::enable_shared_from_this<Player> {
public:
    // Opens the item and shows its first picture (paused).
    static PlayerPtr create(PlayerItemPtr item);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    const PlayerItemPtr& currentItem() const { return m_item; }

    void play();
    void pause();
    // 1 while playing, 0 while paused.
    double rate() const { return m_playing ? 1 : 0; }
    // Jumps to `seconds` from the start (0 for the start) and goes on as before.
    void seekToTime(double seconds);
    // The position in seconds, as far as the pipeline knows it.
    double currentTime() const;

    double volume() const { return m_volume; }
    void setVolume(double volume); // clamped to 0..1
    bool isMuted() const { return m_muted; }
    void setMuted(bool muted);

    PlayerActionAtItemEnd actionAtItemEnd = PlayerActionAtItemEnd::Pause;

    // The picture shown now (null before the first), and how many have arrived so far.
    const gfx::ImagePtr& currentFrame() const { return m_frame; }
    std::uint64_t framesShown() const { return m_framesShown; }

private:
    friend class PlayerLayer;
    struct Pipeline;
    explicit Player(PlayerItemPtr item);
    void open();
    void applyVolume();
    void addLayer(const PlayerLayerPtr& layer);
    // On the main queue, from the pipeline's threads.
    void frameArrived(gfx::ImagePtr frame);
    void reachedEnd();
    void prerolled();
    void queryDuration();
    void buffering(int percent);
    void failed(core::Error error);

    PlayerItemPtr m_item;
    std::unique_ptr<Pipeline> m_pipeline;
    bool m_playing = false;
    double m_volume = 1;
    bool m_muted = false;
    gfx::ImagePtr m_frame;
    std::uint64_t m_framesShown = 0;
    std::vector<std::weak_ptr<PlayerLayer>> m_layers;
};

} // namespace media
