/*
 * Declares the media player, item and layer types ahead, with the shared-pointer names the rest of
 * the code passes them by.
 */
#pragma once

#include <memory>

namespace media {

class Player;
class PlayerItem;
class PlayerLayer;
using PlayerPtr = std::shared_ptr<Player>;
using PlayerItemPtr = std::shared_ptr<PlayerItem>;
using PlayerLayerPtr = std::shared_ptr<PlayerLayer>;

} // namespace media
