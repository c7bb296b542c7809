#pragma once
// The clipboard that cut, copy and paste of text use. The window host installs one backed by the
// desktop's clipboard; until then (and in tests) an in-process clipboard stands in, so copying and
// pasting between text inputs of the application works either way. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

class Clipboard {
public:
    virtual ~Clipboard() = default;

    // The text on the clipboard; nothing when it holds no text.
    virtual std::optional<std::u16string> text() const = 0;
    virtual void setText(std::u16string_view text) = 0;

    // The installed clipboard.
    static Clipboard& general();
    // Installs a clipboard; null puts a fresh in-process one back.
    static void setGeneral(std::shared_ptr<Clipboard> clipboard);
};

// A clipboard inside this process.
class MemoryClipboard final : public Clipboard {
public:
    std::optional<std::u16string> text() const override { return m_text; }
    void setText(std::u16string_view text) override { m_text = std::u16string(text); }

private:
    std::optional<std::u16string> m_text;
};

} // namespace ui
