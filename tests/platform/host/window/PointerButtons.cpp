// Moves the pointer onto a window and clicks a pointer button there, as the X server delivers a
// wheel step: buttons 4 and 5 scroll up and down, 6 and 7 left and right (kept apart: the X
// headers define macros such as None that clash with other headers).

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <initializer_list>

bool clickPointerButton(SDL_Window* window, int x, int y, unsigned button) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    const Window target = info.info.x11.window;
    XWarpPointer(display, None, target, 0, 0, 0, 0, x, y);
    XEvent event{};
    event.xbutton.display = display;
    event.xbutton.window = target;
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.same_screen = True;
    event.xbutton.button = button;
    for (int type : {ButtonPress, ButtonRelease}) {
        event.type = type;
        if (!XSendEvent(display, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
                        &event))
            return false;
    }
    XFlush(display);
    return true;
}
