#pragma once
// An ActivityIndicatorView is the platform's spinner: spokes around a centre whose brightest
// spoke steps round once a second while it animates. It sizes itself by style (20 points, or 37
// for the large style) and is hidden while stopped unless told otherwise.

#include "platform/core/RunLoop.h"
#include "platform/ui/View.h"

#include <optional>

namespace ui {

enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);
    ~ActivityIndicatorView() override;

    ActivityIndicatorViewStyle style() const { return m_style; }
    // Takes the style's size and colour (a colour set on the view stays).
    void setStyle(ActivityIndicatorViewStyle style);
    gfx::Color color() const;
    void setColor(std::optional<gfx::Color> color);
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_timer != nullptr; }
    // Which spoke is brightest now (0 at the top, clockwise).
    int currentStep() const { return m_step; }

    gfx::Size intrinsicContentSize() const override;
    gfx::Size sizeThatFits(gfx::Size) const override { return intrinsicContentSize(); }
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

private:
    ActivityIndicatorViewStyle m_style;
    std::optional<gfx::Color> m_color;
    bool m_hidesWhenStopped = true;
    int m_step = 0;
    core::TimerPtr m_timer;
};

} // namespace ui
