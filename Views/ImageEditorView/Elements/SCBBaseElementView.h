#pragma once
// SCBBaseElementView is the base of the canvas elements (the slab-text, text-watermark and image
// elements): a view that the element layers hold, number by tag and render for the export. The
// editing behaviour of elements (gestures, handles, display modes, effects, the eraser) lives in
// the element views built on it.

#include "Views/ImageEditorView/Forward.h"
#include "foundation/SCBBaseView.h"

class SCBBaseElementView : public SCBBaseView {
public:
    using SCBBaseView::SCBBaseView;
};
