#pragma once
// LayoutEngine turns the active constraints of one view tree into Solver constraints and gives the
// solved frames back to the views. It lives on the top view of the tree and is brought up to date
// before each layout pass with what changed since the last one: constraints activated, deactivated
// or given another constant or priority, views placed by frame that moved or whose superview
// resized, intrinsic sizes, safe areas and margins.
//
// Each view a constraint names gets variables for its frame in its superview (x, y, width, height)
// and, for a view whose subviews scroll, for its content size. A constraint between views is written
// in the space of their nearest common ancestor: a view's position there is its own origin plus the
// origins of the views between. A view placed by frame is held where it is by required "pins"
// (following its superview's size by its autoresizing mask); a view placed by constraints gets
// hugging and compression-resistance constraints from its intrinsic size. The top view always keeps
// its frame.

#include "platform/ui/layout/Autoresizing.h"
#include "platform/ui/layout/LayoutAnchor.h"
#include "platform/ui/layout/Solver.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace ui {

class LayoutEngine {
public:
    explicit LayoutEngine(View& root);
    ~LayoutEngine();
    LayoutEngine(const LayoutEngine&) = delete;
    LayoutEngine& operator=(const LayoutEngine&) = delete;

    // The active constraints installed in the tree under `root`.
    static void gatherConstraints(const View& root, std::vector<LayoutConstraintPtr>& out);

    // Brings the solver up to date with the tree, given its active constraints, and marks the
    // superviews of views whose solved frame differs from their frame as needing layout.
    void sync(const std::vector<LayoutConstraintPtr>& active);
    // Whether a safe area or margin that a constraint uses has moved since the last sync (the views'
    // frames decide safe areas, so a layout pass can move them).
    bool guidesMoved() const;
    // Gives the subviews of `view` that constraints place their solved frames, and `view` its solved
    // content size.
    void applyLayout(View& view);

private:
    enum class Slot { X, Y, Width, Height, ContentWidth, ContentHeight };
    struct Record;
    struct Entry;
    // What a solver constraint stands for, to name it in the log.
    struct Owner {
        const LayoutConstraint* constraint = nullptr;
        const View* view = nullptr;
        int part = 0;
    };

    Record* recordFor(View& view);
    Solver::Variable variable(View& view, Slot slot);
    bool placedByFrame(const View& view) const;
    bool refreshRecord(const View* key, Record& record);
    void pin(Record& record, View& view);
    void removePins(Record& record);
    bool updateIntrinsic(Record& record, View& view);
    void removeIntrinsic(Record& record);
    void collectGarbage();
    void markMovedViews();
    gfx::Rect solvedFrame(const Record& record, const View& view) const;

    void addEntry(const LayoutConstraintPtr& constraint);
    bool buildExpression(Entry& entry);
    bool addAnchor(const LayoutAnchor& anchor, View& common, double scale, Entry& entry);
    double guideOffset(const Entry& entry) const;
    void addToSolver(Entry& entry, bool logFailure);

    std::optional<Solver::Constraint> addInternal(const Solver::Expression& expression,
                                                  Solver::Relation relation, double weight, Owner owner);
    void removeFromSolver(std::optional<Solver::Constraint>& id);
    void setOwner(Solver::Constraint id, Owner owner);
    void logConflict(const Owner& newcomer, const std::vector<Solver::Constraint>& conflicts) const;
    std::string describe(const Owner& owner) const;

    View* m_root;
    Solver m_solver;
    std::unordered_map<const View*, Record> m_records;
    std::unordered_map<const LayoutConstraint*, Entry> m_entries;
    // The entries that use a safe area or margin, gathered at each sync (guidesMoved() runs every
    // layout pass and looks only at them).
    std::vector<const Entry*> m_guideEntries;
    std::vector<Owner> m_owners; // by solver constraint (the solver reuses their numbers)
};

} // namespace ui
