#include "platform/ui/layout/Solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

namespace {

using ui::Solver;
using Rel = Solver::Relation;
constexpr double kRequired = Solver::kRequired;

// expr = sum(terms) + constant
Solver::Expression expr(std::vector<Solver::Term> terms, double constant = 0) {
    return {std::move(terms), constant};
}

TEST(LayoutSolver, EqualitiesInequalitiesAndWeights) {
    Solver s;
    auto x = s.addVariable(), y = s.addVariable(), z = s.addVariable();
    ASSERT_TRUE(s.addConstraint(expr({{x, 1}}, -10), Rel::Equal, kRequired));              // x == 10
    ASSERT_TRUE(s.addConstraint(expr({{y, 1}, {x, -1}}, -5), Rel::Equal, kRequired));      // y == x + 5
    ASSERT_TRUE(s.addConstraint(expr({{z, 1}, {y, -1}}), Rel::GreaterOrEqual, kRequired)); // z >= y
    ASSERT_TRUE(s.addConstraint(expr({{z, 1}}), Rel::Equal, 1));                           // z == 0, weakly
    EXPECT_DOUBLE_EQ(s.value(x), 10);
    EXPECT_DOUBLE_EQ(s.value(y), 15);
    EXPECT_DOUBLE_EQ(s.value(z), 15);
    // The heavier of two wishes wins; taking it away lets the lighter one through.
    auto heavy = s.addConstraint(expr({{z, 1}}, -40), Rel::Equal, 100);
    ASSERT_TRUE(s.addConstraint(expr({{z, 1}}, -30), Rel::Equal, 10));
    EXPECT_DOUBLE_EQ(s.value(z), 40);
    s.removeConstraint(*heavy);
    EXPECT_DOUBLE_EQ(s.value(z), 30);
    EXPECT_EQ(s.constraintCount(), 5u);
}

TEST(LayoutSolver, ConstantsChangeInPlace) {
    Solver s;
    auto left = s.addVariable(), width = s.addVariable(), right = s.addVariable();
    // right == left + width, left == 10, width <= 200 (required), width == 300 (weak)
    ASSERT_TRUE(s.addConstraint(expr({{right, 1}, {left, -1}, {width, -1}}), Rel::Equal, kRequired));
    auto pin = s.addConstraint(expr({{left, 1}}, -10), Rel::Equal, kRequired);
    auto cap = s.addConstraint(expr({{width, 1}}, -200), Rel::LessOrEqual, kRequired);
    auto wish = s.addConstraint(expr({{width, 1}}, -300), Rel::Equal, 1);
    EXPECT_DOUBLE_EQ(s.value(right), 210);
    ASSERT_TRUE(s.setConstant(*pin, -50));
    EXPECT_DOUBLE_EQ(s.value(right), 250);
    ASSERT_TRUE(s.setConstant(*wish, -120)); // now the cap no longer binds
    EXPECT_DOUBLE_EQ(s.value(width), 120);
    ASSERT_TRUE(s.setConstant(*cap, -100)); // and now it does again
    EXPECT_DOUBLE_EQ(s.value(width), 100);
    ASSERT_TRUE(s.setConstant(*cap, -1000));
    EXPECT_DOUBLE_EQ(s.value(width), 120);
    EXPECT_DOUBLE_EQ(s.value(right), 170);
}

TEST(LayoutSolver, ConflictingRequiredConstraintsAreRefusedAndNamed) {
    Solver s;
    auto x = s.addVariable(), y = s.addVariable();
    auto a = s.addConstraint(expr({{x, 1}}, -10), Rel::Equal, kRequired);         // x == 10
    auto b = s.addConstraint(expr({{y, 1}, {x, -1}}, -5), Rel::Equal, kRequired); // y == x + 5
    ASSERT_TRUE(s.addConstraint(expr({{y, 1}}), Rel::Equal, 3));                  // y == 0, weak
    auto c = s.addConstraint(expr({{y, 1}}, -100), Rel::LessOrEqual, kRequired);  // y <= 100
    std::vector<Solver::Constraint> conflicts;

    // y == 30 contradicts a and b together.
    EXPECT_FALSE(s.addConstraint(expr({{y, 1}}, -30), Rel::Equal, kRequired, &conflicts));
    EXPECT_EQ(conflicts, (std::vector<Solver::Constraint>{*a, *b}));
    // y >= 20 too (through the artificial-variable road).
    EXPECT_FALSE(s.addConstraint(expr({{y, 1}}, -20), Rel::GreaterOrEqual, kRequired, &conflicts));
    EXPECT_EQ(conflicts, (std::vector<Solver::Constraint>{*a, *b}));
    // Moving the cap below 15 is refused and leaves the cap where it was.
    EXPECT_FALSE(s.setConstant(*c, -12, &conflicts));
    EXPECT_EQ(conflicts, (std::vector<Solver::Constraint>{*a, *b}));
    EXPECT_FALSE(s.setConstant(*a, -200, &conflicts)); // x == 200 pushes y past the cap
    EXPECT_DOUBLE_EQ(s.value(x), 10);
    EXPECT_DOUBLE_EQ(s.value(y), 15);
    EXPECT_EQ(s.constraintCount(), 4u);
    // Nothing was left behind: a satisfiable change still works.
    ASSERT_TRUE(s.setConstant(*c, -15));
    ASSERT_TRUE(s.setConstant(*a, 0));
    EXPECT_DOUBLE_EQ(s.value(y), 5);
    // An implied equality is accepted, and a contradictory duplicate is not.
    EXPECT_TRUE(s.addConstraint(expr({{y, 1}, {x, -1}}, -5), Rel::Equal, kRequired));
    EXPECT_FALSE(s.addConstraint(expr({{y, 1}, {x, -1}}, -6), Rel::Equal, kRequired));
}

// A random system kept beside the solver: after every step the required constraints hold, refused
// steps change nothing, and the weighted error equals that of a fresh solver given the same set.
struct Model {
    struct Row {
        Solver::Expression expression;
        Rel relation;
        double weight;
    };
    std::map<Solver::Constraint, Row> rows;

    static double residual(const Solver& s, const Row& row) {
        double v = row.expression.constant;
        for (auto t : row.expression.terms)
            v += t.coefficient * s.value(t.variable);
        switch (row.relation) {
        case Rel::Equal:
            return std::abs(v);
        case Rel::LessOrEqual:
            return std::max(0.0, v);
        case Rel::GreaterOrEqual:
            return std::max(0.0, -v);
        }
        return 0;
    }
    double error(const Solver& s) const {
        double sum = 0;
        for (const auto& [id, row] : rows) {
            if (row.weight < kRequired) sum += row.weight * residual(s, row);
        }
        return sum;
    }
    void expectRequiredHold(const Solver& s, int step) const {
        for (const auto& [id, row] : rows) {
            if (row.weight == kRequired) {
                ASSERT_LT(residual(s, row), 1e-6) << "step " << step;
            }
        }
    }
};

TEST(LayoutSolver, RandomSystemsStaySolvedAndOptimal) {
    std::mt19937 rng(20240611);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int round = 0; round < 40; ++round) {
        Solver s;
        std::vector<Solver::Variable> vars;
        for (int i = 0; i < 6; ++i)
            vars.push_back(s.addVariable());
        Model model;
        for (int step = 0; step < 60; ++step) {
            int op = pick(10);
            if (op < 6 || model.rows.empty()) {
                Model::Row row;
                int n = 1 + pick(3);
                for (int t = 0; t < n; ++t)
                    row.expression.terms.push_back({vars[size_t(pick(6))], double(pick(5) - 2)});
                row.expression.constant = double(pick(401) - 200);
                row.relation = Rel(pick(3));
                const double weights[] = {kRequired, kRequired, 1, 10, 1000};
                row.weight = weights[pick(5)];
                double before = model.error(s);
                auto id = s.addConstraint(row.expression, row.relation, row.weight);
                if (id) {
                    model.rows[*id] = row;
                } else {
                    EXPECT_EQ(row.weight, kRequired);
                    EXPECT_NEAR(model.error(s), before, 1e-6) << "a refused add moved the solution";
                }
            } else if (op < 8) {
                auto it = std::next(model.rows.begin(), pick(int(model.rows.size())));
                s.removeConstraint(it->first);
                model.rows.erase(it);
            } else {
                auto it = std::next(model.rows.begin(), pick(int(model.rows.size())));
                double constant = double(pick(401) - 200);
                if (s.setConstant(it->first, constant)) it->second.expression.constant = constant;
            }
            model.expectRequiredHold(s, step);
            if (HasFatalFailure()) return;

            Solver fresh;
            std::vector<Solver::Variable> freshVars;
            for (int i = 0; i < 6; ++i)
                freshVars.push_back(fresh.addVariable());
            for (const auto& [id, row] : model.rows)
                ASSERT_TRUE(fresh.addConstraint(row.expression, row.relation, row.weight));
            ASSERT_NEAR(model.error(s), model.error(fresh), 1e-5) << "round " << round << " step " << step;
        }
    }
}

// Views come and go in a window, as screens are built and dropped: each brings four variables and
// constraints of every kind, among them two wishes of equal weight that pull its left edge two ways,
// so that the lowest-symbol rule decides where it lands. Two solvers take the same steps; one
// compacts after every step, the other only when it decides to. They must agree exactly, value for
// value, and the second must hold slots in proportion to what is alive, not to what was ever made.
TEST(LayoutSolver, ChurnKeepsSlotsBoundedAndCompactingChangesNoValue) {
    struct Added {
        Solver::Expression expression;
        Rel relation;
        double weight;
        Solver::Constraint id;
    };
    struct View {
        Solver::Variable x, y, w, h;
        std::vector<Added> constraints;
        bool uses(Solver::Variable v) const { return v == x || v == y || v == w || v == h; }
    };
    std::mt19937 rng(515);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    Solver eager, lazy;
    auto addVariable = [&] {
        auto v = eager.addVariable();
        EXPECT_EQ(lazy.addVariable(), v);
        return v;
    };
    auto add = [&](View& view, Solver::Expression e, Rel relation, double weight) {
        auto a = eager.addConstraint(e, relation, weight);
        ASSERT_EQ(lazy.addConstraint(e, relation, weight), a);
        if (a) view.constraints.push_back({std::move(e), relation, weight, *a});
    };
    View root{addVariable(), addVariable(), addVariable(), addVariable(), {}};
    add(root, expr({{root.x, 1}}), Rel::Equal, kRequired);
    add(root, expr({{root.y, 1}}), Rel::Equal, kRequired);
    add(root, expr({{root.w, 1}}, -400), Rel::Equal, kRequired);
    add(root, expr({{root.h, 1}}, -800), Rel::Equal, kRequired);
    const size_t rootSlots = eager.symbolSlots();

    std::vector<View> views;
    // A view whose variables no other view's constraints name goes: its constraints, then its
    // variables, as the layout engine drops a view.
    auto removeLeaf = [&](size_t i) {
        for (const View& other : views) {
            for (const Added& c : other.constraints) {
                for (auto t : c.expression.terms) {
                    if (&other != &views[i] && views[i].uses(t.variable)) return;
                }
            }
        }
        for (const Added& c : views[i].constraints) {
            eager.removeConstraint(c.id);
            lazy.removeConstraint(c.id);
        }
        for (auto variable : {views[i].x, views[i].y, views[i].w, views[i].h}) {
            eager.removeVariable(variable);
            lazy.removeVariable(variable);
        }
        views.erase(views.begin() + long(i));
    };
    size_t made = 0; // symbols made: the eager solver's new slots before each compaction
    size_t compacted = eager.symbolSlots();
    for (int step = 0; step < 2500; ++step) {
        int op = pick(10);
        if ((op < 5 && views.size() < 60) || views.size() < 3) {
            const View& parent =
                views.empty() || pick(3) == 0 ? root : views[size_t(pick(int(views.size())))];
            View v{addVariable(), addVariable(), addVariable(), addVariable(), {}};
            // Inside the parent, a wish for a width, and two equal wishes for the left edge.
            add(v, expr({{v.x, 1}, {parent.x, -1}}), Rel::GreaterOrEqual, kRequired);
            add(v, expr({{v.x, 1}, {v.w, 1}, {parent.x, -1}, {parent.w, -1}}), Rel::LessOrEqual, kRequired);
            add(v, expr({{v.w, 1}}, -double(20 + pick(200))), Rel::Equal, pick(2) ? 1 : 1000);
            add(v, expr({{v.x, 1}, {parent.x, -1}}, -double(pick(300))), Rel::Equal, 10);
            add(v, expr({{v.x, 1}, {parent.x, -1}}, -double(pick(300))), Rel::Equal, 10);
            // A height that follows the width, and a top below the parent's.
            add(v, expr({{v.h, 1}, {v.w, -0.5}}, -double(pick(40))), Rel::Equal, pick(2) ? kRequired : 100);
            add(v, expr({{v.y, 1}, {parent.y, -1}}, -double(pick(100))), Rel::GreaterOrEqual, 1);
            add(v, expr({{v.y, 1}, {v.h, 1}, {parent.y, -1}, {parent.h, -1}}), Rel::LessOrEqual, kRequired);
            views.push_back(std::move(v));
        } else if (op < 9) {
            removeLeaf(size_t(pick(int(views.size()))));
        } else {
            View& v = views[size_t(pick(int(views.size())))];
            Added& c = v.constraints[size_t(pick(int(v.constraints.size())))];
            double constant = -double(pick(300));
            bool accepted = eager.setConstant(c.id, constant);
            ASSERT_EQ(lazy.setConstant(c.id, constant), accepted);
            if (accepted) c.expression.constant = constant;
        }
        if (HasFatalFailure()) return;
        made += eager.symbolSlots() - compacted;
        eager.compact();
        compacted = eager.symbolSlots();
        for (const View& v : views) {
            for (auto variable : {v.x, v.y, v.w, v.h})
                ASSERT_EQ(eager.value(variable), lazy.value(variable)) << "step " << step;
        }

        if (step % 100 != 99) continue;
        // What is alive is solved as well as a fresh solver given it solves it.
        Solver fresh;
        std::map<Solver::Variable, Solver::Variable> freshOf;
        std::vector<const View*> all{&root};
        for (const View& v : views)
            all.push_back(&v);
        for (const View* v : all) {
            for (auto variable : {v->x, v->y, v->w, v->h})
                freshOf[variable] = fresh.addVariable();
        }
        Model inLazy, inFresh;
        for (const View* v : all) {
            for (const Added& c : v->constraints) {
                Model::Row row{c.expression, c.relation, c.weight};
                inLazy.rows[c.id] = row;
                for (auto& t : row.expression.terms)
                    t.variable = freshOf[t.variable];
                ASSERT_TRUE(fresh.addConstraint(row.expression, row.relation, row.weight));
                inFresh.rows[c.id] = row;
            }
        }
        inLazy.expectRequiredHold(lazy, step);
        ASSERT_NEAR(inLazy.error(lazy), inFresh.error(fresh), 1e-6) << "step " << step;
    }
    // Thousands of symbols were made; the slots held follow the live ones.
    EXPECT_GT(made, 10 * eager.symbolSlots());
    EXPECT_LE(lazy.symbolSlots(), std::max<size_t>(4096, 2 * eager.symbolSlots()));
    // Once every view has gone, only the window's own symbols are left.
    while (!views.empty())
        removeLeaf(views.size() - 1);
    lazy.compact();
    EXPECT_EQ(lazy.symbolSlots(), rootSlots);
    EXPECT_EQ(lazy.value(root.w), 400);
}

} // namespace
