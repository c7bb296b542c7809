#pragma once
// Fitting a label to its text: its height to the text at its width, or its font size to its
// frame.

namespace ui {
class Label;
}

// Sets the frame height to the text's height at the label's width (font and text of the label),
// allows any number of lines, and returns the height.
double kx_adjustHeight(ui::Label& label);
// Sets the frame height to the text's height at the label's width.
void qrv_resizeHeightDependingOnText(ui::Label& label);
// The largest size from 35 down to 4 points at which the text fits the label's width and height
// becomes the label's font size; when even 4 points is too tall the font stays as it is.
void qrv_adjustFontSizeToFillItsContents(ui::Label& label);
