/*
 * Checks a collection view with a flow layout: item placement, footers, visible-only cells and
 * reuse, batch updates that carry selection and cells, failed batches that fall back to a reload,
 * tap and drag selection, scrolling to an item, and reload. Numbers serves as both data source and
 * flow delegate. It records prepares, fills, highlights and selections in one log, whose order the
 * tests check. The fixture builds a 375 x 600 grid of 60 items under a manual clock, with a touch
 * synthesizer driving taps through the router. Tests read back which item each visible cell holds
 * through NumberCell.
 */
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/TouchSynthesizer.h"
#include "platform/ui/collection/CollectionView.h"
#include "platform/ui/collection/CollectionViewFlowLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using gfx::Point;
using gfx::Rect;
using gfx::Size;
using ui::IndexPath;

// A cell that shows one number and notes when it is prepared for reuse.
class NumberCell : public ui::CollectionViewCell {
public:
    using CollectionViewCell::CollectionViewCell;
    // The value last filled in by the data source, or -1 before the first fill.
    int number = -1;
    // True until the data source first fills the cell, which is how a new cell is told apart from
    // a reused one.
    bool fresh = true;
    // Points into the data source's log. It is set on the first fill, so a cell logs nothing
    // before it has been filled once.
    std::vector<std::string>* log = nullptr;
    // Logs the number the cell held before it is handed out again, so the log shows
    // prepare-then-fill order.
    void prepareForReuse() override {
        if (log) log->push_back("prepare " + std::to_string(number));
    }
};

class Numbers : public ui::CollectionViewDataSource, public ui::CollectionViewDelegateFlowLayout {
public:
    // Starts as one empty section. Tests replace it to change what the grid shows.
    std::vector<std::vector<int>> sections{{}};
    std::vector<std::string> log;
    // When empty, the layout's own item size is used, as the fixture's 100 x 100 cells show.
    std::optional<Size> itemSize;
    // Counts cells filled for the first time, that is cells actually created.
    int made = 0;

    int numberOfSectionsInCollectionView(ui::CollectionView&) override { return int(sections.size()); }
    int collectionViewNumberOfItemsInSection(ui::CollectionView&, int section) override {
        return int(sections[size_t(section)].size());
    }
    std::shared_ptr<ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(ui::CollectionView& view, const IndexPath& p) override {
        // The cast relies on "Number" being registered to NumberCell, as the fixture does.
        auto cell = std::static_pointer_cast<NumberCell>(view.dequeueReusableCell("Number", p));
        // One-time setup goes on a new cell only. The reuse test then checks that these survive
        // reuse unchanged.
        if (cell->fresh) {
            ++made;
            cell->fresh = false;
            cell->log = &log;
            // Set once, when new: a reused cell must still have these.
            cell->setTag(1000 + made);
            cell->setAlpha(0.5);
            cell->contentView()->addSubview(ui::View::create({0, 0, 10, 10}));
        }
        // Every fill, new or reused, takes the item's number from the current model.
        cell->number = sections[size_t(p.section)][size_t(p.item)];
        log.push_back("fill " + std::to_string(cell->number));
        return cell;
    }
    std::shared_ptr<ui::CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKind(ui::CollectionView& view, const std::string& kind,
                                                    const IndexPath& p) override {
        return view.dequeueReusableSupplementaryView(kind, "Footer", p);
    }

    std::optional<Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&,
                                                                   ui::CollectionViewLayout&,
                                                                   const IndexPath&) override {
        return itemSize;
    }
    void collectionViewDidHighlightItemAtIndexPath(ui::CollectionView&, const IndexPath& p) override {
        log.push_back("highlight " + std::to_string(p.item));
    }
    void collectionViewDidUnhighlightItemAtIndexPath(ui::CollectionView&, const IndexPath& p) override {
        log.push_back("unhighlight " + std::to_string(p.item));
    }
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const IndexPath& p) override {
        log.push_back("select " + std::to_string(p.item));
    }
    void collectionViewDidDeselectItemAtIndexPath(ui::CollectionView&, const IndexPath& p) override {
        log.push_back("deselect " + std::to_string(p.item));
    }
};

// Returns the half-open run from..to - 1. It is empty when from >= to.
std::vector<int> range(int from, int to) {
    std::vector<int> out;
    for (int i = from; i < to; ++i)
        out.push_back(i);
    return out;
}

class CollectionViewTest : public ::testing::Test {
protected:
    core::ManualClockScope clock;
    ui::ViewPtr root = ui::View::create({0, 0, 375, 600});
    std::shared_ptr<ui::CollectionViewFlowLayout> layout = std::make_shared<ui::CollectionViewFlowLayout>();
    // Fills the whole root. With 10 insets, three 100-point columns sit at x 10, 137.5 and 265,
    // splitting the 45 points left over into two gaps of 22.5. Rows sit at y = 10 + 110k.
    std::shared_ptr<ui::CollectionView> grid = ui::CollectionView::create({0, 0, 375, 600}, layout);
    std::shared_ptr<Numbers> numbers = std::make_shared<Numbers>();
    std::shared_ptr<ui::TouchRouter> router = ui::TouchRouter::create(root);
    // Turns taps into down and up touches on the router.
    ui::TouchSynthesizer fingers{router};

    CollectionViewTest() {
        // Three columns of 100 x 100 with 10 between and around: rows at y = 10, 120, 230, ...
        layout->setItemSize({100, 100});
        layout->setSectionInset(gfx::EdgeInsets::uniform(10));
        grid->registerClass<NumberCell>("Number");
        numbers->sections = {range(0, 60)};
        grid->setDataSource(numbers);
        grid->setDelegate(numbers);
        root->addSubview(grid);
        root->layoutIfNeeded();
    }
    // Removes timers left by animations or scrolls so that they do not fire in the next test on
    // the shared run loop.
    ~CollectionViewTest() override { core::RunLoop::main().cancelAllTimers(); }

    // Lists the numbers of the visible cells in the order the grid returns them.
    std::vector<int> shownNumbers() {
        std::vector<int> out;
        for (const auto& cell : grid->visibleCells())
            out.push_back(static_cast<NumberCell&>(*cell).number);
        return out;
    }
    // Assumes the item currently has a cell, which holds only for visible items.
    NumberCell& cell(int item, int section = 0) {
        return static_cast<NumberCell&>(*grid->cellForItemAtIndexPath({section, item}));
    }
};

// Answers each item's size from a list.
struct PerItem : Numbers {
    std::vector<Size> sizes;
    std::optional<Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&,
                                                                   ui::CollectionViewLayout&,
                                                                   const IndexPath& p) override {
        // Indexes by item alone, so a single section is expected.
        return sizes[size_t(p.item)];
    }
};

// All cases use spacing 1 and inset 1. Row 1 has 373 points inside the insets, which hold exactly
// three items of 371/3 with two 1-point gaps. The fourth item starts a new line at 1 + 371/3 + 1
// and stays in the first column. In row 2, items of 30 and 40 leave 28 between them, so the second
// sits at 99 - 40 = 59 and is centred on the 20-high line at 1 + 5 = 6. In row 3, a third 20 would
// need 62 > 48, so the first two go to y 1 and 29 and the third starts the column at x 22, giving
// a width of 22 + 20 + 1 = 43.
TEST(CollectionViewFlowLayout, PlacesItemsInSpreadOutLines) {
    struct Case {
        const char* name;
        double width;
        std::vector<Size> items;
        ui::ScrollDirection direction;
        std::vector<Rect> frames;
        Size content;
    } cases[] = {
        {"three columns of (W - 4) / 3 with 1 between fill the width exactly; the last row keeps to "
         "the columns",
         375,
         std::vector<Size>(4, Size{371.0 / 3, 371.0 / 3}),
         ui::ScrollDirection::Vertical,
         {{1, 1, 371.0 / 3, 371.0 / 3},
          {2 + 371.0 / 3, 1, 371.0 / 3, 371.0 / 3},
          {3 + 742.0 / 3, 1, 371.0 / 3, 371.0 / 3},
          {1, 2 + 371.0 / 3, 371.0 / 3, 371.0 / 3}},
         {375, 3 + 742.0 / 3}},
        {"two in a line with no room for a third go to its ends; lower items are centred on the line",
         100,
         {{30, 20}, {40, 10}},
         ui::ScrollDirection::Vertical,
         {{1, 1, 30, 20}, {59, 6, 40, 10}},
         {100, 22}},
        {"scrolling sideways, lines are columns; the last keeps to the start",
         50,
         {{20, 20}, {20, 20}, {20, 20}},
         ui::ScrollDirection::Horizontal,
         {{1, 1, 20, 20}, {1, 29, 20, 20}, {22, 1, 20, 20}},
         {43, 50}},
    };
    for (const auto& c : cases) {
        auto flow = std::make_shared<ui::CollectionViewFlowLayout>();
        flow->setMinimumLineSpacing(1);
        flow->setMinimumInteritemSpacing(1);
        flow->setSectionInset(gfx::EdgeInsets::uniform(1));
        flow->setScrollDirection(c.direction);
        auto view = ui::CollectionView::create({0, 0, c.width, c.width}, flow);
        auto source = std::make_shared<PerItem>();
        source->sections = {range(0, int(c.items.size()))};
        source->sizes = c.items;
        view->setDataSource(source);
        view->setDelegate(source);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            // Attributes are read straight from the view, with no layout pass and no superview.
            auto a = view->layoutAttributesForItemAtIndexPath({0, int(i)});
            ASSERT_TRUE(a) << c.name;
            EXPECT_NEAR(a->frame.x(), c.frames[i].x(), 1e-9) << c.name << " item " << i;
            EXPECT_NEAR(a->frame.y(), c.frames[i].y(), 1e-9) << c.name << " item " << i;
            EXPECT_EQ(a->frame.size, c.frames[i].size) << c.name << " item " << i;
        }
        EXPECT_NEAR(view->contentSize().width, c.content.width, 1e-9) << c.name;
        EXPECT_NEAR(view->contentSize().height, c.content.height, 1e-9) << c.name;
    }
}

TEST_F(CollectionViewTest, FootersComeFromTheirRegisteredClass) {
    grid->registerClassForSupplementaryViewOfKind<ui::CollectionReusableView>(
        ui::kCollectionElementKindSectionFooter, "Footer");
    layout->setFooterReferenceSize({0, 50});
    // 60 items make 20 rows: 10 + 20 x 100 + 19 x 10 + 10, then the footer.
    grid->layoutIfNeeded();
    // 10 + 20 x 100 + 19 x 10 + 10 = 2210 for the items, plus the 50-high footer.
    EXPECT_EQ(grid->contentSize(), Size(375, 2210 + 50));
    // An offset of 1700 shows y 1700..2300, which contains the footer at 2210..2260.
    grid->setContentOffset({0, 1700});
    grid->layoutIfNeeded();
    auto footer =
        layout->layoutAttributesForSupplementaryViewOfKind(ui::kCollectionElementKindSectionFooter, {0, 0});
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->frame, Rect(0, 2210, 375, 50));
    bool shown = false;
    for (const auto& sub : grid->subviews())
        shown |= dynamic_cast<ui::CollectionReusableView*>(sub.get()) && sub->frame() == footer->frame;
    EXPECT_TRUE(shown);
}

TEST_F(CollectionViewTest, OnlyVisibleItemsHaveCellsAndReusedCellsComeBackAsTheyWereLeft) {
    // Six rows reach into the 600-point height.
    EXPECT_EQ(shownNumbers(), range(0, 18));
    EXPECT_EQ(numbers->made, 18);
    EXPECT_EQ(cell(0).frame(), Rect(10, 10, 100, 100));
    EXPECT_EQ(cell(2).frame(), Rect(265, 10, 100, 100));

    // Maps each cell's one-time tag to the cell, so a reused cell can be matched to the object
    // first given that tag.
    std::map<int, ui::CollectionViewCell*> byTag;
    for (const auto& c : grid->visibleCells())
        byTag[c->tag()] = c.get();

    numbers->log.clear();
    // This shows y 1100..1700. Row 9 ends exactly at 1100, and row 16 starts at 1770, so rows
    // 10..15 hold items 30..47.
    grid->setContentOffset({0, 1100}); // rows 10 to 15
    grid->layoutIfNeeded();
    EXPECT_EQ(shownNumbers(), range(30, 48));
    EXPECT_EQ(numbers->made, 18); // every cell was reused
    // Each reused cell was prepared before the data source filled it, and is one made before,
    // with the tag, alpha and subview it was given then.
    ASSERT_GE(numbers->log.size(), 2u);
    // rfind with position 0 is a starts-with check. The first entry must be a prepare and the
    // second a fill.
    EXPECT_EQ(numbers->log[0].rfind("prepare ", 0), 0u);
    EXPECT_EQ(numbers->log[1].rfind("fill ", 0), 0u);
    for (const auto& c : grid->visibleCells()) {
        EXPECT_EQ(byTag[c->tag()], c.get()) << c->tag();
        EXPECT_DOUBLE_EQ(c->alpha(), 0.5);
        EXPECT_EQ(c->contentView()->subviews().size(), 1u);
    }
}

TEST_F(CollectionViewTest, BatchUpdatesKeepSelectionAndCellsOnTheirItems) {
    grid->selectItemAtIndexPath(IndexPath{0, 4}, false, ui::CollectionViewScrollPosition::None);
    // Keeps the cell object itself, so later checks can follow it as its index changes.
    ui::CollectionViewCell* four = &cell(4);
    ASSERT_TRUE(four->isSelected());

    bool done = false;
    auto inserted = grid->performBatchUpdates(
        [&] {
            auto& items = numbers->sections[0];
            items.insert(items.begin(), {100, 101});
            (void)grid->insertItemsAtIndexPaths({{0, 0}, {0, 1}});
        },
        [&](bool finished) { done = finished; });
    ASSERT_TRUE(inserted.ok());
    // Two items inserted in front shift the selected item from 4 to 6, and the same cell now
    // serves index 6.
    EXPECT_EQ(grid->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 6}}));
    EXPECT_EQ(&cell(6), four);
    EXPECT_TRUE(four->isSelected());
    // Item 6 is in row 2, column 0, so it sits at (10, 230) in the model at once.
    EXPECT_EQ(four->frame(), Rect(10, 230, 100, 100)); // the model is there at once; the layer moves
    EXPECT_EQ(cell(0).number, 100);
    // The newly inserted item's layer carries one animation.
    EXPECT_EQ(cell(0).layer()->animationKeys().size(), 1u); // fading in
    // The completion runs only once the update's animation ends, after the 0.4 s advance.
    EXPECT_FALSE(done);
    clock.advance(0.4);
    EXPECT_TRUE(done);
    EXPECT_EQ(shownNumbers(),
              (std::vector<int>{100, 101, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));

    // A move carries the selection; deleting the selected item ends it.
    ASSERT_TRUE(grid->performBatchUpdates([&] {
                        auto& items = numbers->sections[0];
                        // The model is moved first, item 6 to the front, because the grid checks
                        // the update against the data source.
                        int moved = items[6];
                        items.erase(items.begin() + 6);
                        items.insert(items.begin(), moved);
                        (void)grid->moveItem({0, 6}, {0, 0});
                    })
                    .ok());
    EXPECT_EQ(grid->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 0}}));
    EXPECT_EQ(&cell(0), four);
    clock.advance(0.4);
    // The model drops item 0 before the delete call so that the counts agree. Deleting the
    // selected item clears the selection.
    numbers->sections[0].erase(numbers->sections[0].begin());
    ASSERT_TRUE(grid->deleteItemsAtIndexPaths({{0, 0}}).ok());
    EXPECT_TRUE(grid->indexPathsForSelectedItems().empty());
    // The deleted cell stays in the grid until its fade ends, then leaves it.
    EXPECT_EQ(four->superview(), grid.get()); // fading out where it was
    clock.advance(0.4);
    EXPECT_EQ(four->superview(), nullptr);
    EXPECT_EQ(shownNumbers(),
              (std::vector<int>{100, 101, 0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    // 60 + 2 inserted - 1 deleted = 61.
    EXPECT_EQ(grid->numberOfItemsInSection(0), 61);
}

TEST_F(CollectionViewTest, AMismatchedBatchIsReportedAndTheGridReloads) {
    // Each case breaks the batch differently. An item is appended but only reloaded. An insertion
    // is made at 70, past the end. The same path is deleted twice. A section that does not exist
    // is named. A section is appended while a delete of a section is announced. Each error must
    // mention the given text.
    struct Case {
        const char* name;
        std::function<void(Numbers&)> change;
        std::function<core::Result<void>(ui::CollectionView&)> update;
        const char* mentions;
    } cases[] = {
        {"an item added but not inserted", [](Numbers& n) { n.sections[0].push_back(99); },
         [](ui::CollectionView& v) {
             return v.reloadItemsAtIndexPaths({{0, 0}});
         },
         "section 0"},
        {"an insertion past the end", [](Numbers& n) { n.sections[0].push_back(99); },
         [](ui::CollectionView& v) {
             return v.insertItemsAtIndexPaths({{0, 70}});
         },
         "[0, 70]"},
        {"the same item deleted twice", [](Numbers& n) { n.sections[0].erase(n.sections[0].begin()); },
         [](ui::CollectionView& v) {
             return v.deleteItemsAtIndexPaths({{0, 3}, {0, 3}});
         },
         "twice"},
        {"a section that is not there", [](Numbers&) {},
         [](ui::CollectionView& v) {
             return v.deleteItemsAtIndexPaths({{4, 0}});
         },
         "[4, 0]"},
        {"a section removed without saying",
         [](Numbers& n) {
             n.sections.push_back({1, 2});
         },
         [](ui::CollectionView& v) { return v.deleteSections({0}); }, "sections"},
    };
    for (const auto& c : cases) {
        // Every case starts from the same 60 items, reloaded and laid out, so no case leaks into
        // the next.
        numbers->sections = {range(0, 60)};
        grid->reloadData();
        grid->layoutIfNeeded();
        c.change(*numbers);
        bool completed = true;
        auto result =
            grid->performBatchUpdates([&] { (void)c.update(*grid); }, [&](bool ok) { completed = ok; });
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_NE(result.error().description.find(c.mentions), std::string::npos)
            << c.name << ": " << result.error().description;
        // Draining the run loop gives the completion its chance to run. A failed batch must report
        // it as not finished.
        core::RunLoop::main().runUntilIdle();
        EXPECT_FALSE(completed) << c.name;
        // Reloaded instead: the grid shows what the data source holds.
        EXPECT_EQ(grid->numberOfSections(), int(numbers->sections.size())) << c.name;
        EXPECT_EQ(grid->numberOfItemsInSection(0), int(numbers->sections[0].size())) << c.name;
        EXPECT_EQ(shownNumbers().front(), numbers->sections[0].front()) << c.name;
    }
}

TEST_F(CollectionViewTest, ATapSelectsOneItemAndADragSelectsNothing) {
    // Point (60, 60) lies in item 0's cell, which spans 10..110 on both axes.
    fingers.tap({60, 60});
    clock.advance(0.1);
    EXPECT_EQ(numbers->log.back(), "select 0");
    EXPECT_NE(std::find(numbers->log.begin(), numbers->log.end(), "highlight 0"), numbers->log.end());
    EXPECT_TRUE(cell(0).isSelected());
    EXPECT_FALSE(cell(0).isHighlighted());

    numbers->log.clear();
    // Point x 170 falls in the middle column, at 137.5..237.5, so item 1. Single selection
    // deselects 0 before selecting 1.
    fingers.tap({170, 60});
    EXPECT_EQ(numbers->log,
              (std::vector<std::string>{"highlight 1", "unhighlight 1", "deselect 0", "select 1"}));
    EXPECT_FALSE(cell(0).isSelected());

    // Held long enough to highlight, then dragged: the scroll takes the touch.
    numbers->log.clear();
    // Point (170, 400) is in row 3, at 340..440, middle column, which is item 3 x 3 + 1 = 10.
    router->touchDown(7, {170, 400});
    clock.advance(0.3);
    EXPECT_TRUE(cell(10).isHighlighted());
    // Five moves of 20 points, 16 ms apart, drag the finger 100 points up. The scroll view takes
    // the touch, so item 10 is unhighlighted and not selected.
    for (int i = 1; i <= 5; ++i) {
        clock.advance(0.016);
        router->touchMove(7, {170, 400.0 - 20 * i});
    }
    router->touchUp(7, {170, 300});
    // Five seconds let any scroll deceleration finish before the log is read.
    clock.advance(5);
    EXPECT_EQ(numbers->log, (std::vector<std::string>{"highlight 10", "unhighlight 10"}));
    EXPECT_EQ(grid->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 1}}));

    grid->setAllowsSelection(false);
    numbers->log.clear();
    // With selection off, a tap on item 3 (row 1, left column) logs not even a highlight. The
    // earlier selection of item 1 is gone as well.
    fingers.tap({60, 200});
    EXPECT_TRUE(numbers->log.empty());
    EXPECT_TRUE(grid->indexPathsForSelectedItems().empty());
}

TEST_F(CollectionViewTest, ScrollToItemPlacesItWithinTheRange) {
    struct Case {
        int item;
        ui::CollectionViewScrollPosition position;
        double offset;
    } cases[] = {
        {30, ui::CollectionViewScrollPosition::CenteredVertically, 1110 + 50 - 300}, // row 10 at y 1110
        {30, ui::CollectionViewScrollPosition::Top, 1110},
        {30, ui::CollectionViewScrollPosition::Bottom, 1210 - 600},
        {0, ui::CollectionViewScrollPosition::CenteredVertically, 0}, // clamped at the top
        {59, ui::CollectionViewScrollPosition::Top, 2210 - 600},      // clamped at the end
    };
    for (const auto& c : cases) {
        grid->scrollToItemAtIndexPath({0, c.item}, c.position, false);
        EXPECT_DOUBLE_EQ(grid->contentOffset().y, c.offset) << c.item << " " << unsigned(c.position);
    }
    grid->scrollToItemAtIndexPath({0, 0}, ui::CollectionViewScrollPosition::CenteredVertically, true);
    // The animated scroll from 1610 back to 0 is done after a one-second advance.
    clock.advance(1);
    EXPECT_EQ(grid->contentOffset(), Point(0, 0));
    // Asking for an item in a section that does not exist leaves the offset where it was.
    grid->scrollToItemAtIndexPath({3, 0}, ui::CollectionViewScrollPosition::Top, false); // no such item
    EXPECT_EQ(grid->contentOffset(), Point(0, 0));
}

TEST_F(CollectionViewTest, ReloadReusesCellsAndAnUnregisteredIdentifierGetsAPlainCell) {
    grid->selectItemAtIndexPath(IndexPath{0, 1}, false, ui::CollectionViewScrollPosition::None);
    numbers->sections = {range(500, 510)};
    // Reload fills the ten new items from existing cells, so none are made, and the selection is
    // cleared.
    grid->reloadData();
    EXPECT_EQ(shownNumbers(), range(500, 510));
    EXPECT_EQ(numbers->made, 18);
    EXPECT_TRUE(grid->indexPathsForSelectedItems().empty());

    struct Stranger : Numbers {
        std::shared_ptr<ui::CollectionViewCell>
        collectionViewCellForItemAtIndexPath(ui::CollectionView& view, const IndexPath& p) override {
            // The identifier was never registered, yet dequeuing still yields a cell, one for each
            // of the two items.
            return view.dequeueReusableCell("Nobody registered this", p);
        }
    };
    auto stranger = std::make_shared<Stranger>();
    stranger->sections = {range(0, 2)};
    grid->setDataSource(stranger);
    EXPECT_EQ(grid->visibleCells().size(), 2u);
}

} // namespace
