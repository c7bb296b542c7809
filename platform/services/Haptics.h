#pragma once
// Haptic feedback. A desktop has no motor to drive: the default does nothing; tests install one
// that counts.

#include <memory>

namespace services {

enum class HapticFeedback { Selection, ImpactLight, ImpactMedium, Success, Warning, Error };

class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void play(HapticFeedback) {}

    static Haptics& shared();
    static void setShared(std::shared_ptr<Haptics> haptics);
};

} // namespace services
