#pragma once
// One button of an alert or action sheet: its title, its style (default, cancel or destructive)
// and the handler that runs when it is chosen, once, after the alert has left the screen.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {

enum class AlertActionStyle { Default = 0, Cancel = 1, Destructive = 2 };

class AlertAction {
public:
    using Handler = std::function<void(AlertAction&)>;

    AlertAction(std::optional<std::string> title, AlertActionStyle style, Handler handler)
        : m_title(std::move(title))
        , m_style(style)
        , m_handler(std::move(handler)) {}
    static std::shared_ptr<AlertAction> create(std::optional<std::string> title, AlertActionStyle style,
                                               Handler handler = {}) {
        return std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
    }

    const std::optional<std::string>& title() const { return m_title; }
    AlertActionStyle style() const { return m_style; }
    bool isEnabled() const { return m_enabled; }
    // A disabled action's button is greyed out and takes no taps.
    void setEnabled(bool enabled) { m_enabled = enabled; }

private:
    friend class AlertController;
    std::optional<std::string> m_title;
    AlertActionStyle m_style;
    Handler m_handler;
    bool m_enabled = true;
};
using AlertActionPtr = std::shared_ptr<AlertAction>;

} // namespace ui
