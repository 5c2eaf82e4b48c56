// libFuzzer target over the decoder's reading and checking: the input is an
// instance, a NUL byte, and a solver's answer. Whatever the bytes, reading
// and checking must end cleanly; an answer that passes must place every item
// in exactly one bin and use no fewer bins than the capacity bound; a
// packing that first fit finds, in any of its orders, must pass the same
// checks, and the pattern bound prove no more bins than it uses; and reading the
// answer byte by byte (its plain reading), and through a small buffer, must
// give what reading it whole gives.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unistd.h>

#include "bound/bound.hpp"
#include "bound/pattern_bound.hpp"
#include "decode/answer.hpp"
#include "decode/first_fit.hpp"
#include "decode/packing.hpp"
#include "decode/svg.hpp"
#include "instance/instance.hpp"
#include "instance/numbering.hpp"

namespace {

// The answer read through a pipe in chunks of 7 bytes; size is at most what
// a pipe holds without a reader.
bool read_in_chunks(const std::uint8_t* data, std::size_t size, std::int64_t variables,
                    solver_answer& answer, std::string& error) {
    int fds[2];
    if (pipe(fds) != 0) __builtin_trap();
    if (write(fds[1], data, size) != static_cast<ssize_t>(size)) __builtin_trap();
    close(fds[1]);
    byte_source src;
    source_from_fd(src, fds[0]);
    src.buffer.resize(7);
    const bool read = read_answer(src, variables, answer, error);
    close(fds[0]);
    return read;
}

// The same reading: outcome, error (a cut among them), and everything the
// answer says, down to where its solutions and its cut lie.
bool same_answer(bool read_a, const std::string& error_a, const solver_answer& a, bool read_b,
                 const std::string& error_b, const solver_answer& b, std::int64_t variables) {
    if (read_a != read_b || error_a != error_b || a.status != b.status ||
        a.objective != b.objective || a.has_values != b.has_values ||
        a.range_fault_count != b.range_fault_count ||
        a.highest_out_of_range != b.highest_out_of_range || a.skipped_lines != b.skipped_lines ||
        a.first_skipped_text != b.first_skipped_text || a.cut_line != b.cut_line ||
        a.solutions != b.solutions || a.values_line != b.values_line ||
        a.status_line != b.status_line || a.beyond_64_bits != b.beyond_64_bits)
        return false;
    const std::int64_t listed = std::min<std::int64_t>(a.range_fault_count, listed_range_faults);
    for (std::int64_t k = 0; k < listed; ++k)
        if (a.range_faults[k].line != b.range_faults[k].line ||
            a.range_faults[k].variable != b.range_faults[k].variable)
            return false;
    for (std::int64_t v = 1; v <= variables; ++v)
        if (given(a.values, v) != given(b.values, v)) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t* split = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    if (split == nullptr) return 0;
    byte_source src;
    source_from_memory(src, data, static_cast<std::size_t>(split - data));
    instance inst;
    instance_names names;
    std::string error;
    if (!read_instance(src, inst, error, &names)) return 0;
    // Keep the model's numbering small enough to check quickly.
    if (inst.bin_count * (inst.item_count + 1) > 100000) return 0;
    const std::int64_t variables = variable_count(inst.bin_count, inst.item_count);

    // First fit's packing is valid, and within the bound.
    const packing_bound bound = bins_lower_bound(inst);
    std::int64_t fewest_found = -1;
    std::vector<std::int64_t> fewest_bin_of;
    for (fit_order order : fit_orders) {
        packing found;
        if (first_fit(inst, found, order)) {
            report silent;
            if (check_packing(inst, names, found, silent) != 0 || !bound.possible ||
                found.bins_used < bound.bins)
                __builtin_trap();
            if (fewest_found < 0 || found.bins_used < fewest_found) {
                fewest_found = found.bins_used;
                fewest_bin_of = found.bin_of;
            }
        }
    }
    // The pattern bound's certificate adds up, and proves no more bins than
    // a packing uses: with the bins of each type counted where first fit
    // found a packing, without where it found none. The bins it claims are
    // the fewest of the largest values that reach the total: that many
    // reach it, one fewer do not.
    bound_certificate certificate;
    if (pattern_bound(inst, fewest_bin_of, bound.bins, 0.005, certificate)) {
        std::int64_t total = 0;
        for (std::int64_t w : certificate.weights) total += w;
        std::vector<std::int64_t> largest = certificate.bin_values;
        std::sort(largest.rbegin(), largest.rend());
        auto sum_of_largest = [&](std::size_t k) {
            __int128 sum = 0;
            for (std::size_t i = 0; i < k; ++i) sum += largest[i];
            return sum;
        };
        const std::size_t n = largest.size(), k = static_cast<std::size_t>(certificate.bins);
        const bool proves =
            certificate.bins >= 0 &&
            (k <= n ? sum_of_largest(k) >= total && (k == 0 || sum_of_largest(k - 1) < total)
                    : k == n + 1 && sum_of_largest(n) < total);
        if (total != certificate.total || !proves ||
            (fewest_found >= 0 && certificate.bins > fewest_found))
            __builtin_trap();
    }

    const std::uint8_t* answer_text = split + 1;
    const std::size_t answer_size = size - static_cast<std::size_t>(split - data) - 1;
    source_from_memory(src, answer_text, answer_size);
    solver_answer answer;
    const bool read = read_answer(src, variables, answer, error);
    source_from_memory(src, answer_text, answer_size);
    solver_answer plain;
    std::string plain_error;
    const bool plain_read = read_answer(src, variables, plain, plain_error, answer_reading::plain);
    if (!same_answer(read, error, answer, plain_read, plain_error, plain, variables))
        __builtin_trap();
    if (answer_size <= 60000) {
        solver_answer chunked;
        std::string chunked_error;
        const bool chunked_read =
            read_in_chunks(answer_text, answer_size, variables, chunked, chunked_error);
        if (!same_answer(read, error, answer, chunked_read, chunked_error, chunked, variables))
            __builtin_trap();
    }
    // An answer that ends inside a "v" line without a line feed, leaving
    // variables without a value, is never read as whole.
    if (read && answer.cut_line != 0 && given_count(answer.values) < variables) __builtin_trap();
    if (!read) return 0;
    packing result;
    report silent;
    std::int64_t highest_given = 0;
    const std::int64_t violations =
        decode_packing(inst, names, answer, "fuzz", result, silent, highest_given);
    // However bad the answer, what is listed of each kind stays bounded.
    if (silent.lines > violation_kinds * (listed_per_kind + 1)) __builtin_trap();
    if (violations != 0) return 0;
    list_contents(inst, result);
    if (static_cast<std::int64_t>(result.items.size()) != inst.item_count) __builtin_trap();
    if (!bound.possible || result.bins_used < bound.bins) __builtin_trap();
    std::string drawing;
    byte_sink w;
    open_sink(w, &drawing);
    write_svg(w, inst, names, result, "fuzz", {});
    flush_sink(w);
    if (drawing.rfind("<?xml", 0) != 0) __builtin_trap();
    return 0;
}
