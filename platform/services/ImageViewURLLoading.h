#pragma once
// Image views that show a picture from an address: the request belongs to the view, so a view
// reused for another item (a grid cell) drops the answer of its earlier request, and a view that
// is gone drops it too. Main thread only.

#include "platform/core/Error.h"
#include "platform/gfx/Forward.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Forward.h"

#include <functional>

namespace services {

using URLImageSuccess = std::function<void(const gfx::ImagePtr& image)>;
using URLImageFailure = std::function<void(const core::Error& error)>;

// Ends the view's earlier request and starts this one. A picture the loader holds in memory is
// set at once; otherwise the view shows the placeholder (nothing when none) until the picture
// arrives and is set. With a success block, the block gets the picture instead and sets it itself.
void setImageWithURLRequest(const ui::ImageViewPtr& view, const net::URLImageRequest& request,
                            gfx::ImagePtr placeholder = nullptr, URLImageSuccess success = {},
                            URLImageFailure failure = {},
                            net::ImageLoader& loader = net::ImageLoader::shared());

// Ends the view's request, if any; its blocks never run.
void cancelImageDownloadTask(const ui::ImageView& view);

} // namespace services
