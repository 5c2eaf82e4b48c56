// A run's limits, in one record: what the code enforces and what --help and
// the man page say.
#pragma once

struct run_limits {
    double time_s = 60;      // the limit the solver is given ({limit})
    double grace_s = 6;      // how long it may go on past it before TERM
    double kill_delay_s = 5; // from TERM to KILL, for the whole process tree
    long memory_mib = 0;     // the whole tree's memory, 0 for none
};

// The grace is a tenth of the limit, at least min_grace_s.
constexpr double min_grace_s = 5;
constexpr double grace_share = 0.1;
constexpr double kill_delay_s = 5;

constexpr run_limits limits_for(long time_s, long memory_mib) {
    const double t = static_cast<double>(time_s);
    return {t, t * grace_share > min_grace_s ? t * grace_share : min_grace_s, kill_delay_s,
            memory_mib};
}
