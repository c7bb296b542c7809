#include "textstyles/SCBTextMeasuring.h"

// Placeholder until the text layer is available: no ink, every glyph present.
namespace {
class NullMeasurer final : public SCBTextMeasurer {
public:
    SCBInkRect inkBounds(std::string_view, const std::string&, double, double) override { return {}; }
    bool fontHasGlyph(const std::string&, char32_t) override { return true; }
};
} // namespace

std::shared_ptr<SCBTextMeasurer> makeTextLayerMeasurer() { return std::make_shared<NullMeasurer>(); }
