// gen_instance: writes a deterministic random instance on standard output.
//
//   gen_instance BINS ITEMS [SEED [CAP_MIN CAP_MAX [DEMAND_MIN DEMAND_MAX]]]
//
// Capacities and demands are drawn uniformly from the closed ranges given
// (defaults 1000..10000 and 1..1000), from a splitmix64 stream started at
// SEED (default 1), so the same arguments give the same bytes everywhere.

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::uint64_t next_random(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

std::int64_t draw(std::uint64_t& state, std::int64_t low, std::int64_t high) {
    std::uint64_t span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low) + 1;
    std::uint64_t r = next_random(state);
    return span == 0 ? static_cast<std::int64_t>(r)
                     : static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + r % span);
}

bool parse(const char* text, std::int64_t& value) {
    char* end;
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    if (*text == '\0' || *end != '\0' || errno != 0) return false;
    value = v;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::int64_t a[7] = {0, 0, 1, 1000, 10000, 1, 1000};
    bool ok = argc >= 3 && argc <= 8 && argc != 5 && argc != 7;
    for (int k = 1; ok && k < argc; ++k) ok = parse(argv[k], a[k - 1]);
    if (!ok || a[0] < 0 || a[1] < 0 || a[3] > a[4] || a[5] > a[6]) {
        std::fprintf(stderr, "usage: gen_instance BINS ITEMS [SEED [CAP_MIN CAP_MAX "
                             "[DEMAND_MIN DEMAND_MAX]]]\n");
        return 2;
    }
    std::uint64_t state = static_cast<std::uint64_t>(a[2]);
    std::printf("%" PRId64 "\n", a[0]);
    for (std::int64_t i = 1; i <= a[0]; ++i) {
        std::int64_t c1 = draw(state, a[3], a[4]);
        std::int64_t c2 = draw(state, a[3], a[4]);
        std::printf("bin%" PRId64 " %" PRId64 " %" PRId64 "\n", i, c1, c2);
    }
    std::printf("%" PRId64 "\n", a[1]);
    for (std::int64_t j = 1; j <= a[1]; ++j) {
        std::int64_t d1 = draw(state, a[5], a[6]);
        std::int64_t d2 = draw(state, a[5], a[6]);
        std::printf("item%" PRId64 " %" PRId64 " %" PRId64 "\n", j, d1, d2);
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::perror("gen_instance");
        return 1;
    }
    return 0;
}
