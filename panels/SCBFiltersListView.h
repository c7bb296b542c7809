#pragma once
// The FILTERS tab of the editor's background menu: a strip of square buttons, one per look of the
// filter catalogue, and below it an INTENSITY slider for the chosen look. The first look is "no
// filter": its slider row stays hidden. Every tap is reported, the one on the selected look too;
// what the editor writes into the panel (a marking, the slider's value) is not.

#include "content/SCBContentManager.h"
#include "model/Forward.h"
#include "panels/SCBIntensityStripView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class SCBFilterButton;
class SCBFiltersListView;

class SCBFiltersListViewDelegate {
public:
    virtual ~SCBFiltersListViewDelegate() = default;
    virtual void filtersListViewSelectedFilter(SCBFiltersListView& view, const SCBFilterPtr& filter) = 0;
    virtual void filtersListViewChangedIntensity(SCBFiltersListView& view, double intensity) = 0;
};

class SCBFiltersListView : public SCBIntensityStripView {
public:
    // Where the looks come from: the catalogue by default; tests hand their own answers. The
    // answer comes before the call returns (the panel reads it while it is being built).
    using FiltersSource = std::function<void(const SCBContentManager::FiltersCompletion&)>;
    explicit SCBFiltersListView(FiltersSource source = SCBContentManager::getFiltersWithCompletionBlock);
    static std::shared_ptr<SCBFiltersListView>
    create(FiltersSource source = SCBContentManager::getFiltersWithCompletionBlock) {
        return std::make_shared<SCBFiltersListView>(std::move(source));
    }

    std::weak_ptr<SCBFiltersListViewDelegate> delegate;
    std::shared_ptr<SCBCustomScrollView> filtersScrollView;
    std::vector<SCBFilterPtr> filtersArray;

    // selectButtonWitFilterID: the look's button is marked and the slider row shown at once; an
    // identifier of no look leaves every button unmarked and the row as it was.
    void selectButtonWitFilterID(const std::string& filterID);

    void reloadFilterButtons();
    void deselectAllFilterButtons();
    void tappedFilterButton(SCBFilterButton& button);
    void slideFiltersScrollViewForTappedStyle(SCBFilterButton& button);
    void changedValueOfSlider() override;
    // The strip's buttons in tag order.
    std::vector<std::shared_ptr<SCBFilterButton>> filterButtons() const;

private:
    FiltersSource m_source;
};

using SCBFiltersListViewPtr = std::shared_ptr<SCBFiltersListView>;
