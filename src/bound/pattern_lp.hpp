// The restricted master of the pattern bound: the set-cover LP over the
// patterns found so far, min sum x_p subject to, for each shape, the
// patterns holding at least its count and, for each bin type where the
// bins are counted, at most its bins of that type; x >= 0. Solved by
// COIN-OR CLP's primal simplex, warm from the last basis as patterns come.
// Its duals are the weights that the pricing prices; the proof rests on
// the integer certificate made from them, not on the LP.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class ClpSimplex;

// A packing pattern: how many items of each shape, in a bin of one type.
struct pattern {
    std::vector<std::int64_t> a; // per shape
    std::size_t type;
};

struct clp_free {
    void operator()(ClpSimplex* model) const;
};

struct master_lp {
    std::size_t m = 0;         // shapes: rows 0..m-1
    std::size_t exchanges = 0; // the first columns, never dropped
    std::size_t types = 0;     // the bin types' rows after them, where the bins are counted
    std::unique_ptr<ClpSimplex, clp_free> clp;
};

// The master with no patterns yet: a row per shape, covering its count,
// and, where the bins of each type are given (none: they are not
// counted), a row per type, its limit.
master_lp master_start(const std::vector<std::int64_t>& counts,
                       const std::vector<std::int64_t>& bins_of_type);

// Adds, before any pattern, a column of cost 0 for each pair (larger,
// smaller) of shapes, the first of no less demand of either resource than
// the second: an item of the larger stands for one of the smaller, as it
// can in any pattern. Any solution that takes them is one of patterns
// alone of the same cost, so the LP's value stays as it is, while its
// weights keep the larger's at least the smaller's (dual-optimal
// inequalities), which cuts the rounds of the generation.
void master_add_exchanges(master_lp& lp,
                          const std::vector<std::pair<std::size_t, std::size_t>>& pairs);

// Adds each pattern as a column of cost 1.
void master_add(master_lp& lp, const std::vector<pattern>& patterns);

// Solves the master, in at most `seconds`: false unless it is optimal.
bool master_solve(master_lp& lp, double seconds);

double master_value(const master_lp& lp);

// The duals: for each shape its weight y >= 0, then for each counted type
// the price u >= 0 of its limit. A pattern of type t is priced out where
// its weight exceeds 1 + u_t.
std::vector<double> master_duals(const master_lp& lp);

std::size_t master_columns(const master_lp& lp);

// Whether any of the last `count` columns is in the basis.
bool master_took_last(const master_lp& lp, std::size_t count);

// Drops the patterns out of the basis that cost more than `above` over
// their weight (their reduced cost): the LP's optimum stays as it is. The
// exchanges stay.
void master_drop_loose(master_lp& lp, double above);
