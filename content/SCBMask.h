#pragma once
// A mask picture record of the canvas's masks layer. The application declares it but never makes
// one, so the masks layer's list is always empty.

#include <string>

struct SCBMask {
    std::string imageName;
    double opacity = 0;
};
