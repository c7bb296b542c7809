/*
 * Implements the row operations over a vector of cells kept sorted by symbol. Lookups use a binary
 * search and single-symbol inserts keep that order. Adding a scaled row is a linear merge into a
 * thread-local buffer that is then swapped in. Every path that yields a coefficient drops it when
 * nearZero, so no cell holds a value within kEpsilon of zero. solveFor and substitute are built on
 * find and insert, and renumber depends on the caller's mapping keeping the symbols in order, so
 * the cells stay sorted.
 */
#include "platform/ui/layout/SolverRow.h"

#include <algorithm>

namespace ui {

// Returns the first cell whose symbol is not below `symbol`; callers must still compare the
// symbol, since end or a larger symbol means the symbol is absent.
std::vector<SolverRow::Cell>::iterator SolverRow::find(Symbol symbol) {
    return std::lower_bound(m_cells.begin(), m_cells.end(), symbol,
                            [](const Cell& cell, Symbol s) { return cell.symbol < s; });
}

void SolverRow::insert(Symbol symbol, double coefficient) {
    auto it = find(symbol);
    // Example: an existing 2.0 plus -2.0 gives 0, so the cell is erased rather than kept at zero.
    if (it != m_cells.end() && it->symbol == symbol) {
        it->coefficient += coefficient;
        if (nearZero(it->coefficient)) m_cells.erase(it);
    } else if (!nearZero(coefficient)) {
        m_cells.insert(it, Cell{symbol, coefficient});
    }
}

void SolverRow::insert(const SolverRow& other, double coefficient) {
    m_constant += other.m_constant * coefficient;
    if (other.m_cells.empty()) return;
    // Merge the two sorted lists. Reusing one scratch buffer keeps this free of allocations once the
    // rows have reached their working size.
    thread_local std::vector<Cell> merged;
    merged.clear();
    merged.reserve(m_cells.size() + other.m_cells.size());
    auto a = m_cells.begin(), aEnd = m_cells.end();
    auto b = other.m_cells.begin(), bEnd = other.m_cells.end();
    while (a != aEnd || b != bEnd) {
        // The left cell is taken alone when the other row is used up or its symbol is smaller;
        // equal symbols fall through to the last branch, which adds both.
        if (b == bEnd || (a != aEnd && a->symbol < b->symbol)) {
            merged.push_back(*a++);
        } else if (a == aEnd || b->symbol < a->symbol) {
            double c = b->coefficient * coefficient;
            if (!nearZero(c)) merged.push_back({b->symbol, c});
            ++b;
        } else {
            double c = a->coefficient + b->coefficient * coefficient;
            if (!nearZero(c)) merged.push_back({a->symbol, c});
            ++a;
            ++b;
        }
    }
    // After the swap the buffer holds this row's old storage, ready for the next merge on this
    // thread.
    m_cells.swap(merged);
}

void SolverRow::remove(Symbol symbol) {
    auto it = find(symbol);
    if (it != m_cells.end() && it->symbol == symbol) m_cells.erase(it);
}

double SolverRow::coefficientFor(Symbol symbol) const {
    auto it = std::lower_bound(m_cells.begin(), m_cells.end(), symbol,
                               [](const Cell& cell, Symbol s) { return cell.symbol < s; });
    return it != m_cells.end() && it->symbol == symbol ? it->coefficient : 0.0;
}

void SolverRow::reverseSign() {
    m_constant = -m_constant;
    for (auto& cell : m_cells)
        cell.coefficient = -cell.coefficient;
}

// The symbol must be in the row, since the found cell is used without a check. Example: 0 = 4 + 2x
// - y solved for x scales by -0.5, giving x = -2 + 0.5y.
void SolverRow::solveFor(Symbol symbol) {
    auto it = find(symbol);
    double scale = -1.0 / it->coefficient;
    m_cells.erase(it);
    m_constant *= scale;
    for (auto& cell : m_cells)
        cell.coefficient *= scale;
}

// Example: lhs = c + a*rhs; adding -1*lhs makes 0 = c + a*rhs - lhs, which the single-symbol
// solveFor then turns into an equation for rhs.
void SolverRow::solveFor(Symbol lhs, Symbol rhs) {
    insert(lhs, -1.0);
    solveFor(rhs);
}

// Does nothing when the symbol is absent; otherwise the row's constant is scaled in too, through
// insert.
void SolverRow::substitute(Symbol symbol, const SolverRow& row) {
    auto it = find(symbol);
    if (it == m_cells.end() || it->symbol != symbol) return;
    double coefficient = it->coefficient;
    m_cells.erase(it);
    insert(row, coefficient);
}

// Only the numbers change, and the order is not re-sorted, so a mapping that reorders symbols
// would leave the cells unsorted for find.
void SolverRow::renumber(const std::vector<Symbol>& numbers) {
    for (auto& cell : m_cells)
        cell.symbol = numbers[cell.symbol];
}

} // namespace ui
