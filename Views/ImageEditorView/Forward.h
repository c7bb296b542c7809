/*
 * Names the editor canvas's view classes without defining them, with shared-pointer aliases for
 * most of them, so headers can use these classes in signatures without including their
 * definitions.
 */
#pragma once
// Forward declarations of the canvas and its layers, for headers that only pass them along.

#include <memory>

class SCBImageEditorView;
using SCBImageEditorViewPtr = std::shared_ptr<SCBImageEditorView>;
class SCBImageEditorImageView;
using SCBImageEditorImageViewPtr = std::shared_ptr<SCBImageEditorImageView>;
class SCBElementsView;
using SCBElementsViewPtr = std::shared_ptr<SCBElementsView>;
class SCBWatermarkElementsView;
using SCBWatermarkElementsViewPtr = std::shared_ptr<SCBWatermarkElementsView>;
class SCBMasksView;
using SCBMasksViewPtr = std::shared_ptr<SCBMasksView>;
class SCBGridView;
using SCBGridViewPtr = std::shared_ptr<SCBGridView>;
class SCBBaseElementView;
using SCBBaseElementViewPtr = std::shared_ptr<SCBBaseElementView>;
// These two are declared without a pointer alias.
class SCBMagnifyingGlassView;
class SCBTextLabel;
class SCBTextElementView;
using SCBTextElementViewPtr = std::shared_ptr<SCBTextElementView>;
class SCBImageElementView;
using SCBImageElementViewPtr = std::shared_ptr<SCBImageElementView>;
