#pragma once
// Solver keeps linear equalities and inequalities over real variables and values that satisfy
// them: the incremental simplex method of the Cassowary algorithm. Required constraints always
// hold; every other one has a weight, and the solver minimises the weighted sum of how far those
// miss. Constraints are added and removed one at a time and the constant of any constraint can be
// changed later in place (Cassowary's edit step, applied through the constraint's own marker), each
// for a few pivots instead of a solve from scratch.
//
// Required constraints that cannot all hold are refused: addConstraint and setConstant then leave
// the solver as it was and name the constraints in the way. The solver knows nothing of views;
// LayoutEngine turns a view tree's constraints into its expressions.

#include "platform/ui/layout/SolverRow.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class Solver {
public:
    using Variable = std::uint32_t;
    using Constraint = std::uint32_t;
    enum class Relation { LessOrEqual, Equal, GreaterOrEqual };
    static constexpr double kRequired = std::numeric_limits<double>::infinity();

    struct Term {
        Variable variable;
        double coefficient;
    };
    // sum(coefficient * variable) + constant, compared with zero.
    struct Expression {
        std::vector<Term> terms;
        double constant = 0;
    };

    Solver();
    ~Solver();
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    Variable addVariable();
    // Forgets a variable that no constraint uses any more; its number may be handed out again.
    void removeVariable(Variable variable);
    // The variable's value in the current solution.
    double value(Variable variable) const;

    // Adds `expression relation 0` with a weight (kRequired, or a positive weight). A required
    // constraint that cannot hold together with the required ones already here is refused: the
    // result is empty and `conflicts` (when given) receives the constraints in its way.
    std::optional<Constraint> addConstraint(const Expression& expression, Relation relation, double weight,
                                            std::vector<Constraint>* conflicts = nullptr);
    void removeConstraint(Constraint constraint);
    // Gives the constraint's expression a new constant. Refused (false, nothing changed) when the
    // constraint is required and could then not hold with the others; `conflicts` names them.
    bool setConstant(Constraint constraint, double constant, std::vector<Constraint>* conflicts = nullptr);
    size_t constraintCount() const { return m_constraintCount; }

    // Gives back the slots of symbols that nothing uses any more (those of removed constraints and
    // variables) and numbers the rest afresh in the order they had. Every choice the solver makes
    // between symbols follows that order, so no result changes. The solver does this by itself
    // whenever the unused slots outnumber the others.
    void compact();
    // The symbols the solver holds slots for, used or not.
    size_t symbolSlots() const { return m_symbolTypes.size(); }

private:
    using Symbol = SolverRow::Symbol;
    enum class SymbolType : std::uint8_t { Invalid, External, Slack, Error, Dummy };
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

    struct Tag {
        Symbol marker = 0;
        Symbol other = 0;
        double weight = 0;
        // The marker's coefficient in the constraint's own equation, before any sign reversal.
        double markerCoefficient = 1;
        double constant = 0;
        bool used = false;
    };
    struct BasicRow {
        Symbol basic;
        SolverRow row;
    };

    Symbol newSymbol(SymbolType type);
    Symbol symbolOf(Variable variable) const;
    void takeOut(Constraint constraint);
    SymbolType typeOf(Symbol symbol) const { return m_symbolTypes[symbol]; }
    bool isRestricted(Symbol symbol) const;
    SolverRow* rowFor(Symbol symbol);
    const SolverRow* rowFor(Symbol symbol) const;
    void insertRow(Symbol basic, SolverRow row);
    SolverRow takeRow(Symbol basic);

    SolverRow createRow(const Expression& expression, Relation relation, Tag& tag);
    Symbol chooseSubject(const SolverRow& row, const Tag& tag) const;
    bool allDummies(const SolverRow& row) const;
    bool addWithArtificialVariable(const SolverRow& row, const Tag& tag, std::vector<Symbol>& blocking);
    void substitute(Symbol symbol, const SolverRow& row);
    bool optimize(SolverRow& objective);
    bool dualOptimize(std::vector<Symbol>& blocking);
    void pivot(size_t leavingIndex, Symbol entering);
    Symbol enteringSymbol(const SolverRow& objective) const;
    size_t leavingRow(Symbol entering) const;
    Symbol dualEnteringSymbol(const SolverRow& row) const;
    size_t markerLeavingRow(Symbol marker) const;
    void eliminateMarker(Symbol marker);
    void addToObjective(Symbol errorSymbol, double weight);
    void rebuildObjective();
    bool shiftMarker(Symbol marker, double delta, std::vector<Symbol>& blocking);
    void reportConflicts(const std::vector<Symbol>& symbols, Constraint self,
                         std::vector<Constraint>* conflicts) const;
    void compactIfMostlyUnused();

    std::vector<SymbolType> m_symbolTypes;
    // Per symbol: its row's index in m_rows when basic, else kNone; and the constraint it marks.
    std::vector<std::uint32_t> m_rowIndex;
    std::vector<std::uint32_t> m_owner;
    // Per symbol: whether it has ever been in a row of the tableau. A variable that has not appears
    // nowhere, so solving a new row for it needs no substitution into the others.
    std::vector<bool> m_inTableau;
    // By variable: its symbol (0 for a number not in use). Variables keep their numbers when the
    // symbols are numbered afresh; the numbers of removed ones are handed out again.
    std::vector<Symbol> m_variables;
    std::vector<Variable> m_freeVariables;
    // compactIfMostlyUnused compacts once the slots reach this many.
    size_t m_compactAt = kMinCompactSlots;
    static constexpr size_t kMinCompactSlots = 4096;
    std::vector<BasicRow> m_rows;
    std::vector<Tag> m_tags;
    std::vector<Constraint> m_freeTags;
    std::vector<Symbol> m_infeasible;
    SolverRow m_objective;
    std::unique_ptr<SolverRow> m_artificial;
    size_t m_constraintCount = 0;
};

} // namespace ui
