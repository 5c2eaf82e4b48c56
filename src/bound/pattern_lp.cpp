#include "bound/pattern_lp.hpp"

#include <algorithm>

#include "ClpSimplex.hpp"

void clp_free::operator()(ClpSimplex* model) const {
    delete model;
}

master_lp master_start(const std::vector<std::int64_t>& counts,
                       const std::vector<std::int64_t>& limits) {
    master_lp lp;
    lp.m = counts.size();
    lp.kinds = limits.size();
    lp.clp.reset(new ClpSimplex);
    ClpSimplex& clp = *lp.clp;
    // Not a word from the library: its messages go to standard output,
    // which holds the decoder's document, and at level 0 its errors still
    // print.
    clp.setLogLevel(-1);
    clp.resize(0, 0);
    const std::size_t rows = lp.m + lp.kinds;
    std::vector<double> lower(rows), upper(rows);
    for (std::size_t s = 0; s < lp.m; ++s) {
        lower[s] = static_cast<double>(counts[s]);
        upper[s] = COIN_DBL_MAX;
    }
    for (std::size_t k = 0; k < lp.kinds; ++k) {
        lower[lp.m + k] = -COIN_DBL_MAX;
        upper[lp.m + k] = static_cast<double>(limits[k]);
    }
    std::vector<CoinBigIndex> starts(rows + 1, 0);
    clp.addRows(static_cast<int>(rows), lower.data(), upper.data(), starts.data(), nullptr,
                nullptr);
    clp.setOptimizationDirection(1);
    return lp;
}

void master_add(master_lp& lp, const std::vector<pattern>& patterns) {
    std::vector<double> lower, upper, cost, elements;
    std::vector<CoinBigIndex> starts{0};
    std::vector<int> rows;
    for (const pattern& p : patterns) {
        for (std::size_t s = 0; s < lp.m; ++s) {
            if (p.a[s] == 0) continue;
            rows.push_back(static_cast<int>(s));
            elements.push_back(static_cast<double>(p.a[s]));
        }
        if (lp.kinds > 0) {
            rows.push_back(static_cast<int>(lp.m + p.kind));
            elements.push_back(1);
        }
        starts.push_back(static_cast<CoinBigIndex>(rows.size()));
        lower.push_back(0);
        upper.push_back(COIN_DBL_MAX);
        cost.push_back(1);
    }
    if (patterns.empty()) return;
    lp.clp->addColumns(static_cast<int>(patterns.size()), lower.data(), upper.data(), cost.data(),
                       starts.data(), rows.data(), elements.data());
}

bool master_solve(master_lp& lp, double seconds) {
    ClpSimplex& clp = *lp.clp;
    clp.setMaximumWallSeconds(std::max(seconds, 1e-3)); // the budget is of the clock, as ours
    clp.primal();
    return clp.isProvenOptimal();
}

double master_value(const master_lp& lp) {
    return lp.clp->objectiveValue();
}

std::vector<double> master_duals(const master_lp& lp) {
    const double* dual = lp.clp->dualRowSolution();
    std::vector<double> y(lp.m + lp.kinds);
    for (std::size_t s = 0; s < lp.m; ++s) y[s] = std::max(0.0, dual[s]);
    // A limit's row is at most: its dual, in a minimum, is at most 0.
    for (std::size_t k = 0; k < lp.kinds; ++k) y[lp.m + k] = std::max(0.0, -dual[lp.m + k]);
    return y;
}

std::size_t master_columns(const master_lp& lp) {
    return static_cast<std::size_t>(lp.clp->numberColumns());
}

void master_drop_loose(master_lp& lp, double above) {
    ClpSimplex& clp = *lp.clp;
    const double* reduced = clp.dualColumnSolution();
    std::vector<int> drop;
    for (int j = 0; j < clp.numberColumns(); ++j)
        if (clp.getColumnStatus(j) != ClpSimplex::basic && reduced[j] > above) drop.push_back(j);
    if (!drop.empty()) clp.deleteColumns(static_cast<int>(drop.size()), drop.data());
}
