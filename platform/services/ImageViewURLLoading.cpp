/*
 * Keeps at most one pending load per image view in a static map keyed by the view's address, so a
 * newer request or a cancel for the same view ends the earlier load. setImageWithURLRequest sweeps
 * entries of destroyed views, ends the view's earlier load, then either hands over a picture from
 * the loader's memory cache or shows the placeholder and starts a load whose callback checks the
 * map before touching the view. The map has no lock.
 */
#include "platform/services/ImageViewURLLoading.h"

#include "platform/ui/controls/ImageView.h"

#include <map>

namespace services {

namespace {

struct Pending {
    std::weak_ptr<ui::ImageView> view;
    net::ImageLoadPtr load;
};

// The request of each view waiting for a picture. Keyed by address; the weak pointer tells a live
// view from a new one made where a dead one was.
std::map<const ui::ImageView*, Pending>& pendingLoads() {
    static std::map<const ui::ImageView*, Pending> loads;
    return loads;
}

// A view with no entry is left alone; otherwise its load is cancelled before the entry goes, so
// its callback finds nothing and does nothing.
void forget(const ui::ImageView* view) {
    auto& loads = pendingLoads();
    auto it = loads.find(view);
    if (it == loads.end()) return;
    it->second.load->cancel();
    loads.erase(it);
}

// A view destroyed without a cancel keeps its entry until its answer arrives; this sweep cancels
// those loads sooner, on each new request.
void dropDeadViews() {
    auto& loads = pendingLoads();
    for (auto it = loads.begin(); it != loads.end();) {
        if (it->second.view.expired()) {
            it->second.load->cancel();
            it = loads.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace

void setImageWithURLRequest(const ui::ImageViewPtr& view, const net::URLImageRequest& request,
                            gfx::ImagePtr placeholder, URLImageSuccess success, URLImageFailure failure,
                            net::ImageLoader& loader) {
    if (!view) return;
    dropDeadViews();
    forget(view.get());
    // No load is registered here; the view's earlier one has already been ended by forget.
    if (auto image = loader.memoryCachedImage(request)) {
        if (success)
            success(image);
        else
            view->setImage(image);
        return;
    }
    view->setImage(std::move(placeholder));
    std::weak_ptr<ui::ImageView> weakView = view;
    // The handle is known only after load returns, so it sits in a shared cell the callback can
    // read to compare with the map's entry.
    auto load = std::make_shared<net::ImageLoadPtr>();
    *load = loader.load(request, [weakView, load, success = std::move(success), failure = std::move(failure)](
                                     gfx::ImagePtr image, std::optional<core::Error> error) {
        auto view = weakView.lock();
        auto& loads = pendingLoads();
        // A destroyed view gives end(), so its answer is dropped.
        auto it = view ? loads.find(view.get()) : loads.end();
        // Only the view's latest request may set its picture.
        if (it == loads.end() || it->second.load != *load) return;
        loads.erase(it);
        if (image) {
            if (success)
                success(image);
            else
                view->setImage(image);
        } else if (failure && error) {
            failure(*error);
        }
    });
    // Registered after the load started; forget has already removed any earlier entry at this
    // address.
    pendingLoads()[view.get()] = Pending{weakView, *load};
}

void cancelImageDownloadTask(const ui::ImageView& view) {
    forget(&view);
}

} // namespace services
