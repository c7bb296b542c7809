#pragma once
// SCBTextElementView is the text watermark on the canvas: an element whose content is a
// SCBTextLabel inset by 10 points, with a soft black shadow. Unlike other elements it resizes its
// inner views with itself, so the watermark follows size changes of its layer and its text is set
// again at the new size. Pinch scale stays between 0.5 and 1.5.

#include "Views/ImageEditorView/Elements/SCBBaseElementView.h"
#include "Views/ImageEditorView/Elements/SCBTextLabel.h"
#include "platform/text/AttributedString.h"

class SCBTextElementView : public SCBBaseElementView {
public:
    SCBTextElementView(const gfx::Rect& frame, txt::AttributedString attributedString);

    const std::shared_ptr<SCBTextLabel>& textLabel() const { return m_textLabel; }
    // Kept as given; what shows is the label's string.
    txt::AttributedString attributedString;

    // The text takes the first colour; the element keeps no colour list.
    void setColors(std::vector<gfx::Color> colors) override;

private:
    std::shared_ptr<SCBTextLabel> m_textLabel;
};
