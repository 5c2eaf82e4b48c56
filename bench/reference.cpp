// reference: the model rendered the plain way, with scanf and printf, as a
// yardstick for the benchmark. It trusts its input, sums in 64 bits and is not
// part of the product; on the benchmark's instances its output is
// byte-identical to pack2opb's, which the benchmark checks.

#include <cinttypes>
#include <cstdio>
#include <vector>

int main() {
    std::int64_t n = 0, m = 0;
    char name[4096];
    if (std::scanf("%" SCNd64, &n) != 1) return 1;
    std::vector<std::int64_t> c1(n), c2(n);
    for (std::int64_t i = 0; i < n; ++i)
        if (std::scanf("%4095s %" SCNd64 " %" SCNd64, name, &c1[i], &c2[i]) != 3) return 1;
    if (std::scanf("%" SCNd64, &m) != 1) return 1;
    std::vector<std::int64_t> d1(m), d2(m);
    std::int64_t t1 = 0, t2 = 0;
    for (std::int64_t j = 0; j < m; ++j) {
        if (std::scanf("%4095s %" SCNd64 " %" SCNd64, name, &d1[j], &d2[j]) != 3) return 1;
        t1 += d1[j];
        t2 += d2[j];
    }
    const std::int64_t vars = n * (m + 1), cons = 2 * (n + m) + 2;
    std::fprintf(stderr, "* #variable= %" PRId64 " #constraint= %" PRId64 "\n", vars, cons);
    std::printf("* #variable= %" PRId64 " #constraint= %" PRId64 "\n", vars, cons);
    std::printf("min: ");
    for (std::int64_t i = 1; i <= n; ++i) std::printf("+1 x%" PRId64 " ", i);
    std::printf(";\n");
    const std::vector<std::int64_t>* cap[2] = {&c1, &c2};
    const std::vector<std::int64_t>* dem[2] = {&d1, &d2};
    const std::int64_t total[2] = {t1, t2};
    for (int r = 0; r < 2; ++r) {
        for (std::int64_t i = 1; i <= n; ++i)
            std::printf("+%" PRId64 " x%" PRId64 " ", (*cap[r])[i - 1], i);
        std::printf(">= %" PRId64 ";\n", total[r]);
    }
    for (int r = 0; r < 2; ++r)
        for (std::int64_t i = 1; i <= n; ++i) {
            for (std::int64_t j = 1; j <= m; ++j)
                std::printf("+%" PRId64 " ~x%" PRId64 " ", (*dem[r])[j - 1], n + (i - 1) * m + j);
            std::printf("+%" PRId64 " x%" PRId64 " >= %" PRId64 ";\n", (*cap[r])[i - 1], i,
                        total[r]);
        }
    for (std::int64_t j = 1; j <= m; ++j) {
        for (std::int64_t i = 1; i <= n; ++i) std::printf("+1 x%" PRId64 " ", n + (i - 1) * m + j);
        std::printf(">= 1;\n");
        for (std::int64_t i = 1; i <= n; ++i) std::printf("+1 ~x%" PRId64 " ", n + (i - 1) * m + j);
        std::printf(">= %" PRId64 ";\n", n - 1);
    }
    std::printf("* #variable= %" PRId64 " #constraint= %" PRId64 "\n", vars, 2 * (n + m) + 2);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
