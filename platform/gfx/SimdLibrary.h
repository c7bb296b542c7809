#pragma once
// Highway, the SIMD library behind the pixel kernels' dispatch to the processor's widest
// instructions, is opened on first use rather than at exec: loading it runs its initialiser, which
// calibrates a timer for about 4 ms. The dispatch calls two functions of the library,
// hwy::GetChosenTarget and hwy::SupportedTargets, and nothing else of it; SimdLibrary.cpp defines
// them and forwards them to the library, opened the first time either is called.

namespace gfx {

// Opens the library on a worker of the shared pool, so that the first dispatch (in a start, the
// first frame's) finds it open. A start calls it before the launch.
void openSimdLibrarySoon();

} // namespace gfx
