/*
 * Makes an item hold its view weakly and names the item for log lines.
 */
#include "platform/ui/layout/LayoutItem.h"

#include "platform/ui/View.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace ui {

LayoutItem::LayoutItem(View& view, Guide guide)
    : view(view.weak_from_this())
    , identity(&view)
    , guide(guide) {}

std::string LayoutItem::description() const {
    std::string name = "View";
    if (auto alive = view.lock()) {
        int status = 0;
        // Demangles the view's dynamic type and frees the buffer with std::free; if demangling
        // fails, the name stays View.
        std::unique_ptr<char, void (*)(void*)> demangled(
            abi::__cxa_demangle(typeid(*alive).name(), nullptr, nullptr, &status), std::free);
        if (status == 0 && demangled) {
            name = demangled.get();
            if (name.rfind("ui::", 0) == 0) name.erase(0, 4);
        }
    } else {
        // A view that is gone is still named by its old address from identity, which is only
        // printed here.
        name = "(gone)";
    }
    char address[32];
    std::snprintf(address, sizeof address, "@%p", static_cast<const void*>(identity));
    name += address;
    if (guide == Guide::SafeArea) name += ".safeArea";
    if (guide == Guide::Margins) name += ".margins";
    return name;
}

} // namespace ui
