#include "platform/ui/layout/Solver.h"

#include <algorithm>
#include <cmath>

// The tableau holds one row per basic symbol, "basic = constant + sum(coefficient * parametric)",
// and the objective row. Symbols are the outside variables (unrestricted), slack and error
// variables (never negative) and dummies (always zero: the markers of required equalities). Every
// constraint has a marker symbol that appears in its own equation only, so a constraint can be taken
// out by eliminating its marker, and its constant changed by shifting its marker.

namespace ui {

namespace {
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Each pivot strictly improves the objective or, in a tie, follows the lowest-symbol rule, so the
// loops end; the bound only guards against rounding noise turning a tie into a cycle.
constexpr size_t kMaxPivotsPerRow = 64;
} // namespace

Solver::Solver() {
    newSymbol(SymbolType::Invalid); // symbol 0 means "none"
    m_variables.push_back(0);       // and so does variable 0
}

Solver::~Solver() = default;

Solver::Symbol Solver::newSymbol(SymbolType type) {
    auto symbol = Symbol(m_symbolTypes.size());
    m_symbolTypes.push_back(type);
    m_rowIndex.push_back(kNone);
    m_owner.push_back(kNone);
    m_inTableau.push_back(false);
    return symbol;
}

bool Solver::isRestricted(Symbol symbol) const {
    auto type = typeOf(symbol);
    return type == SymbolType::Slack || type == SymbolType::Error;
}

SolverRow* Solver::rowFor(Symbol symbol) {
    auto index = m_rowIndex[symbol];
    return index == kNone ? nullptr : &m_rows[index].row;
}

const SolverRow* Solver::rowFor(Symbol symbol) const {
    auto index = m_rowIndex[symbol];
    return index == kNone ? nullptr : &m_rows[index].row;
}

void Solver::insertRow(Symbol basic, SolverRow row) {
    m_inTableau[basic] = true;
    for (const auto& cell : row.cells())
        m_inTableau[cell.symbol] = true;
    m_rowIndex[basic] = std::uint32_t(m_rows.size());
    m_rows.push_back({basic, std::move(row)});
}

SolverRow Solver::takeRow(Symbol basic) {
    auto index = m_rowIndex[basic];
    SolverRow row = std::move(m_rows[index].row);
    if (index + 1 != m_rows.size()) {
        m_rows[index] = std::move(m_rows.back());
        m_rowIndex[m_rows[index].basic] = index;
    }
    m_rows.pop_back();
    m_rowIndex[basic] = kNone;
    return row;
}

// Variables.

Solver::Variable Solver::addVariable() {
    Symbol symbol = newSymbol(SymbolType::External);
    if (!m_freeVariables.empty()) {
        Variable variable = m_freeVariables.back();
        m_freeVariables.pop_back();
        m_variables[variable] = symbol;
        return variable;
    }
    m_variables.push_back(symbol);
    return Variable(m_variables.size() - 1);
}

Solver::Symbol Solver::symbolOf(Variable variable) const {
    return variable < m_variables.size() ? m_variables[variable] : 0;
}

void Solver::removeVariable(Variable variable) {
    Symbol symbol = symbolOf(variable);
    if (symbol == 0) return;
    // No constraint uses it, so what is left of it in the tableau is rounding noise.
    if (rowFor(symbol)) takeRow(symbol);
    for (auto& entry : m_rows)
        entry.row.remove(symbol);
    m_objective.remove(symbol);
    m_symbolTypes[symbol] = SymbolType::Invalid;
    m_variables[variable] = 0;
    m_freeVariables.push_back(variable);
    compactIfMostlyUnused();
}

double Solver::value(Variable variable) const {
    Symbol symbol = symbolOf(variable);
    if (symbol == 0) return 0;
    const SolverRow* row = rowFor(symbol);
    return row ? row->constant() : 0.0;
}

// Constraints.

std::optional<Solver::Constraint> Solver::addConstraint(const Expression& expression, Relation relation,
                                                        double weight, std::vector<Constraint>* conflicts) {
    Tag tag;
    tag.weight = std::isnan(weight) || weight <= 0 ? 1e-3 : weight;
    tag.constant = expression.constant;
    SolverRow row = createRow(expression, relation, tag);

    Symbol subject = chooseSubject(row, tag);
    if (subject == 0 && allDummies(row)) {
        if (!SolverRow::nearZero(row.constant())) {
            // The required equalities alone already fix this expression to another value.
            std::vector<Symbol> blocking;
            for (const auto& cell : row.cells())
                blocking.push_back(cell.symbol);
            reportConflicts(blocking, kNone, conflicts);
            return std::nullopt;
        }
        subject = tag.marker; // implied by the others: keep it, it changes nothing
    }
    if (subject == 0) {
        std::vector<Symbol> blocking;
        if (!addWithArtificialVariable(row, tag, blocking)) {
            reportConflicts(blocking, kNone, conflicts);
            return std::nullopt;
        }
    } else {
        row.solveFor(subject);
        // A new error variable is in the objective already; a new outside variable is nowhere.
        if (typeOf(subject) != SymbolType::External || m_inTableau[subject]) substitute(subject, row);
        insertRow(subject, std::move(row));
    }

    Constraint id;
    if (!m_freeTags.empty()) {
        id = m_freeTags.back();
        m_freeTags.pop_back();
    } else {
        id = Constraint(m_tags.size());
        m_tags.emplace_back();
    }
    tag.used = true;
    m_tags[id] = tag;
    m_owner[tag.marker] = id;
    if (tag.other) m_owner[tag.other] = id;
    ++m_constraintCount;

    if (!m_infeasible.empty()) {
        std::vector<Symbol> blocking;
        if (!dualOptimize(blocking)) {
            // Taken out again without compacting: `blocking` holds symbols by their numbers.
            takeOut(id);
            reportConflicts(blocking, id, conflicts);
            return std::nullopt;
        }
    }
    optimize(m_objective);
    return id;
}

void Solver::removeConstraint(Constraint id) {
    takeOut(id);
    compactIfMostlyUnused();
}

void Solver::takeOut(Constraint id) {
    if (id >= m_tags.size() || !m_tags[id].used) return;
    Tag tag = m_tags[id];
    if (tag.weight < kRequired) {
        for (Symbol error : {tag.marker, tag.other}) {
            if (error == 0 || typeOf(error) != SymbolType::Error) continue;
            if (const SolverRow* row = rowFor(error)) {
                m_objective.insert(*row, -tag.weight);
            } else {
                m_objective.insert(error, -tag.weight);
            }
        }
    }
    eliminateMarker(tag.marker);
    m_owner[tag.marker] = kNone;
    if (tag.other) m_owner[tag.other] = kNone;
    m_tags[id] = Tag{};
    m_freeTags.push_back(id);
    --m_constraintCount;
    std::vector<Symbol> ignored;
    dualOptimize(ignored);
    optimize(m_objective);
}

bool Solver::setConstant(Constraint id, double constant, std::vector<Constraint>* conflicts) {
    if (id >= m_tags.size() || !m_tags[id].used || !std::isfinite(constant)) return false;
    Tag& tag = m_tags[id];
    double change = constant - tag.constant;
    if (change == 0) return true;
    // "... + c + k * marker = 0" with c moved by `change` is the old equation with the marker moved
    // by change / k.
    double delta = change / tag.markerCoefficient;
    std::vector<Symbol> blocking;
    if (shiftMarker(tag.marker, delta, blocking) && dualOptimize(blocking)) {
        tag.constant = constant;
        optimize(m_objective);
        return true;
    }
    // Refused: the old constant again. The old system was solvable, so this cannot fail.
    m_infeasible.clear();
    std::vector<Symbol> ignored;
    shiftMarker(tag.marker, -delta, ignored);
    dualOptimize(ignored);
    optimize(m_objective);
    reportConflicts(blocking, id, conflicts);
    return false;
}

// Building rows.

SolverRow Solver::createRow(const Expression& expression, Relation relation, Tag& tag) {
    SolverRow row(expression.constant);
    for (const auto& term : expression.terms) {
        Symbol symbol = symbolOf(term.variable);
        if (SolverRow::nearZero(term.coefficient) || symbol == 0) continue;
        if (const SolverRow* basic = rowFor(symbol)) {
            row.insert(*basic, term.coefficient);
        } else {
            row.insert(symbol, term.coefficient);
        }
    }
    bool required = !(tag.weight < kRequired);
    if (relation != Relation::Equal) {
        double k = relation == Relation::LessOrEqual ? 1.0 : -1.0;
        tag.marker = newSymbol(SymbolType::Slack);
        tag.markerCoefficient = k;
        row.insert(tag.marker, k);
        if (!required) {
            tag.other = newSymbol(SymbolType::Error);
            row.insert(tag.other, -k);
            m_objective.insert(tag.other, tag.weight);
        }
    } else if (!required) {
        tag.marker = newSymbol(SymbolType::Error);
        tag.other = newSymbol(SymbolType::Error);
        tag.markerCoefficient = -1.0;
        row.insert(tag.marker, -1.0);
        row.insert(tag.other, 1.0);
        m_objective.insert(tag.marker, tag.weight);
        m_objective.insert(tag.other, tag.weight);
    } else {
        tag.marker = newSymbol(SymbolType::Dummy);
        tag.markerCoefficient = 1.0;
        row.insert(tag.marker, 1.0);
    }
    if (row.constant() < 0) row.reverseSign();
    return row;
}

Solver::Symbol Solver::chooseSubject(const SolverRow& row, const Tag& tag) const {
    // An outside variable, one new to the tableau when there is one.
    Symbol external = 0;
    for (const auto& cell : row.cells()) {
        if (typeOf(cell.symbol) != SymbolType::External) continue;
        if (!m_inTableau[cell.symbol]) return cell.symbol;
        if (!external) external = cell.symbol;
    }
    if (external) return external;
    for (Symbol symbol : {tag.marker, tag.other}) {
        if (symbol != 0 && isRestricted(symbol) && row.coefficientFor(symbol) < 0) return symbol;
    }
    return 0;
}

bool Solver::allDummies(const SolverRow& row) const {
    return std::all_of(row.cells().begin(), row.cells().end(),
                       [&](const SolverRow::Cell& cell) { return typeOf(cell.symbol) == SymbolType::Dummy; });
}

bool Solver::addWithArtificialVariable(const SolverRow& row, const Tag& tag, std::vector<Symbol>& blocking) {
    // Find a feasible point for the new row by minimising an artificial variable equal to it.
    Symbol art = newSymbol(SymbolType::Slack);
    insertRow(art, row);
    m_artificial = std::make_unique<SolverRow>(row);
    optimize(*m_artificial);
    bool success = SolverRow::nearZero(m_artificial->constant());

    if (!success) {
        // What keeps the artificial variable above zero are the constraints in the way.
        for (const auto& cell : m_artificial->cells())
            blocking.push_back(cell.symbol);
        m_artificial.reset();
        // Take the equation "art = row" out again; the new constraint's symbols go with it, as
        // they appear nowhere else. The objective is summed afresh from the error variables.
        eliminateMarker(art);
        for (auto& entry : m_rows) {
            entry.row.remove(art);
            entry.row.remove(tag.marker);
        }
        m_infeasible.clear();
        rebuildObjective();
        optimize(m_objective);
        return false;
    }
    m_artificial.reset();

    if (rowFor(art)) {
        SolverRow artRow = takeRow(art);
        auto pivotable = std::find_if(artRow.cells().begin(), artRow.cells().end(),
                                      [&](const SolverRow::Cell& cell) { return isRestricted(cell.symbol); });
        // A row of dummies only says the constraint follows from required equalities: drop it.
        if (pivotable != artRow.cells().end()) {
            Symbol entering = pivotable->symbol;
            artRow.solveFor(art, entering);
            substitute(entering, artRow);
            insertRow(entering, std::move(artRow));
        }
    }
    for (auto& entry : m_rows)
        entry.row.remove(art);
    m_objective.remove(art);
    return true;
}

void Solver::addToObjective(Symbol error, double weight) {
    if (const SolverRow* row = rowFor(error)) {
        m_objective.insert(*row, weight);
    } else {
        m_objective.insert(error, weight);
    }
}

void Solver::rebuildObjective() {
    m_objective = SolverRow();
    for (const auto& tag : m_tags) {
        if (!tag.used || !(tag.weight < kRequired)) continue;
        for (Symbol error : {tag.marker, tag.other}) {
            if (error != 0 && typeOf(error) == SymbolType::Error) addToObjective(error, tag.weight);
        }
    }
}

// Pivoting.

void Solver::substitute(Symbol symbol, const SolverRow& row) {
    for (auto& entry : m_rows) {
        entry.row.substitute(symbol, row);
        if (isRestricted(entry.basic) && entry.row.constant() < 0) m_infeasible.push_back(entry.basic);
    }
    m_objective.substitute(symbol, row);
    if (m_artificial) m_artificial->substitute(symbol, row);
}

void Solver::pivot(size_t leavingIndex, Symbol entering) {
    Symbol leaving = m_rows[leavingIndex].basic;
    SolverRow row = takeRow(leaving);
    row.solveFor(leaving, entering);
    substitute(entering, row);
    insertRow(entering, std::move(row));
}

Solver::Symbol Solver::enteringSymbol(const SolverRow& objective) const {
    // Cells are sorted, so this is the lowest such symbol (Bland's rule: no cycling).
    for (const auto& cell : objective.cells()) {
        if (cell.coefficient < 0 && typeOf(cell.symbol) != SymbolType::Dummy) return cell.symbol;
    }
    return 0;
}

size_t Solver::leavingRow(Symbol entering) const {
    size_t best = kNone;
    double bestRatio = kInfinity;
    Symbol bestBasic = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const auto& entry = m_rows[i];
        auto type = typeOf(entry.basic);
        if (type == SymbolType::External) continue;
        double c = entry.row.coefficientFor(entering);
        double ratio;
        if (type == SymbolType::Dummy) {
            if (c == 0) continue;
            ratio = 0; // a dummy stays at zero: it leaves at once
        } else if (c < 0) {
            ratio = -entry.row.constant() / c;
        } else {
            continue;
        }
        if (ratio < bestRatio || (ratio == bestRatio && entry.basic < bestBasic)) {
            best = i;
            bestRatio = ratio;
            bestBasic = entry.basic;
        }
    }
    return best;
}

bool Solver::optimize(SolverRow& objective) {
    size_t limit = kMaxPivotsPerRow * (m_rows.size() + 16);
    for (size_t i = 0; i < limit; ++i) {
        Symbol entering = enteringSymbol(objective);
        if (entering == 0) return true;
        size_t leaving = leavingRow(entering);
        if (leaving == kNone) return false; // unbounded: cannot happen for a sum of weighted errors
        pivot(leaving, entering);
    }
    return false;
}

Solver::Symbol Solver::dualEnteringSymbol(const SolverRow& row) const {
    Symbol best = 0;
    double bestRatio = kInfinity;
    for (const auto& cell : row.cells()) {
        if (cell.coefficient <= 0 || typeOf(cell.symbol) == SymbolType::Dummy) continue;
        double ratio = m_objective.coefficientFor(cell.symbol) / cell.coefficient;
        if (ratio < bestRatio) {
            bestRatio = ratio;
            best = cell.symbol;
        }
    }
    return best;
}

bool Solver::dualOptimize(std::vector<Symbol>& blocking) {
    size_t limit = kMaxPivotsPerRow * (m_rows.size() + 16);
    for (size_t i = 0; !m_infeasible.empty() && i < limit; ++i) {
        Symbol leaving = m_infeasible.back();
        m_infeasible.pop_back();
        const SolverRow* row = rowFor(leaving);
        if (!row || SolverRow::nearZero(row->constant()) || row->constant() >= 0) continue;
        Symbol entering = dualEnteringSymbol(*row);
        if (entering == 0) {
            // Nothing can raise this row to zero: the constraints it is made of are in the way.
            blocking.push_back(leaving);
            for (const auto& cell : row->cells())
                blocking.push_back(cell.symbol);
            m_infeasible.clear();
            return false;
        }
        pivot(m_rowIndex[leaving], entering);
    }
    return m_infeasible.empty();
}

size_t Solver::markerLeavingRow(Symbol marker) const {
    double r1 = kInfinity, r2 = kInfinity;
    size_t first = kNone, second = kNone, third = kNone;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const auto& entry = m_rows[i];
        double c = entry.row.coefficientFor(marker);
        if (c == 0) continue;
        if (typeOf(entry.basic) == SymbolType::External) {
            third = i;
        } else if (c < 0) {
            double r = -entry.row.constant() / c;
            if (r < r1) {
                r1 = r;
                first = i;
            }
        } else {
            double r = entry.row.constant() / c;
            if (r < r2) {
                r2 = r;
                second = i;
            }
        }
    }
    return first != kNone ? first : second != kNone ? second : third;
}

void Solver::eliminateMarker(Symbol marker) {
    if (rowFor(marker)) {
        takeRow(marker);
        return;
    }
    size_t index = markerLeavingRow(marker);
    if (index == kNone) return; // it appears nowhere: implied by the others
    Symbol leaving = m_rows[index].basic;
    SolverRow row = takeRow(leaving);
    row.solveFor(leaving, marker);
    substitute(marker, row);
}

bool Solver::shiftMarker(Symbol marker, double delta, std::vector<Symbol>& blocking) {
    bool consistent = true;
    auto check = [&](Symbol basic, const SolverRow& row) {
        if (typeOf(basic) == SymbolType::Dummy) {
            // A dummy is zero: a constant here means two required equalities now disagree.
            if (!SolverRow::nearZero(row.constant())) {
                consistent = false;
                blocking.push_back(basic);
                for (const auto& cell : row.cells())
                    blocking.push_back(cell.symbol);
            }
        } else if (isRestricted(basic) && row.constant() < 0) {
            m_infeasible.push_back(basic);
        }
    };
    if (SolverRow* row = rowFor(marker)) {
        row->add(-delta);
        check(marker, *row);
        return consistent;
    }
    for (auto& entry : m_rows) {
        double c = entry.row.coefficientFor(marker);
        if (c == 0) continue;
        entry.row.add(c * delta);
        check(entry.basic, entry.row);
    }
    return consistent;
}

void Solver::reportConflicts(const std::vector<Symbol>& symbols, Constraint self,
                             std::vector<Constraint>* conflicts) const {
    if (!conflicts) return;
    conflicts->clear();
    for (Symbol symbol : symbols) {
        if (symbol >= m_owner.size()) continue;
        Constraint owner = m_owner[symbol];
        if (owner == kNone || owner == self) continue;
        if (!(m_tags[owner].weight < kRequired) &&
            std::find(conflicts->begin(), conflicts->end(), owner) == conflicts->end())
            conflicts->push_back(owner);
    }
    std::sort(conflicts->begin(), conflicts->end());
}

// Compaction.

void Solver::compactIfMostlyUnused() {
    if (m_symbolTypes.size() >= m_compactAt) compact();
}

void Solver::compact() {
    // The symbols in use: the variables', the markers and error symbols of the constraints, and
    // every symbol of the tableau (an error symbol of a removed constraint can stay in its rows).
    const size_t count = m_symbolTypes.size();
    std::vector<Symbol> numbers(count, 0);
    auto use = [&](Symbol symbol) { numbers[symbol] = 1; };
    for (Symbol symbol : m_variables)
        use(symbol);
    for (const Tag& tag : m_tags) {
        if (!tag.used) continue;
        use(tag.marker);
        use(tag.other);
    }
    for (const auto& entry : m_rows) {
        use(entry.basic);
        for (const auto& cell : entry.row.cells())
            use(cell.symbol);
    }
    for (const auto& cell : m_objective.cells())
        use(cell.symbol);
    for (Symbol symbol : m_infeasible)
        use(symbol);

    // New numbers in the old order, so that the rows' cells stay sorted and every lowest-symbol
    // choice falls as before.
    Symbol next = 1;
    for (size_t symbol = 1; symbol < count; ++symbol) {
        if (!numbers[symbol]) continue;
        numbers[symbol] = next;
        m_symbolTypes[next] = m_symbolTypes[symbol];
        m_rowIndex[next] = m_rowIndex[symbol];
        m_owner[next] = m_owner[symbol];
        m_inTableau[next] = m_inTableau[symbol];
        ++next;
    }
    numbers[0] = 0;
    m_symbolTypes.resize(next);
    m_rowIndex.resize(next);
    m_owner.resize(next);
    m_inTableau.resize(next);

    for (auto& entry : m_rows) {
        entry.basic = numbers[entry.basic];
        entry.row.renumber(numbers);
    }
    m_objective.renumber(numbers);
    for (Symbol& symbol : m_infeasible)
        symbol = numbers[symbol];
    for (Tag& tag : m_tags) {
        tag.marker = numbers[tag.marker];
        tag.other = numbers[tag.other];
    }
    for (Symbol& symbol : m_variables)
        symbol = numbers[symbol];
    m_compactAt = std::max(kMinCompactSlots, 2 * size_t(next));
}

} // namespace ui
