// The progress line on a terminal: runs done, running and left, and the
// time to go.
#include "campaign/progress.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <unistd.h>

#include "campaign/files.hpp"

namespace {

double seconds_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void put_line(const std::string& text) {
    const std::string line = "\r" + text + "\x1b[K";
    (void)!write(STDERR_FILENO, line.data(), line.size());
}

std::string duration_text(double s) {
    if (s < 90) return std::to_string(static_cast<long>(s + 0.5)) + " s";
    if (s < 90 * 60) return std::to_string(static_cast<long>(s / 60 + 0.5)) + " min";
    return std::to_string(static_cast<long>(s / 3600 + 0.5)) + " h";
}

} // namespace

std::string progress_text(long total, long slots, long done, double runtime) {
    const long left = total - done;
    const long running = std::min(left, slots);
    std::string text = "pack2opb-campaign: " + std::to_string(done) + " of " +
                       std::to_string(total) + " runs done, " + std::to_string(running) +
                       " running, " + std::to_string(left - running) + " left";
    if (done > 0 && left > 0) {
        // The runs left, a slot each at the mean time of those done.
        const double mean = runtime / static_cast<double>(done);
        const double rounds = static_cast<double>((left + slots - 1) / slots);
        text += ", about " + duration_text(mean * rounds) + " to go";
    }
    return text;
}

progress_line start_progress(long total, long slots) {
    progress_line p;
    p.shown = isatty(STDERR_FILENO) == 1;
    p.total = total;
    p.slots = std::max(1L, slots);
    p.started = seconds_now();
    return p;
}

void show_progress(progress_line& p, const std::string& joblog) {
    if (!p.shown) return;
    const double now = seconds_now();
    if (p.last_shown >= 0 && now - p.last_shown < 1) return;
    p.last_shown = now;
    std::string log;
    long done = 0;
    double runtime = 0;
    if (read_whole(joblog, log)) {
        // A line a run ended, after the heading; its fourth field is the
        // run's seconds.
        std::size_t start = log.find('\n');
        while (start != std::string::npos && start + 1 < log.size()) {
            const std::size_t end = log.find('\n', start + 1);
            if (end == std::string::npos) break; // a line being written
            std::size_t field = start + 1;
            for (int k = 0; k < 3 && field != std::string::npos; ++k) {
                field = log.find('\t', field);
                if (field != std::string::npos) ++field;
            }
            if (field != std::string::npos && field < end) runtime += std::atof(&log[field]);
            ++done;
            start = end;
        }
    }
    put_line(progress_text(p.total, p.slots, std::min(done, p.total), runtime));
}

void end_progress(progress_line& p) {
    if (p.shown && p.last_shown >= 0) put_line("");
}
