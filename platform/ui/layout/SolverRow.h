#pragma once
// One row of the solver's tableau: a constant plus coefficients of symbols, read as
// "basic symbol = constant + sum(coefficient * symbol)". Symbols are small integers handed out by
// the Solver; cells are kept sorted by symbol so that adding one row into another is a merge.
// Coefficients that come within kEpsilon of zero are dropped.

#include <cstdint>
#include <vector>

namespace ui {

class SolverRow {
public:
    using Symbol = std::uint32_t;
    struct Cell {
        Symbol symbol;
        double coefficient;
    };
    static constexpr double kEpsilon = 1e-8;
    static bool nearZero(double value) { return value < kEpsilon && value > -kEpsilon; }

    SolverRow() = default;
    explicit SolverRow(double constant)
        : m_constant(constant) {}

    double constant() const { return m_constant; }
    const std::vector<Cell>& cells() const { return m_cells; }
    bool isConstant() const { return m_cells.empty(); }

    // Adds `value` to the constant and returns the new constant.
    double add(double value) { return m_constant += value; }
    // Adds `coefficient * symbol`.
    void insert(Symbol symbol, double coefficient = 1.0);
    // Adds `coefficient * other`, constant included.
    void insert(const SolverRow& other, double coefficient = 1.0);
    void remove(Symbol symbol);
    double coefficientFor(Symbol symbol) const;
    void reverseSign();

    // Turns "0 = this" into "symbol = ...": the symbol leaves the cells.
    void solveFor(Symbol symbol);
    // Turns "lhs = this" into "rhs = ...".
    void solveFor(Symbol lhs, Symbol rhs);
    // Replaces `symbol` by what `row` says it equals.
    void substitute(Symbol symbol, const SolverRow& row);
    // Gives every symbol the number `numbers[symbol]`; the numbers must keep the symbols' order.
    void renumber(const std::vector<Symbol>& numbers);

private:
    std::vector<Cell>::iterator find(Symbol symbol);

    std::vector<Cell> m_cells;
    double m_constant = 0;
};

} // namespace ui
