// Reads a pixel of a window back from the X display (kept apart: the X headers define macros such
// as None that clash with other headers).

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

std::string shownPixel(SDL_Window* window, int x, int y) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return "no X11 window";
    XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return "unreadable";
    unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return std::to_string((p >> 16) & 0xff) + "," + std::to_string((p >> 8) & 0xff) + "," +
           std::to_string(p & 0xff);
}
