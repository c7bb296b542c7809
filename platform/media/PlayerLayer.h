#pragma once
// A PlayerLayer shows the current picture of a player as its contents, placed in its bounds by its
// video gravity; a layer made without a player, or before the first picture, shows only its
// background colour.

#include "platform/media/Forward.h"
#include "platform/ui/Layer.h"

namespace media {

// How the picture fills the layer (the platform's names).
enum class VideoGravity { ResizeAspect, ResizeAspectFill, Resize };

class PlayerLayer : public ui::Layer {
public:
    static PlayerLayerPtr create(const PlayerPtr& player);

    const PlayerPtr& player() const { return m_player; }
    VideoGravity videoGravity() const { return m_gravity; }
    void setVideoGravity(VideoGravity gravity);
    // Whether a picture has been shown.
    bool isReadyForDisplay() const { return contents() != nullptr; }

    PlayerLayer() { setVideoGravity(VideoGravity::ResizeAspect); }

private:
    PlayerPtr m_player;
    VideoGravity m_gravity = VideoGravity::ResizeAspect;
};

} // namespace media
