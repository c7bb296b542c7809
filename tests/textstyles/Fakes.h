#pragma once
// Test doubles of the text-style engine: the scripted random source, and a measurer whose ink grows
// linearly with the size.

#include "tests/support/ScriptedRandom.h"
#include "textstyles/SCBTextMeasuring.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Ink width = size x 0.5 per UTF-16 unit between the first and last non-space, plus the kerning
// after every unit but the last; ink height = 0.7 x size when there is ink. Per-font width factors
// make fonts distinguishable; `missing` lists characters no font has.
class LinearMeasurer final : public SCBTextMeasurer {
public:
    std::set<char32_t> missing;
    std::map<std::string, double> widthFactor; // default 0.5
    int inkCalls = 0;

    SCBInkRect inkBounds(std::string_view text, const std::string& name, double size,
                         double kerning) override;
    bool fontHasGlyph(const std::string&, char32_t c) override { return !missing.contains(c); }
};

// Installs the fakes for the lifetime of the object.
struct FakeEngine {
    std::shared_ptr<ScriptedRandom> random = std::make_shared<ScriptedRandom>();
    std::shared_ptr<LinearMeasurer> measurer = std::make_shared<LinearMeasurer>();
    FakeEngine() {
        core::RandomSource::install(random);
        SCBTextMeasurer::install(measurer);
    }
    ~FakeEngine() {
        core::RandomSource::install(nullptr);
        SCBTextMeasurer::install(nullptr);
    }
};
