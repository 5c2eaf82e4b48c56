// The knapsack by its states, in one resource and in two, in doubles for
// the pricing and in integers for the certificate.
#include "bound/sparse_knapsack.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace {

// Sums of values and of loads: 128 bits for integers, so that no sum of
// an instance's overflows and the certificate's bound is exact; doubles
// for the pricing, whose bound need only be as exact as its values.
template <typename V>
using wide = typename std::conditional<std::is_integral<V>::value, __int128, double>::type;

// n items of shape s taken together.
template <typename V> struct piece {
    std::size_t s;
    std::int64_t n;
    std::int64_t w[2]; // its loads
    V v;
};

// A state: its loads, its value, and its trail, where its set is found
// again; `took` marks a state just made by taking the piece at hand,
// whose trail is made only if it is kept.
template <typename V> struct state {
    std::int64_t l[2];
    V v;
    std::uint32_t trail;
    bool took;
};

// A trail: the last piece a set took and the trail of the set it took it
// from. Trail 0 is the empty set.
struct trail_step {
    std::uint32_t from, piece;
};

// A candidate in two resources costs about this many states in one, as
// the candidates are sorted and swept with a tree: about 9 ns a state in
// one resource and 30 ns a state at a count of four in two
// (bench/knapsack_bench), so that at six a state of the budget is about
// 20 ns in either.
constexpr double two_state_cost = 6;

// The most states alive at once, about 32 MB of them and twice that of
// candidates: past them the search stops, its bound the states', so that
// its memory stays within reach whatever its budget of time.
constexpr std::size_t most_live_states = std::size_t{1} << 20;

// The trails are compacted when they pass this many and four times the
// states: only those of live states and of the sets kept are reached.
constexpr std::size_t trails_compacted = std::size_t{1} << 20;

template <typename V> struct search {
    std::vector<piece<V>> pieces; // in order of value per unit of load
    bool two;                     // both resources; else resource r alone
    int r;
    std::int64_t cap[2];
    V base = 0; // the value of the items of no load, in every set
    std::vector<std::int64_t> base_taken;
    // The bound of the pieces from k on: in one resource the loads and
    // values summed before k; in two, those of the sum of both resources'
    // loads, each a share of its capacity, the values summed, and each
    // resource's most value per unit of load from k on.
    std::vector<wide<V>> load_before;
    std::vector<wide<V>> value_before;
    std::vector<long double> share_before, value_before_2, most_per_unit[2];
    V above;     // only sets of more value are sought (the lowest value for all)
    bool trails; // sets are found again
    std::vector<trail_step> steps;
    std::vector<state<V>> states, next;
    V best;
    std::uint32_t best_trail = 0;
    std::vector<state<V>> others; // sets above `above`, the most valued, kept
    double spent = 0;
};

// The lowest value of V: what `above` is where every set is sought.
template <typename V> V lowest() {
    return std::numeric_limits<V>::lowest();
}

// The pieces of each shape of some value that fits: its count, as far as
// the capacities take it, split into 1, 2, 4, ... items, so that any count
// up to it is a set of pieces. Items of no load go to the base.
template <typename V>
void make_pieces(search<V>& k, const std::vector<shape>& shapes, const std::vector<V>& value) {
    k.base_taken.assign(shapes.size(), 0);
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        const shape& sh = shapes[s];
        if (value[s] <= 0 || sh.count <= 0 || sh.d1 > k.cap[0] || sh.d2 > k.cap[1]) continue;
        if (sh.d1 == 0 && sh.d2 == 0) {
            k.base += value[s] * static_cast<V>(sh.count);
            k.base_taken[s] = sh.count;
            continue;
        }
        std::int64_t left = sh.count;
        if (sh.d1 > 0) left = std::min(left, k.cap[0] / sh.d1);
        if (sh.d2 > 0) left = std::min(left, k.cap[1] / sh.d2);
        for (std::int64_t n = 1; left > 0; n *= 2) {
            const std::int64_t take = std::min(n, left);
            k.pieces.push_back(
                {s, take, {take * sh.d1, take * sh.d2}, value[s] * static_cast<V>(take)});
            left -= take;
        }
    }
}

// A piece's load as a share of the capacities, both resources together.
template <typename V> long double share(const search<V>& k, const piece<V>& p) {
    return static_cast<long double>(p.w[0]) / k.cap[0] +
           static_cast<long double>(p.w[1]) / k.cap[1];
}

// The pieces in order of value per unit of load, decreasing, and the sums
// that bound the pieces from each on.
template <typename V> void order_pieces(search<V>& k) {
    bool load[2] = {false, false};
    for (const piece<V>& p : k.pieces) load[0] |= p.w[0] > 0, load[1] |= p.w[1] > 0;
    k.two = load[0] && load[1];
    k.r = load[0] ? 0 : 1;
    const std::size_t n = k.pieces.size();
    if (!k.two) {
        const int r = k.r;
        std::sort(k.pieces.begin(), k.pieces.end(), [r](const piece<V>& a, const piece<V>& b) {
            return static_cast<wide<V>>(a.v) * b.w[r] > static_cast<wide<V>>(b.v) * a.w[r];
        });
        k.load_before.assign(n + 1, 0);
        k.value_before.assign(n + 1, 0);
        for (std::size_t j = 0; j < n; ++j) {
            k.load_before[j + 1] = k.load_before[j] + static_cast<wide<V>>(k.pieces[j].w[r]);
            k.value_before[j + 1] = k.value_before[j] + k.pieces[j].v;
        }
        return;
    }
    std::sort(k.pieces.begin(), k.pieces.end(), [&k](const piece<V>& a, const piece<V>& b) {
        return static_cast<long double>(a.v) * share(k, b) >
               static_cast<long double>(b.v) * share(k, a);
    });
    k.share_before.assign(n + 1, 0);
    k.value_before_2.assign(n + 1, 0);
    for (std::size_t j = 0; j < n; ++j) {
        k.share_before[j + 1] = k.share_before[j] + share(k, k.pieces[j]);
        k.value_before_2[j + 1] = k.value_before_2[j] + static_cast<long double>(k.pieces[j].v);
    }
    const long double none = std::numeric_limits<long double>::infinity();
    for (int r = 0; r < 2; ++r) {
        k.most_per_unit[r].assign(n + 1, 0);
        for (std::size_t j = n; j-- > 0;) {
            const piece<V>& p = k.pieces[j];
            const long double per = p.w[r] > 0 ? static_cast<long double>(p.v) / p.w[r] : none;
            k.most_per_unit[r][j] = std::max(k.most_per_unit[r][j + 1], per);
        }
    }
}

// Where the pieces from j on stop fitting whole: no hint (past the
// pieces), or the last answer for a larger room, which is then walked
// down from, as the states come in rising loads.
constexpr std::size_t no_hint = static_cast<std::size_t>(-1);

// Dantzig's bound of the pieces from j on in room of one resource: the
// pieces that fit whole in order, then the fraction of the next, rounded
// down in integers.
template <typename V>
wide<V> reach_one(const search<V>& k, std::size_t j, std::int64_t room, std::size_t& hint) {
    const wide<V> limit = k.load_before[j] + static_cast<wide<V>>(room);
    std::size_t last = hint;
    if (last == no_hint || last < j) {
        last = static_cast<std::size_t>(
                   std::upper_bound(k.load_before.begin() + static_cast<std::ptrdiff_t>(j),
                                    k.load_before.end(), limit) -
                   k.load_before.begin()) -
               1;
    } else {
        while (last > j && k.load_before[last] > limit) --last;
    }
    hint = last;
    wide<V> total = k.value_before[last] - k.value_before[j];
    if (last < k.pieces.size()) {
        const piece<V>& p = k.pieces[last];
        const wide<V> rest = limit - k.load_before[last];
        if constexpr (std::is_integral<V>::value)
            total += static_cast<__int128>(p.v) * rest / p.w[k.r];
        else
            total += p.v * rest / static_cast<double>(p.w[k.r]);
    }
    return total;
}

// In two resources the smallest of: each resource's room at the most value
// per unit of the pieces left, and Dantzig's bound of their loads summed,
// each a share of its capacity (a set that fits takes at most the rooms'
// shares together).
template <typename V>
long double reach_two(const search<V>& k, std::size_t j, std::int64_t room1, std::int64_t room2) {
    long double reach = k.value_before_2.back() - k.value_before_2[j];
    reach = std::min(reach, room1 * k.most_per_unit[0][j]);
    reach = std::min(reach, room2 * k.most_per_unit[1][j]);
    const long double limit = k.share_before[j] + static_cast<long double>(room1) / k.cap[0] +
                              static_cast<long double>(room2) / k.cap[1];
    const std::size_t last =
        static_cast<std::size_t>(
            std::upper_bound(k.share_before.begin() + static_cast<std::ptrdiff_t>(j),
                             k.share_before.end(), limit) -
            k.share_before.begin()) -
        1;
    long double sum = k.value_before_2[last] - k.value_before_2[j];
    if (last < k.pieces.size())
        sum += (limit - k.share_before[last]) * k.pieces[last].v / share(k, k.pieces[last]);
    return std::min(reach, sum);
}

// The most value a state can reach with the pieces from j on, at least
// the true one. In two resources the bound is in long doubles: for
// integers it is raised by far more than their rounding can lose.
template <typename V>
V reach_of(const search<V>& k, std::size_t j, const state<V>& s, std::size_t& hint) {
    const std::int64_t room1 = k.cap[0] - s.l[0], room2 = k.cap[1] - s.l[1];
    if (!k.two) {
        const wide<V> r = reach_one(k, j, k.r == 0 ? room1 : room2, hint);
        if constexpr (std::is_integral<V>::value)
            return static_cast<V>(std::min<__int128>(r, std::numeric_limits<V>::max() / 2));
        else
            return r;
    }
    const long double r = reach_two(k, j, room1, room2);
    if constexpr (std::is_integral<V>::value) {
        const long double raised = r * (1 + 1e-9L) + 1;
        const long double most = static_cast<long double>(std::numeric_limits<V>::max() / 2);
        return raised >= most ? static_cast<V>(most) : static_cast<V>(std::floor(raised));
    } else {
        return static_cast<V>(r);
    }
}

// The trail of a state made by taking piece j, where trails are kept.
template <typename V> void lay_trail(search<V>& k, state<V>& s, std::size_t j) {
    if (!s.took) return;
    s.took = false;
    if (!k.trails) return;
    k.steps.push_back({s.trail, static_cast<std::uint32_t>(j)});
    s.trail = static_cast<std::uint32_t>(k.steps.size() - 1);
}

// A set found: the best so far where it passes it, and among the others
// kept where it passes `above`.
template <typename V> void found(search<V>& k, state<V>& s, std::size_t j) {
    if (s.v > k.best) {
        lay_trail(k, s, j);
        k.best = s.v;
        k.best_trail = s.trail;
    }
    if (!k.trails || !(s.v > k.above)) return;
    if (k.others.size() >= max_others + 1 && !(s.v > k.others.back().v)) return;
    lay_trail(k, s, j);
    if (k.others.size() >= max_others + 1) k.others.pop_back();
    k.others.push_back(s);
    std::sort(k.others.begin(), k.others.end(),
              [](const state<V>& a, const state<V>& b) { return a.v > b.v; });
}

// The value a state must be able to pass to be kept.
template <typename V> V to_pass(const search<V>& k) {
    return std::max(k.best, k.above);
}

// The candidates of piece j in one resource: the states as they are and
// with the piece, merged by load, the value rising with the load (a state
// of no more value than one of less load is dominated).
template <typename V> void candidates_one(search<V>& k, std::size_t j) {
    const piece<V>& p = k.pieces[j];
    const int r = k.r;
    const std::vector<state<V>>& from = k.states;
    k.next.clear();
    std::size_t a = 0, b = 0;
    const std::size_t n = from.size();
    for (;;) {
        while (b < n && from[b].l[r] > k.cap[r] - p.w[r]) b = n; // loads rise: none more fits
        const bool more_a = a < n, more_b = b < n;
        if (!more_a && !more_b) break;
        state<V> c;
        if (more_b && (!more_a || from[b].l[r] + p.w[r] < from[a].l[r] ||
                       (from[b].l[r] + p.w[r] == from[a].l[r] && from[b].v + p.v > from[a].v))) {
            c = from[b++];
            c.l[0] += p.w[0], c.l[1] += p.w[1], c.v += p.v, c.took = true;
        } else {
            c = from[a++];
        }
        if (!k.next.empty() && !(c.v > k.next.back().v)) continue;
        k.next.push_back(c);
    }
}

// The candidates of piece j in two resources: merged by the first load,
// then the second, the value falling, and each dropped where a state
// before it has no more of the second load and no less value (it has no
// more of the first): a sweep with a tree of the most value up to each
// second load.
template <typename V> void candidates_two(search<V>& k, std::size_t j) {
    const piece<V>& p = k.pieces[j];
    std::vector<state<V>> merged;
    merged.reserve(2 * k.states.size());
    for (const state<V>& s : k.states) {
        merged.push_back(s);
        if (s.l[0] <= k.cap[0] - p.w[0] && s.l[1] <= k.cap[1] - p.w[1]) {
            state<V> c = s;
            c.l[0] += p.w[0], c.l[1] += p.w[1], c.v += p.v, c.took = true;
            merged.push_back(c);
        }
    }
    std::sort(merged.begin(), merged.end(), [](const state<V>& a, const state<V>& b) {
        if (a.l[0] != b.l[0]) return a.l[0] < b.l[0];
        if (a.l[1] != b.l[1]) return a.l[1] < b.l[1];
        return a.v > b.v;
    });
    std::vector<std::int64_t> seconds(merged.size());
    for (std::size_t i = 0; i < merged.size(); ++i) seconds[i] = merged[i].l[1];
    std::sort(seconds.begin(), seconds.end());
    seconds.erase(std::unique(seconds.begin(), seconds.end()), seconds.end());
    std::vector<V> most(seconds.size() + 1, lowest<V>()); // a Fenwick tree of maxima
    k.next.clear();
    for (const state<V>& c : merged) {
        const std::size_t at = static_cast<std::size_t>(
            std::lower_bound(seconds.begin(), seconds.end(), c.l[1]) - seconds.begin() + 1);
        V before = lowest<V>();
        for (std::size_t i = at; i > 0; i -= i & (~i + 1)) before = std::max(before, most[i]);
        if (before >= c.v) continue;
        for (std::size_t i = at; i < most.size(); i += i & (~i + 1))
            most[i] = std::max(most[i], c.v);
        k.next.push_back(c);
    }
    k.spent += two_state_cost * static_cast<double>(merged.size());
}

// The trails kept: those of the live states and of the sets kept, renumbered
// in order (a trail's `from` comes before it).
template <typename V> void compact_trails(search<V>& k) {
    std::vector<std::uint32_t> renamed(k.steps.size(), 0);
    auto mark = [&](std::uint32_t t) {
        while (t != 0 && renamed[t] == 0) renamed[t] = 1, t = k.steps[t].from;
    };
    for (const state<V>& s : k.states) mark(s.trail);
    for (const state<V>& s : k.others) mark(s.trail);
    mark(k.best_trail);
    std::size_t kept = 1;
    for (std::size_t t = 1; t < k.steps.size(); ++t) {
        if (renamed[t] == 0) continue;
        renamed[t] = static_cast<std::uint32_t>(kept);
        k.steps[kept++] = {renamed[k.steps[t].from], k.steps[t].piece};
    }
    k.steps.resize(kept);
    for (state<V>& s : k.states) s.trail = renamed[s.trail];
    for (state<V>& s : k.others) s.trail = renamed[s.trail];
    k.best_trail = renamed[k.best_trail];
}

// A first set: the pieces in order, each taken where it fits.
template <typename V> void greedy_start(search<V>& k) {
    state<V> s{{0, 0}, 0, 0, false};
    for (std::size_t j = 0; j < k.pieces.size(); ++j) {
        const piece<V>& p = k.pieces[j];
        if (s.l[0] > k.cap[0] - p.w[0] || s.l[1] > k.cap[1] - p.w[1]) continue;
        s.l[0] += p.w[0], s.l[1] += p.w[1], s.v += p.v, s.took = true;
        lay_trail(k, s, j);
    }
    k.best = s.v;
    k.best_trail = s.trail;
    if (k.trails && s.v > k.above) k.others.push_back(s);
}

// The states through the pieces, as long as the budget lasts: true where
// they all were taken (or no state was left), so that the best is proved;
// false with `open` the first piece not taken.
template <typename V> bool run_search(search<V>& k, double most_states, std::size_t& open) {
    k.states.push_back({{0, 0}, 0, 0, false});
    for (std::size_t j = 0; j < k.pieces.size(); ++j) {
        if (k.states.empty()) return true;
        if (k.spent >= most_states || k.states.size() > most_live_states) {
            open = j;
            return false;
        }
        k.spent += static_cast<double>(k.states.size());
        if (k.two)
            candidates_two(k, j);
        else
            candidates_one(k, j);
        for (state<V>& c : k.next)
            if (c.took) found(k, c, j);
        k.states.clear();
        std::size_t hint = no_hint;
        for (state<V>& c : k.next) {
            if (!(c.v + reach_of(k, j + 1, c, hint) > to_pass(k))) continue;
            lay_trail(k, c, j);
            k.states.push_back(c);
        }
        if (k.trails && k.steps.size() > std::max(trails_compacted, 4 * k.states.size()))
            compact_trails(k);
    }
    return true;
}

// A trail's set, per shape, with the items of no load.
template <typename V> std::vector<std::int64_t> set_of(const search<V>& k, std::uint32_t t) {
    std::vector<std::int64_t> set = k.base_taken;
    for (; t != 0; t = k.steps[t].from) {
        const piece<V>& p = k.pieces[k.steps[t].piece];
        set[p.s] += p.n;
    }
    return set;
}

template <typename V>
sparse_answer<V> solve(const std::vector<shape>& shapes, const std::vector<V>& value,
                       const bin_type& bin, double most_states, V above, bool trails) {
    search<V> k;
    k.cap[0] = bin.c1, k.cap[1] = bin.c2;
    k.trails = trails;
    k.steps.push_back({0, 0});
    make_pieces(k, shapes, value);
    k.above = above == lowest<V>() ? above : above - k.base;
    order_pieces(k);
    greedy_start(k);
    sparse_answer<V> a;
    std::size_t open = 0;
    a.exact = run_search(k, most_states, open);
    a.states = k.spent;
    a.value = k.base + k.best;
    V bound = to_pass(k);
    // Cut short, each state left reaches no more than its bound with the
    // pieces still open.
    if (!a.exact)
        for (const state<V>& s : k.states) {
            std::size_t hint = no_hint;
            bound = std::max(bound, s.v + reach_of(k, open, s, hint));
        }
    a.bound = k.base + bound;
    if (!trails) return a;
    a.taken = set_of(k, k.best_trail);
    for (const state<V>& s : k.others) {
        std::vector<std::int64_t> set = set_of(k, s.trail);
        if (a.others.size() < max_others && set != a.taken &&
            std::find(a.others.begin(), a.others.end(), set) == a.others.end())
            a.others.push_back(std::move(set));
    }
    return a;
}

} // namespace

sparse_answer<double> sparse_knapsack(const std::vector<shape>& shapes,
                                      const std::vector<double>& value, const bin_type& bin,
                                      double most_states, double above) {
    return solve(shapes, value, bin, most_states, above, true);
}

sparse_answer<std::int64_t> sparse_knapsack(const std::vector<shape>& shapes,
                                            const std::vector<std::int64_t>& value,
                                            const bin_type& bin, double most_states) {
    return solve(shapes, value, bin, most_states, lowest<std::int64_t>(), false);
}
