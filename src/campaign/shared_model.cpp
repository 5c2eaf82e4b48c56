// The instance's model, translated once and shared by its runs, or the
// run's own: taken, checked, and removed after the last run that reads it.
#include "campaign/shared_model.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "campaign/child_run.hpp"
#include "campaign/files.hpp"
#include "campaign/stop_signals.hpp"

namespace {

// The translator's exit status when the shell found no program to run.
constexpr int not_found_exit = 127;

// Translates the instance into model (its messages into err_path, then
// removed): on a refusal, m.refused with the translator's last message.
bool translate(const std::string& instance_file, const std::string& model,
               const std::string& err_path, model_use& m) {
    const child_end end = run_child("bin/pack2opb", {instance_file, model, err_path}, {0, 0, 0, 0});
    m.interrupted = end.interrupted;
    std::string err;
    read_whole(err_path, err);
    unlink(err_path.c_str());
    if (end.started && end.exit == 0) return true;
    unlink(model.c_str());
    if (!end.started) {
        m.error = end.error;
    } else if (end.exit == not_found_exit) {
        m.error = "cannot run bin/pack2opb: " + last_line(err);
    } else {
        m.refused = true;
        m.error = last_line(err);
        if (m.error.empty()) m.error = "pack2opb ended with status " + std::to_string(end.exit);
    }
    return false;
}

// The lock on path, made when missing, waiting for it: open_locked's.
int lock_file(const std::string& path, int how) {
    return open_locked(path.c_str(), O_RDWR | O_CREAT, how);
}

// Notes which file the model is, or why it cannot be read.
void note_model(model_use& m) {
    struct stat st;
    if (access(m.path.c_str(), R_OK) != 0 || stat(m.path.c_str(), &st) != 0) {
        m.error = "cannot read the model " + m.path + ": " + std::strerror(errno);
        m.path.clear();
        return;
    }
    m.device = st.st_dev;
    m.inode = st.st_ino;
}

// The shared model, under the instance's lock: kept, refused already, or
// translated now; the run holds the reading lock before it lets go.
void take_shared(const run_request& q, model_use& m) {
    const std::string shared = "models/" + q.instance;
    const std::string model = shared + "/model.opb", refusal = shared + "/error";
    if (!make_dirs(shared + "/done")) {
        m.error = "cannot make " + shared + ": " + std::strerror(errno);
        return;
    }
    const int lock = lock_file(shared + "/lock", LOCK_EX);
    if (lock < 0) {
        m.interrupted = stop_signal_seen() != 0;
        m.error = "cannot lock " + shared + "/lock: " + std::strerror(errno);
        return;
    }
    if (is_file(model)) {
        m.path = model;
    } else if (read_whole(refusal, m.error)) {
        m.refused = true; // refused already, when the run that came first translated it
    } else if (translate(q.instance_file, model + ".new", shared + "/translate.err", m)) {
        if (rename((model + ".new").c_str(), model.c_str()) == 0)
            m.path = model;
        else
            m.error = "cannot keep the model " + model + ": " + std::strerror(errno);
    } else if (m.refused && !m.interrupted) {
        write_atomically(refusal, m.error); // the other runs read it instead
    }
    if (!m.path.empty()) {
        // Taken under the instance's lock, which the run that removes the
        // model holds too: it cannot come between.
        m.reading_lock = lock_file(shared + "/reading", LOCK_SH | LOCK_NB);
        if (m.reading_lock < 0) {
            m.error = "cannot lock " + shared + "/reading: " + std::strerror(errno);
            m.path.clear();
        }
    }
    close(lock);
}

} // namespace

model_use take_model(const run_request& q, const std::string& run_folder) {
    model_use m;
    if (q.shared_runs > 0) {
        take_shared(q, m);
    } else {
        const std::string model = run_folder + "/model.opb";
        if (translate(q.instance_file, model, run_folder + "/translate.err", m)) m.path = model;
    }
    if (!m.path.empty()) note_model(m);
    return m;
}

bool model_still_there(const model_use& m) {
    struct stat st;
    return !m.path.empty() && stat(m.path.c_str(), &st) == 0 && st.st_dev == m.device &&
           st.st_ino == m.inode;
}

void give_back_model(const run_request& q, model_use& m, bool ended) {
    if (q.shared_runs == 0) {
        if (!m.path.empty()) unlink(m.path.c_str());
        return;
    }
    const std::string shared = "models/" + q.instance;
    if (ended) write_atomically(shared + "/done/" + q.s.name, "");
    if (m.reading_lock >= 0) close(m.reading_lock);
    m.reading_lock = -1;
    if (static_cast<long>(names_in(shared + "/done").size()) < q.shared_runs) return;
    const int lock = lock_file(shared + "/lock", LOCK_EX);
    if (lock < 0) return;
    const int reading = lock_file(shared + "/reading", LOCK_EX | LOCK_NB);
    if (reading >= 0) {
        unlink((shared + "/model.opb").c_str());
        close(reading);
    }
    close(lock);
}
