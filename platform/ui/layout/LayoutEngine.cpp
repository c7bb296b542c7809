/*
 * Mirrors the active constraints of one view tree in a solver and writes the solved frames back
 * into views. sync() takes the gathered constraint list and reconciles it in steps: entries whose
 * constraint is gone, reactivated or reprioritized leave the solver; per-view records are
 * refreshed, pinning frame-placed views to their frames and giving constraint-placed views hugging
 * and compression constraints; new constraints enter in activation order; changed constants and
 * guide insets apply in place; left-out constraints are retried; and records no entry uses are
 * dropped. Records are keyed by view address but hold weak pointers, so a reused address is
 * detected. Every solver constraint gets an owner, so conflicts can be logged by name.
 */
#include "platform/ui/layout/LayoutEngine.h"

#include "platform/core/Log.h"
#include "platform/ui/View.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/ViewLayoutState.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <unordered_set>

namespace ui {

// Per-view solver state. It is created on the first request for any of the view's variables and
// dropped by collectGarbage once no entry reaches it.
struct LayoutEngine::Record {
    std::weak_ptr<View> view;
    // Made lazily by variable(), and an empty handle means none has been made yet. The first four
    // are what the pins hold, in the order of kPinNames.
    Solver::Variable slots[6] = {};
    // Placed by frame: pins hold x, y, width and height, following `pinnedTo`'s size.
    bool pinned = false;
    const View* pinnedTo = nullptr;
    // The axes the pins were built from; refreshRecord compares fresh ones against them to decide
    // whether to pin again.
    AutoresizingAxis horizontal, vertical;
    std::optional<Solver::Constraint> pins[4];
    // Placed by constraints: hugging and compression resistance, per axis.
    bool intrinsicBuilt = false;
    // The size the intrinsic constraints were built with, so updateIntrinsic can tell a new metric
    // from an unchanged one.
    gfx::Size intrinsic{View::kNoIntrinsicMetric, View::kNoIntrinsicMetric};
    LayoutPriority hugging[2] = {};
    LayoutPriority compression[2] = {};
    std::optional<Solver::Constraint> intrinsicConstraints[4]; // hug, resist (width); hug, resist (height)
    // Set during collectGarbage when some entry still uses this record, directly or through a
    // followed pin.
    bool marked = false;

    // True when a pin refers to the superview's width or height variable, so the superview's
    // record must stay. A pin whose per-length factors are all zero keeps nothing else alive.
    bool followsSuperview() const {
        return pinned && pinnedTo &&
               (horizontal.originPerLength != 0 || horizontal.lengthPerLength != 0 ||
                vertical.originPerLength != 0 || vertical.lengthPerLength != 0);
    }
};

// One per constraint the engine has seen active, keyed by constraint address, whether it is in the
// solver, left out after a conflict, or invalid.
struct LayoutEngine::Entry {
    LayoutConstraintPtr constraint;
    // The constraint's activation sequence when built; a different value in sync means it was
    // activated again and must be rebuilt.
    std::uint64_t activation = 0;
    std::optional<Solver::Constraint> id; // empty while left out
    Solver::Expression expression;
    double constant = 0;    // the constraint's constant as built
    double guideOffset = 0; // what guide insets add to the expression's constant
    // The priority the weight was made from; a different one in sync takes the entry out so it is
    // rebuilt with the new weight.
    LayoutPriority priority = 0;
    // Every view whose variables the expression uses, intermediate superviews included;
    // collectGarbage keeps their records alive from this list.
    std::vector<const View*> views;
    // Set when any anchor reads guide insets, so sync and guidesMoved recompute the offset from
    // live insets.
    bool usesGuide = false;
    // False when an anchor's view is gone or no longer inside the installed view. Such an entry
    // stays listed but never reaches the solver until its constraint is reactivated or
    // reprioritized.
    bool valid = false;
};

namespace {

double weightFor(LayoutPriority priority) {
    // Each 200 steps of priority weigh ten times more, so a higher priority wins over any
    // reasonable number of lower ones while the weights stay within what doubles resolve well.
    return priority >= kLayoutPriorityRequired ? Solver::kRequired : std::pow(10.0, priority / 200.0);
}

Solver::Relation relationFor(LayoutRelation relation) {
    switch (relation) {
    case LayoutRelation::LessThanOrEqual:
        return Solver::Relation::LessOrEqual;
    case LayoutRelation::GreaterThanOrEqual:
        return Solver::Relation::GreaterOrEqual;
    case LayoutRelation::Equal:
        // Equal breaks out and shares the fallback return, which also covers any value outside the
        // three.
        break;
    }
    return Solver::Relation::Equal;
}

bool isHorizontal(LayoutAttribute attribute) {
    // Width counts as horizontal, but addAnchor only uses this to choose X or Y origins for
    // position anchors.
    return attribute == LayoutAttribute::Left || attribute == LayoutAttribute::Right ||
           attribute == LayoutAttribute::Width || attribute == LayoutAttribute::CenterX;
}

// Rounding noise off whole numbers, so that frames come out as the tables state them.
double snap(double value) {
    // Example: 99.99999999 becomes 100, while 99.9 and 100.0000002 stay as they are.
    double whole = std::round(value);
    return std::abs(value - whole) < 1e-7 ? whole : value;
}

bool nearlyEqual(const gfx::Rect& a, const gfx::Rect& b) {
    // Frames that differ by less than 1e-7 in every field count as equal, so solver noise does not
    // request another layout.
    auto close = [](double x, double y) { return std::abs(x - y) < 1e-7; };
    return close(a.x(), b.x()) && close(a.y(), b.y()) && close(a.width(), b.width()) &&
           close(a.height(), b.height());
}

// The constant a guide adds to an anchor of its view.
double guideConstant(LayoutAttribute attribute, const gfx::EdgeInsets& insets) {
    // Example: insets left 16 and right 8 give Left +16, Right -8, CenterX +4 and Width -24; the
    // vertical cases follow the same pattern with top and bottom.
    switch (attribute) {
    case LayoutAttribute::Left:
        return insets.left;
    case LayoutAttribute::Right:
        return -insets.right;
    case LayoutAttribute::CenterX:
        return (insets.left - insets.right) / 2;
    case LayoutAttribute::Width:
        return -insets.horizontal();
    case LayoutAttribute::Top:
        return insets.top;
    case LayoutAttribute::Bottom:
        return -insets.bottom;
    case LayoutAttribute::CenterY:
        return (insets.top - insets.bottom) / 2;
    case LayoutAttribute::Height:
        return -insets.vertical();
    }
    return 0;
}

double anchorGuideConstant(const LayoutAnchor& anchor) {
    // Zero when the anchor uses no guide or its view is gone; otherwise the guide's current insets
    // on that view decide the value.
    if (anchor.item().guide == LayoutItem::Guide::None) return 0;
    auto view = anchor.item().view.lock();
    if (!view) return 0;
    return guideConstant(anchor.attribute(), LayoutGuide::insetsFor(*view, anchor.item().guide));
}

// Indexed by an Owner's part: parts 0 to 3 are pins, and parts 4 to 7 are intrinsic constraints in
// the order updateIntrinsic numbers them.
const char* kPinNames[4] = {"x", "y", "width", "height"};
const char* kIntrinsicNames[4] = {"width <= intrinsic", "width >= intrinsic", "height <= intrinsic",
                                  "height >= intrinsic"};

} // namespace

LayoutEngine::LayoutEngine(View& root)
    : m_root(&root) {}

LayoutEngine::~LayoutEngine() {
    for (auto& [key, record] : m_records) {
        // Undoes the count recordFor adds to each live view; dead views need nothing.
        if (auto view = record.view.lock()) --view->m_layoutRecords;
    }
}

void LayoutEngine::gatherConstraints(const View& root, std::vector<LayoutConstraintPtr>& out) {
    // Depth first, with a view's own constraints before those of its subviews; views without
    // layout state add nothing.
    if (root.m_layoutState) {
        const auto& list = root.m_layoutState->constraints;
        out.insert(out.end(), list.begin(), list.end());
    }
    for (const auto& sub : root.subviews())
        gatherConstraints(*sub, out);
}

// Records and variables.

LayoutEngine::Record* LayoutEngine::recordFor(View& view) {
    auto it = m_records.find(&view);
    if (it != m_records.end()) {
        if (it->second.view.lock().get() == &view) return &it->second;
        // A record of a view that died at this address; its constraints are long gone.
        for (auto& pin : it->second.pins)
            removeFromSolver(pin);
        for (auto& c : it->second.intrinsicConstraints)
            removeFromSolver(c);
        for (auto slot : it->second.slots) {
            if (slot) m_solver.removeVariable(slot);
        }
        m_records.erase(it);
    }
    Record& record = m_records[&view];
    // Set before pinning or intrinsic work because those call variable() for this view, which
    // re-enters recordFor. With the pointer still empty, the re-entry would take the new record
    // for a stale one and erase it.
    record.view = view.weak_from_this();
    ++view.m_layoutRecords;
    if (placedByFrame(view)) {
        pin(record, view);
    } else {
        updateIntrinsic(record, view);
    }
    return &record;
}

// Returns the view's variable for the slot, creating the record and the variable on first request;
// later calls return the same variable.
Solver::Variable LayoutEngine::variable(View& view, Slot slot) {
    Record* record = recordFor(view);
    auto& variable = record->slots[int(slot)];
    if (!variable) variable = m_solver.addVariable();
    return variable;
}

bool LayoutEngine::placedByFrame(const View& view) const {
    // The root and any view without a superview are always placed by frame, whatever their
    // autoresizing setting.
    return view.translatesAutoresizingMaskIntoConstraints() || &view == m_root || !view.superview();
}

void LayoutEngine::pin(Record& record, View& view) {
    removePins(record);
    View* superview = view.superview();
    gfx::Rect frame = view.layoutFrame();
    // With autoresizing, each axis gets an origin and a length that may scale with the superview's
    // size. Otherwise both are fixed at the frame's values, with zero per-length factors.
    if (superview && superview->autoresizesSubviews()) {
        gfx::Size size = superview->bounds().size;
        record.horizontal = horizontalAutoresizing(frame, view.autoresizingMask(), size.width);
        record.vertical = verticalAutoresizing(frame, view.autoresizingMask(), size.height);
    } else {
        record.horizontal = {frame.x(), 0, frame.width(), 0};
        record.vertical = {frame.y(), 0, frame.height(), 0};
    }
    record.pinned = true;
    record.pinnedTo = superview;
    // Variables first: making the superview's record may add to m_records, which keeps `record`.
    Solver::Variable own[4];
    for (int i = 0; i < 4; ++i) {
        if (!record.slots[i]) record.slots[i] = m_solver.addVariable();
        own[i] = record.slots[i];
    }
    const AutoresizingAxis* axes[2] = {&record.horizontal, &record.vertical};
    for (int i = 0; i < 4; ++i) {
        const AutoresizingAxis& axis = *axes[i % 2];
        bool isLength = i >= 2;
        double perLength = isLength ? axis.lengthPerLength : axis.originPerLength;
        double base = isLength ? axis.length0 : axis.origin0;
        // Pin i states own - base - perLength * superLength == 0, using the superview's width for
        // even i and its height for odd i. Example: origin0 10, originPerLength 0.5 and a
        // superview width of 200 hold x at 110.
        Solver::Expression e{{{own[i], 1}}, -base};
        if (perLength != 0 && superview) {
            e.terms.push_back({variable(*superview, i % 2 == 0 ? Slot::Width : Slot::Height), -perLength});
        }
        // Pins are required, and the part number i names the pin in conflict logs.
        record.pins[i] = addInternal(e, Solver::Relation::Equal, Solver::kRequired, {nullptr, &view, i});
    }
}

void LayoutEngine::removePins(Record& record) {
    // Only the pins go; the variables stay, since constraints may still use them.
    for (auto& pin : record.pins)
        removeFromSolver(pin);
    record.pinned = false;
    record.pinnedTo = nullptr;
}

bool LayoutEngine::updateIntrinsic(Record& record, View& view) {
    // Keeps two constraints per axis on the view's length: length <= metric at the hugging
    // priority, and length >= metric at the compression resistance priority. Returns whether any
    // of them was added, removed or retuned.
    gfx::Size size = view.intrinsicContentSize();
    // Cleared here, so refreshRecord sees each intrinsic size change only once.
    view.m_intrinsicSizeChanged = false;
    LayoutPriority hugging[2] = {view.contentHuggingPriority(LayoutAxis::Horizontal),
                                 view.contentHuggingPriority(LayoutAxis::Vertical)};
    LayoutPriority compression[2] = {view.contentCompressionResistancePriority(LayoutAxis::Horizontal),
                                     view.contentCompressionResistancePriority(LayoutAxis::Vertical)};
    bool changed = false;
    for (int axis = 0; axis < 2; ++axis) {
        double metric = axis == 0 ? size.width : size.height;
        double built = axis == 0 ? record.intrinsic.width : record.intrinsic.height;
        // A metric that is negative or not finite means the axis has no intrinsic size, and both
        // of its constraints go.
        bool has = std::isfinite(metric) && metric >= 0;
        for (int kind = 0; kind < 2; ++kind) {
            auto& slot = record.intrinsicConstraints[axis * 2 + kind];
            LayoutPriority priority = kind == 0 ? hugging[axis] : compression[axis];
            LayoutPriority builtPriority = kind == 0 ? record.hugging[axis] : record.compression[axis];
            if (!has) {
                changed |= slot.has_value();
                removeFromSolver(slot);
                continue;
            }
            // Same priority and already built, so only the constant can differ and it is changed
            // in place. If that conflicts, the constraint is logged and left out, and a later call
            // rebuilds it through the branch below because the slot is then empty.
            if (slot && record.intrinsicBuilt && priority == builtPriority) {
                if (metric == built) continue;
                changed = true;
                std::vector<Solver::Constraint> conflicts;
                if (m_solver.setConstant(*slot, -metric, &conflicts)) continue;
                logConflict({nullptr, &view, 4 + axis * 2 + kind}, conflicts);
                removeFromSolver(slot);
                continue;
            }
            // A new priority, or nothing built yet: any old constraint goes and a new one is added
            // with the new weight. Part 4 + axis * 2 + kind matches kIntrinsicNames, so part 5 is
            // width >= intrinsic.
            changed = true;
            removeFromSolver(slot);
            Solver::Variable length = variable(view, axis == 0 ? Slot::Width : Slot::Height);
            slot = addInternal({{{length, 1}}, -metric},
                               kind == 0 ? Solver::Relation::LessOrEqual : Solver::Relation::GreaterOrEqual,
                               weightFor(priority), {nullptr, &view, 4 + axis * 2 + kind});
        }
    }
    // Stored whatever happened per axis, as the inputs that refreshRecord and the next call
    // compare against.
    record.intrinsic = size;
    std::copy(std::begin(hugging), std::end(hugging), record.hugging);
    std::copy(std::begin(compression), std::end(compression), record.compression);
    record.intrinsicBuilt = true;
    return changed;
}

void LayoutEngine::removeIntrinsic(Record& record) {
    for (auto& c : record.intrinsicConstraints)
        removeFromSolver(c);
    record.intrinsicBuilt = false;
}

// Brings one record in line with its view. Returns true when something in the solver may have been
// removed or changed, which lets sync retry left-out constraints.
bool LayoutEngine::refreshRecord(const View* key, Record& record) {
    auto view = record.view.lock();
    if (!view || view.get() != key || view->rootView() != m_root)
        return false; // the next collection drops it
    if (placedByFrame(*view)) {
        if (record.pinned) {
            View* superview = view->superview();
            gfx::Rect frame = view->layoutFrame();
            AutoresizingAxis h{frame.x(), 0, frame.width(), 0}, v{frame.y(), 0, frame.height(), 0};
            if (superview && superview->autoresizesSubviews()) {
                gfx::Size size = superview->bounds().size;
                h = horizontalAutoresizing(frame, view->autoresizingMask(), size.width);
                v = verticalAutoresizing(frame, view->autoresizingMask(), size.height);
            }
            // Same superview and axes within tolerance means the pins already hold.
            if (superview == record.pinnedTo && h.nearlyEquals(record.horizontal) &&
                v.nearlyEquals(record.vertical))
                return false;
        } else {
            // Switching from constraints to frame: the hugging and compression constraints no
            // longer apply.
            removeIntrinsic(record);
        }
        pin(record, *view);
        return true;
    }
    bool changed = false;
    if (record.pinned) {
        // Switching from frame to constraints: the pins go, and because changed is now true, the
        // intrinsic constraints are built below.
        removePins(record);
        changed = true;
    }
    bool prioritiesMoved = false;
    // Compared against the priorities the intrinsic constraints were built with.
    for (int axis = 0; axis < 2; ++axis) {
        prioritiesMoved |=
            record.hugging[axis] != view->contentHuggingPriority(LayoutAxis(axis)) ||
            record.compression[axis] != view->contentCompressionResistancePriority(LayoutAxis(axis));
    }
    if (changed || !record.intrinsicBuilt || view->m_intrinsicSizeChanged || prioritiesMoved)
        changed |= updateIntrinsic(record, *view);
    return changed;
}

void LayoutEngine::collectGarbage() {
    // Mark and sweep. Records reached from any entry's views stay, following pinnedTo upward while
    // each pin uses its superview's size. The rest lose their constraints, then their variables,
    // then their map slot.
    for (auto& [key, record] : m_records)
        record.marked = false;
    auto mark = [&](const View* key) {
        while (key) {
            auto it = m_records.find(key);
            if (it == m_records.end() || it->second.marked) return;
            it->second.marked = true;
            key = it->second.followsSuperview() ? it->second.pinnedTo : nullptr;
        }
    };
    for (const auto& [key, entry] : m_entries) {
        for (const View* view : entry.views)
            mark(view);
    }
    // Constraints first, then variables: a pin may use the variable of another record that goes.
    std::vector<const View*> unused;
    for (auto& [key, record] : m_records) {
        if (record.marked) continue;
        unused.push_back(key);
        removePins(record);
        removeIntrinsic(record);
    }
    for (const View* key : unused) {
        Record& record = m_records[key];
        for (auto slot : record.slots) {
            if (slot) m_solver.removeVariable(slot);
        }
        // Balances the count added in recordFor.
        if (auto view = record.view.lock()) --view->m_layoutRecords;
        m_records.erase(key);
    }
}

gfx::Rect LayoutEngine::solvedFrame(const Record& record, const View& view) const {
    // Starts from the current frame, so any slot never made keeps the frame's value; solved sizes
    // below zero become zero.
    gfx::Rect frame = view.layoutFrame();
    if (auto x = record.slots[int(Slot::X)]) frame.origin.x = snap(m_solver.value(x));
    if (auto y = record.slots[int(Slot::Y)]) frame.origin.y = snap(m_solver.value(y));
    if (auto w = record.slots[int(Slot::Width)]) frame.size.width = std::max(0.0, snap(m_solver.value(w)));
    if (auto h = record.slots[int(Slot::Height)]) frame.size.height = std::max(0.0, snap(m_solver.value(h)));
    return frame;
}

void LayoutEngine::markMovedViews() {
    // Requests layout where the solver moved something. A constraint-placed view with a changed
    // frame asks its superview, whose applyLayout sets subview frames, while a changed content
    // size asks the view itself. Pinned views are skipped, since their frames are the input.
    for (auto& [key, record] : m_records) {
        auto view = record.view.lock();
        if (!view || view.get() != key || view->rootView() != m_root) continue;
        if (!record.pinned && !nearlyEqual(solvedFrame(record, *view), view->layoutFrame())) {
            if (View* superview = view->superview()) superview->setNeedsLayout();
        }
        auto cw = record.slots[int(Slot::ContentWidth)], ch = record.slots[int(Slot::ContentHeight)];
        if (cw || ch) {
            if (auto current = view->layoutContentSize()) {
                gfx::Size solved = *current;
                if (cw) solved.width = snap(m_solver.value(cw));
                if (ch) solved.height = snap(m_solver.value(ch));
                if (solved != *current) view->setNeedsLayout();
            }
        }
    }
}

// Constraints of the tree.

bool LayoutEngine::addAnchor(const LayoutAnchor& anchor, View& common, double scale, Entry& entry) {
    auto held = anchor.item().view.lock();
    // Fails when the anchor's view is gone or has left the subtree of the installed view, which
    // makes the entry invalid.
    if (!held || !held->isDescendantOfView(&common)) return false;
    View& view = *held;
    LayoutAttribute attribute = anchor.attribute();
    bool horizontal = isHorizontal(attribute);
    bool isSize = attribute == LayoutAttribute::Width || attribute == LayoutAttribute::Height;
    auto& terms = entry.expression.terms;
    // Position anchors sum the origins of the view and of each superview up to, but not including,
    // the common one. Example: a label in a card inside common gives label.right = label.x +
    // card.x + label.width, each term times scale.
    if (!isSize) {
        // The frame's origin in the common ancestor's space.
        for (View* w = &view; w != &common; w = w->superview()) {
            terms.push_back({variable(*w, horizontal ? Slot::X : Slot::Y), scale});
            entry.views.push_back(w);
        }
    }
    // On the common view itself the origin is zero in its own space, and if it has a content size,
    // Right and Bottom measure the content rather than the frame.
    bool inContent = &view == &common && view.layoutContentSize().has_value();
    switch (attribute) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Top:
        break;
    case LayoutAttribute::Right:
        terms.push_back({variable(view, inContent ? Slot::ContentWidth : Slot::Width), scale});
        break;
    case LayoutAttribute::Bottom:
        terms.push_back({variable(view, inContent ? Slot::ContentHeight : Slot::Height), scale});
        break;
    case LayoutAttribute::Width:
    // CenterX is origin plus half the width, so the width term takes half the scale.
    case LayoutAttribute::CenterX:
        terms.push_back(
            {variable(view, Slot::Width), attribute == LayoutAttribute::Width ? scale : scale / 2});
        break;
    case LayoutAttribute::Height:
    case LayoutAttribute::CenterY:
        terms.push_back(
            {variable(view, Slot::Height), attribute == LayoutAttribute::Height ? scale : scale / 2});
        break;
    }
    entry.views.push_back(&view);
    // Guide insets enter as a scaled constant, not as variables, so the second anchor's negative
    // scale subtracts them.
    if (anchor.item().guide != LayoutItem::Guide::None) {
        entry.usesGuide = true;
        entry.guideOffset +=
            scale * guideConstant(attribute, LayoutGuide::insetsFor(view, anchor.item().guide));
    }
    return true;
}

bool LayoutEngine::buildExpression(Entry& entry) {
    // Builds first - multiplier * second + guideOffset - constant, related to zero. Example:
    // a.left == b.right + 10 with no guides gives a.left - b.right - 10 == 0.
    const LayoutConstraint& c = *entry.constraint;
    View* common = c.installedView();
    entry.expression = {};
    entry.views.clear();
    entry.views.reserve(4);
    entry.guideOffset = 0;
    entry.usesGuide = false;
    if (!common || !addAnchor(c.firstAnchor(), *common, 1, entry)) return false;
    // The second anchor enters with scale -multiplier, which moves it to the other side of the
    // relation.
    if (c.secondAnchor() && !addAnchor(*c.secondAnchor(), *common, -c.multiplier(), entry)) return false;
    entry.constant = c.constant();
    entry.expression.constant = entry.guideOffset - entry.constant;
    return true;
}

double LayoutEngine::guideOffset(const Entry& entry) const {
    // Recomputes the guide part of the constant from the current insets, with the same signs
    // addAnchor used, so it can be compared with the stored offset.
    const LayoutConstraint& c = *entry.constraint;
    double offset = anchorGuideConstant(c.firstAnchor());
    if (c.secondAnchor()) offset -= c.multiplier() * anchorGuideConstant(*c.secondAnchor());
    return offset;
}

void LayoutEngine::addToSolver(Entry& entry, bool logFailure) {
    // The weight comes from the entry's stored priority. Retries pass logFailure false, so a
    // left-out constraint adds no further log lines while it keeps failing.
    std::vector<Solver::Constraint> conflicts;
    entry.id = m_solver.addConstraint(entry.expression, relationFor(entry.constraint->relation()),
                                      weightFor(entry.priority), &conflicts);
    if (entry.id) {
        setOwner(*entry.id, {entry.constraint.get(), nullptr, 0});
    } else if (logFailure) {
        logConflict({entry.constraint.get(), nullptr, 0}, conflicts);
    }
}

void LayoutEngine::addEntry(const LayoutConstraintPtr& constraint) {
    Entry entry;
    entry.constraint = constraint;
    entry.activation = constraint->activationSequence();
    entry.priority = constraint->priority();
    // Invalid entries are stored too, so the next sync does not try to add them again; only a
    // reactivation or a new priority replaces them.
    entry.valid = buildExpression(entry);
    if (entry.valid) addToSolver(entry, true);
    m_entries.emplace(constraint.get(), std::move(entry));
}

void LayoutEngine::sync(const std::vector<LayoutConstraintPtr>& active) {
    std::unordered_set<const LayoutConstraint*> present;
    present.reserve(active.size());
    m_entries.reserve(active.size());
    for (const auto& c : active)
        present.insert(c.get());

    // Constraints deactivated, activated again (their views may have moved) or given another
    // priority go out; the last two come back in below.
    bool tookOut = false;
    // The erase returns the next position. tookOut records whether a constraint that was in the
    // solver left it.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const Entry& entry = it->second;
        const LayoutConstraint& c = *entry.constraint;
        if (present.count(&c) && c.activationSequence() == entry.activation &&
            c.priority() == entry.priority) {
            ++it;
            continue;
        }
        tookOut |= entry.id.has_value();
        removeFromSolver(it->second.id);
        it = m_entries.erase(it);
    }

    // Views placed by frame that moved or follow another superview, views switched between frame
    // and constraints, and intrinsic sizes.
    std::vector<const View*> keys;
    // Keys are copied first because refreshRecord can pin, which may create records for superviews
    // mid-loop. Each key is looked up again in case its record was erased.
    keys.reserve(m_records.size());
    for (const auto& [key, record] : m_records)
        keys.push_back(key);
    for (const View* key : keys) {
        auto it = m_records.find(key);
        if (it != m_records.end()) tookOut |= refreshRecord(key, it->second);
    }

    // New ones in the order they were activated, so that of two that disagree the later gives way.
    std::vector<LayoutConstraintPtr> added;
    for (const auto& c : active) {
        if (!m_entries.count(c.get())) added.push_back(c);
    }
    // Activation sequences are unique, so this order is total; under a conflict the later addition
    // is the one left out.
    std::sort(added.begin(), added.end(), [](const LayoutConstraintPtr& a, const LayoutConstraintPtr& b) {
        return a->activationSequence() < b->activationSequence();
    });
    for (const auto& c : added)
        addEntry(c);

    // Constants changed in place; safe areas and margins moved.
    for (auto& [key, entry] : m_entries) {
        if (!entry.id) continue;
        // Entries without guides keep their stored offset, so only a constant change counts for
        // them.
        double guide = entry.usesGuide ? guideOffset(entry) : entry.guideOffset;
        double constant = entry.constraint->constant();
        if (constant == entry.constant && std::abs(guide - entry.guideOffset) < 1e-9) continue;
        double expressionConstant = guide - constant;
        std::vector<Solver::Constraint> conflicts;
        // On success the constraint is retuned in place. On a conflict it is logged and left out,
        // but the new values are still stored, so a later retry adds it with them and this loop
        // does not try it again.
        if (m_solver.setConstant(*entry.id, expressionConstant, &conflicts)) {
            entry.constant = constant;
            entry.guideOffset = guide;
            entry.expression.constant = expressionConstant;
        } else {
            logConflict({entry.constraint.get(), nullptr, 0}, conflicts);
            removeFromSolver(entry.id);
            entry.constant = constant;
            entry.guideOffset = guide;
            entry.expression.constant = expressionConstant;
        }
    }

    // Constraints left out get another chance once something is taken out of their way.
    if (tookOut) {
        for (auto& [key, entry] : m_entries) {
            if (entry.valid && !entry.id) addToSolver(entry, false);
        }
    }

    // Runs after every addition, so records used only by new entries are kept.
    collectGarbage();
    markMovedViews();
    // Pointers into m_entries are rebuilt after every change to it here; guidesMoved checks them
    // between syncs.
    m_guideEntries.clear();
    for (const auto& [key, entry] : m_entries)
        if (entry.usesGuide) m_guideEntries.push_back(&entry);
}

bool LayoutEngine::guidesMoved() const {
    // Reports, without syncing, whether some guide offset has moved by 1e-9 or more since it was
    // built; entries left out of the solver are ignored.
    for (const Entry* entry : m_guideEntries) {
        if (entry->id && std::abs(guideOffset(*entry) - entry->guideOffset) >= 1e-9) return true;
    }
    return false;
}

void LayoutEngine::applyLayout(View& view) {
    // Sets frames only on direct subviews that have a live, constraint-placed record; pinned ones
    // keep their frames. The view's own content size then comes from its content slots, if it has
    // any and a content size.
    for (const auto& sub : view.subviews()) {
        auto it = m_records.find(sub.get());
        if (it == m_records.end() || it->second.pinned || it->second.view.lock() != sub) continue;
        sub->setLayoutFrame(solvedFrame(it->second, *sub));
    }
    auto it = m_records.find(&view);
    if (it == m_records.end()) return;
    auto cw = it->second.slots[int(Slot::ContentWidth)], ch = it->second.slots[int(Slot::ContentHeight)];
    if (!cw && !ch) return;
    if (auto current = view.layoutContentSize()) {
        gfx::Size solved = *current;
        if (cw) solved.width = std::max(0.0, snap(m_solver.value(cw)));
        if (ch) solved.height = std::max(0.0, snap(m_solver.value(ch)));
        if (solved != *current) view.setLayoutContentSize(solved);
    }
}

// The solver and the log.

std::optional<Solver::Constraint> LayoutEngine::addInternal(const Solver::Expression& expression,
                                                            Solver::Relation relation, double weight,
                                                            Owner owner) {
    // Used for pins and intrinsic constraints, whose owner names a view and a part instead of a
    // constraint. A conflict is logged and yields an empty result.
    std::vector<Solver::Constraint> conflicts;
    auto id = m_solver.addConstraint(expression, relation, weight, &conflicts);
    if (id) {
        setOwner(*id, owner);
    } else {
        logConflict(owner, conflicts);
    }
    return id;
}

void LayoutEngine::removeFromSolver(std::optional<Solver::Constraint>& id) {
    // Clears the owner entry and resets the optional, so a second removal does nothing.
    if (!id) return;
    m_solver.removeConstraint(*id);
    m_owners[*id] = {};
    id.reset();
}

void LayoutEngine::setOwner(Solver::Constraint id, Owner owner) {
    // Indexed by solver constraint id, the table grows to fit, and gaps hold empty owners.
    if (id >= m_owners.size()) m_owners.resize(id + 1);
    m_owners[id] = owner;
}

std::string LayoutEngine::describe(const Owner& owner) const {
    // Example: part 2 of a view gives its name plus ".width from its frame", and part 7 gives
    // ".height >= intrinsic". A view whose record is missing or dead is named "(gone)".
    if (owner.constraint) return owner.constraint->description();
    std::string name = "(gone)";
    auto it = m_records.find(owner.view);
    if (it != m_records.end()) {
        if (auto view = it->second.view.lock()) name = LayoutItem(*view).description();
    }
    if (owner.part < 4) return name + "." + kPinNames[owner.part] + " from its frame";
    return name + "." + kIntrinsicNames[owner.part - 4];
}

void LayoutEngine::logConflict(const Owner& newcomer,
                               const std::vector<Solver::Constraint>& conflicts) const {
    std::ostringstream line;
    line << "Layout: constraints that cannot all hold: ";
    // Ids outside the owner table are skipped; the newcomer the solver refused is named last, as
    // the one left out.
    for (auto id : conflicts) {
        if (id < m_owners.size()) line << describe(m_owners[id]) << "; ";
    }
    line << describe(newcomer) << ". Leaving out " << describe(newcomer);
    core::logLine(line.str());
}

} // namespace ui
