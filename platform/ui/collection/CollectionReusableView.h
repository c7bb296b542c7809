#pragma once
// A view a collection view shows for one of its elements and keeps for reuse when the element
// leaves the screen. A reused view is the same object, exactly as it was left (alpha, tag,
// subviews and all), after prepareForReuse, which subclasses override to reset what they must.

#include "platform/ui/View.h"

#include <string>

namespace ui {

class CollectionReusableView : public View {
public:
    using View::View;

    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }

    // Called just before the view is handed out again; does nothing by default.
    virtual void prepareForReuse() {}

private:
    friend class CollectionView;
    std::string m_reuseIdentifier;
};

} // namespace ui
