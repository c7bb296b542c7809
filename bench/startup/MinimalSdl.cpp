// The reference of bench_startup: a minimal SDL program that opens a window and presents once,
// through a renderer (SDL's default: GL where there is one) or, with the argument "surface", through
// the window's own surface without GL. Prints the monotonic time of the present in milliseconds and
// its resident memory in KiB, as the benchmark's other child does.

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    const bool surface = argc > 1 && std::strcmp(argv[1], "surface") == 0;
    if (surface) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("start-up", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 375,
                                          667, SDL_WINDOW_SHOWN);
    if (!window) return 1;
    if (surface) {
        SDL_Surface* s = SDL_GetWindowSurface(window);
        if (!s) return 1;
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 255, 255));
        SDL_UpdateWindowSurface(window);
    } else {
        SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
        if (!renderer) return 1;
        SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
    }
    long kib = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) kib = std::atol(line.c_str() + 6);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    std::printf("first-frame %.3f %ld\n", ms, kib);
    std::fflush(stdout);
    std::_Exit(0);
}
