// The pattern bound's restricted master LP, by COIN-OR CLP: the one file
// of the system that sees the library.
#include "bound/pattern_lp.hpp"

#include <algorithm>

#include "ClpSimplex.hpp"

namespace {

// The least time a solve is given, of the clock as the generation's
// budget is: a budget spent, or nearly, still lets the first master of a
// small instance be solved, so that a short budget still certifies.
constexpr double least_solve_seconds = 1e-3;
// The tolerance of a reduced cost, a tenth of CLP's default: a column
// whose weight passes its cost by ten times this enters the basis.
constexpr double dual_tolerance = 1e-8;

} // namespace

void clp_free::operator()(ClpSimplex* model) const {
    delete model;
}

master_lp master_start(const std::vector<std::int64_t>& counts,
                       const std::vector<std::int64_t>& bins_of_type) {
    master_lp lp;
    lp.m = counts.size();
    lp.types = bins_of_type.size();
    lp.clp.reset(new ClpSimplex);
    ClpSimplex& clp = *lp.clp;
    // Not a word from the library: its messages go to standard output,
    // which holds the decoder's document, and at level 0 its errors still
    // print.
    clp.setLogLevel(-1);
    clp.setDualTolerance(dual_tolerance);
    clp.resize(0, 0);
    const std::size_t rows = lp.m + lp.types;
    std::vector<double> lower(rows), upper(rows);
    for (std::size_t s = 0; s < lp.m; ++s) {
        lower[s] = static_cast<double>(counts[s]);
        upper[s] = COIN_DBL_MAX;
    }
    for (std::size_t t = 0; t < lp.types; ++t) {
        lower[lp.m + t] = -COIN_DBL_MAX;
        upper[lp.m + t] = static_cast<double>(bins_of_type[t]);
    }
    std::vector<CoinBigIndex> starts(rows + 1, 0);
    clp.addRows(static_cast<int>(rows), lower.data(), upper.data(), starts.data(), nullptr,
                nullptr);
    clp.setOptimizationDirection(1);
    return lp;
}

void master_add_exchanges(master_lp& lp,
                          const std::vector<std::pair<std::size_t, std::size_t>>& pairs) {
    if (pairs.empty()) return;
    std::vector<double> lower(pairs.size(), 0), upper(pairs.size(), COIN_DBL_MAX),
        cost(pairs.size(), 0), elements;
    std::vector<CoinBigIndex> starts{0};
    std::vector<int> rows;
    for (const auto& p : pairs) {
        rows.push_back(static_cast<int>(p.first));
        elements.push_back(-1);
        rows.push_back(static_cast<int>(p.second));
        elements.push_back(1);
        starts.push_back(static_cast<CoinBigIndex>(rows.size()));
    }
    lp.clp->addColumns(static_cast<int>(pairs.size()), lower.data(), upper.data(), cost.data(),
                       starts.data(), rows.data(), elements.data());
    lp.exchanges += pairs.size();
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
        if (lp.types > 0) {
            rows.push_back(static_cast<int>(lp.m + p.type));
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
    clp.setMaximumWallSeconds(std::max(seconds, least_solve_seconds));
    clp.primal();
    return clp.isProvenOptimal();
}

double master_value(const master_lp& lp) {
    return lp.clp->objectiveValue();
}

std::vector<double> master_duals(const master_lp& lp) {
    const double* dual = lp.clp->dualRowSolution();
    std::vector<double> y(lp.m + lp.types);
    for (std::size_t s = 0; s < lp.m; ++s) y[s] = std::max(0.0, dual[s]);
    // A limit's row is at most: its dual, in a minimum, is at most 0.
    for (std::size_t t = 0; t < lp.types; ++t) y[lp.m + t] = std::max(0.0, -dual[lp.m + t]);
    return y;
}

bool master_took_last(const master_lp& lp, std::size_t count) {
    const ClpSimplex& clp = *lp.clp;
    const int columns = clp.numberColumns();
    for (int j = std::max(0, columns - static_cast<int>(count)); j < columns; ++j)
        if (clp.getColumnStatus(j) == ClpSimplex::basic) return true;
    return false;
}

std::size_t master_columns(const master_lp& lp) {
    return static_cast<std::size_t>(lp.clp->numberColumns());
}

void master_drop_loose(master_lp& lp, double above) {
    ClpSimplex& clp = *lp.clp;
    const double* reduced = clp.dualColumnSolution();
    std::vector<int> drop;
    for (int j = static_cast<int>(lp.exchanges); j < clp.numberColumns(); ++j)
        if (clp.getColumnStatus(j) != ClpSimplex::basic && reduced[j] > above) drop.push_back(j);
    if (!drop.empty()) clp.deleteColumns(static_cast<int>(drop.size()), drop.data());
}
