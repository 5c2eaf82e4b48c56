// Peak memory of pack2opb against the figure its documentation states: 16
// bytes for each bin and item, plus, with more than one bin, one resource's
// packed term prefixes (the characters of each demand and 5 bytes), plus
// 4 MiB.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "run_program.hpp"
#include "scratch.hpp"

namespace {

// Sanitizers take memory of their own; /usr/bin/time is Linux's.
#if !defined(PACK2OPB_SANITIZED) && defined(__linux__)

// The peak resident memory, in bytes, of pack2opb reading path and writing
// to /dev/null, as /usr/bin/time measures it from a process of its own (a
// child forked from this one would start with this one's pages counted);
// -1 when it does not exit with 0.
long long peak_memory(const std::string& path) {
    int status = 0;
    const std::string kib = run_shell("/usr/bin/time -f '%x %M' " PACK2OPB_BIN " < " + path +
                                          " 2>&1 >/dev/null | tail -n 1",
                                      &status);
    std::istringstream in(kib);
    int exit_status = -1;
    long long peak = -1;
    in >> exit_status >> peak;
    return status == 0 && exit_status == 0 ? peak * 1024 : -1;
}

// The stated figure for the instance in path.
long long stated_memory(const std::string& path) {
    std::istringstream in(read_file(path));
    long long n = 0, m = 0, prefixes[2] = {0, 0};
    std::string name, w1, w2;
    in >> n;
    for (long long i = 0; i < n; ++i) in >> name >> w1 >> w2;
    in >> m;
    for (long long j = 0; j < m; ++j) {
        in >> name >> w1 >> w2;
        prefixes[0] += static_cast<long long>(w1.size()) + 5;
        prefixes[1] += static_cast<long long>(w2.size()) + 5;
    }
    return 16 * (n + m) + (n > 1 ? std::max(prefixes[0], prefixes[1]) : 0) + 4 * 1024 * 1024;
}

TEST(memory, peak_memory_is_within_the_stated_figure_for_narrow_and_wide_weights) {
    const std::string wide = "100000000000000000 999999999999999999";
    const struct {
        const char* name;
        std::string bins, items, weights;
    } cases[] = {
        {"two bins, 18-digit weights", "2", "1000000", wide + " " + wide},
        {"ten bins, 18-digit weights", "10", "500000", wide + " " + wide},
        {"one bin, 18-digit weights", "1", "1000000", wide + " " + wide},
        {"two bins, weights of 1 to 4 digits", "2", "1000000", "1000 10000 1 1000"},
        {"many bins, few items", "200000", "10", wide + " " + wide},
    };
    const scratch_folder scratch;
    const std::string path = scratch.file("memory.in");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int status = 0;
        run_shell(std::string(GEN_INSTANCE_BIN) + " " + c.bins + " " + c.items + " 5 " + c.weights +
                      " > " + path,
                  &status);
        ASSERT_EQ(status, 0);
        const long long peak = peak_memory(path), stated = stated_memory(path);
        ASSERT_GT(peak, 0);
        EXPECT_LE(peak, stated) << "peak " << peak / 1024 << " KiB, stated " << stated / 1024
                                << " KiB";
    }
}
#endif

} // namespace
