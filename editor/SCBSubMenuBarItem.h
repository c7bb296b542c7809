#pragma once
// One tab of a section's tab bar: its title (already localised by the caller) and whether it is
// hidden. A hidden item keeps its index in the bar's list but gets no visible tab.

#include <memory>
#include <string>

class SCBSubMenuBarItem {
public:
    SCBSubMenuBarItem(std::string title, bool hidden)
        : title(std::move(title))
        , hidden(hidden) {}

    static std::shared_ptr<SCBSubMenuBarItem> itemWithTitle(std::string title, bool hidden) {
        return std::make_shared<SCBSubMenuBarItem>(std::move(title), hidden);
    }

    std::string title;
    bool hidden = false;
};

using SCBSubMenuBarItemPtr = std::shared_ptr<SCBSubMenuBarItem>;
