// What the instance proves of the fewest bins, with first fit's packing.
#include "decode/prove.hpp"

#include <algorithm>

#include "decode/first_fit.hpp"

namespace {

// "item 'big' (32, 300) fits in no bin" for the first few such items, then
// how many more.
void report_unfit(const decode_input& in, const packing_bound& bound, report& rep) {
    const std::int64_t count = static_cast<std::int64_t>(bound.unfit.size());
    for (std::int64_t k = 0; k < std::min(count, listed_per_kind); ++k) {
        const std::int64_t j = bound.unfit[static_cast<std::size_t>(k)];
        const item_record d = item_at(in.inst, j);
        report_note(rep, "item " + quoted_name(in.names.items[j - 1]) + " (" +
                             std::to_string(d.demand1) + ", " + std::to_string(d.demand2) +
                             ") fits in no bin");
    }
    if (count > listed_per_kind)
        report_note(rep, "... and " + std::to_string(count - listed_per_kind) +
                             " more items that fit in no bin");
}

// First fit's packing, checked as a solver's would be; false when it finds
// none or none that passes.
bool packing_by_first_fit(const decode_input& in, packing& p) {
    if (!best_first_fit(in.inst, p)) return false;
    report silent;
    if (check_packing(in.inst, in.names, p, silent) != 0) return false;
    list_contents(in.inst, p);
    return true;
}

// Whether the pattern bound can matter: no packing known, first fit's or
// the solver's, meets the other bounds. The one of fewer bins is left in
// known, so that the bound can count the bins of each kind.
bool pattern_bound_matters(const decode_input& in, const proof& proved,
                           std::vector<std::int64_t>& known) {
    const solver_answer& answer = in.answer;
    if (!proved.bound.possible) return false;
    if (proved.first_fit_found && proved.first_fit.bins_used <= proved.bound.bins) return false;
    if (proved.first_fit_found) known = proved.first_fit.bin_of;
    if (!in.answer_read || !answer.has_values || answer.status == "UNSATISFIABLE") return true;
    packing solvers;
    report silent;
    std::int64_t highest = 0;
    if (decode_packing(in.inst, in.names, answer, in.answer_name, solvers, silent, highest) != 0)
        return true;
    if (!proved.first_fit_found || solvers.bins_used < proved.first_fit.bins_used)
        known.swap(solvers.bin_of);
    return solvers.bins_used > proved.bound.bins;
}

} // namespace

proof prove_bounds(const decode_input& in, double bound_time, report& rep) {
    proof proved;
    packing_bound& bound = proved.bound;
    bound = bins_lower_bound(in.inst);
    report_unfit(in, bound, rep);
    proved.first_fit_found = bound.possible && packing_by_first_fit(in, proved.first_fit);
    std::vector<std::int64_t> known;
    if (bound_time <= 0 || !pattern_bound_matters(in, proved, known)) return proved;
    bound_certificate& certificate = proved.certificate;
    if (!pattern_bound(in.inst, known, bound.bins, bound_time, certificate)) return proved;
    bound.by_kind[kind_index(bound_kind::patterns)] = certificate.bins;
    if (certificate.bins <= bound.bins) return proved;
    proved.certified = true;
    bound.bins = certificate.bins;
    bound.decided_by = bound_kind::patterns;
    if (bound.bins > in.inst.bin_count) {
        bound.possible = false;
        bound.too_few_bins = true;
    }
    return proved;
}
