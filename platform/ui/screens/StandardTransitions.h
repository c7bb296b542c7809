#pragma once
// The platform's own presentation animations, used when a presentation animates and no
// transitioning delegate gives an animator: cover vertical (the screen slides up from the bottom
// edge and back down) and cross-dissolve (it fades in and out).

#include "platform/ui/screens/Transitioning.h"
#include "platform/ui/screens/ViewController.h"

namespace ui {

constexpr double kCoverVerticalDuration = 0.5;
constexpr double kCrossDissolveDuration = 0.3;

AnimatedTransitioningPtr makeStandardAnimator(ModalTransitionStyle style);

} // namespace ui
