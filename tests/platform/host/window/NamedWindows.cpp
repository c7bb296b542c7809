// Looks for a window by its name on the X display (kept apart: the X headers define macros such as
// None that clash with other headers).

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace {

bool holdsWindowNamed(Display* display, Window window, const std::string& name, int depth) {
    // The name as stored, in whatever encoding (SDL's message box stores UTF-8).
    XTextProperty title{};
    const bool named = XGetWMName(display, window, &title) && title.value &&
                       std::string(reinterpret_cast<const char*>(title.value), title.nitems) == name;
    if (title.value) XFree(title.value);
    if (named) return true;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (depth > 8 || !XQueryTree(display, window, &root, &parent, &children, &count)) return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i)
        found = holdsWindowNamed(display, children[i], name, depth + 1);
    if (children) XFree(children);
    return found;
}

// A window can go between the listing of its parent's children and the reading of its name (the
// windows of a message box as it starts or ends, or of an earlier test that the display server is
// still taking down): the error that answers is a window not found, where Xlib's own handler would
// end the whole test program.
int ignoreVanishedWindows(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

bool displayHasWindowNamed(const std::string& name) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const auto previous = XSetErrorHandler(ignoreVanishedWindows);
    const bool found = holdsWindowNamed(display, DefaultRootWindow(display), name, 0);
    XSync(display, False); // every answer to this walk is in before the handler goes back
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return found;
}
