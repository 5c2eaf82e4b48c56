// The job description: one table of the columns that jobs.tsv, GNU
// parallel's command and the worker share.
#include "campaign/job.hpp"

#include <cstdlib>

#include "campaign/options.hpp"

namespace {

// How a column's text is read back.
enum class column_kind { text, positive, count };

const struct {
    job_column column;
    const char* name; // for the worker's usage message
    column_kind kind;
} columns[] = {
    {job_column::instance_file, "INSTANCE_FILE", column_kind::text},
    {job_column::instance, "INSTANCE", column_kind::text},
    {job_column::solver, "SOLVER", column_kind::text},
    {job_column::command, "COMMAND", column_kind::text},
    {job_column::limit_s, "LIMIT", column_kind::positive},
    {job_column::shared_runs, "SHARED_RUNS", column_kind::count},
    {job_column::memory_mib, "MEMORY_MIB", column_kind::count},
};
constexpr std::size_t column_count = sizeof columns / sizeof columns[0];

// The column's text for the run.
std::string text_of(const run_request& q, job_column c) {
    switch (c) {
    case job_column::instance_file:
        return q.instance_file;
    case job_column::instance:
        return q.instance;
    case job_column::solver:
        return q.s.name;
    case job_column::command:
        return q.s.command;
    case job_column::limit_s:
        return std::to_string(q.limit);
    case job_column::shared_runs:
        return std::to_string(q.shared_runs);
    case job_column::memory_mib:
        return std::to_string(q.memory_limit_mib);
    }
    return "";
}

// Stores the column's text, read back as its kind says, in the run; false
// when a number is none, or a limit is 0.
bool store(run_request& q, job_column c, column_kind kind, const std::string& v) {
    long n = 0;
    if (kind != column_kind::text && !(kind == column_kind::count && v == "0") && !positive(v, n))
        return false;
    switch (c) {
    case job_column::instance_file:
        q.instance_file = v;
        break;
    case job_column::instance:
        q.instance = v;
        break;
    case job_column::solver:
        q.s.name = v;
        break;
    case job_column::command:
        q.s.command = v;
        break;
    case job_column::limit_s:
        q.limit = n;
        break;
    case job_column::shared_runs:
        q.shared_runs = n;
        break;
    case job_column::memory_mib:
        q.memory_limit_mib = n;
        break;
    }
    return true;
}

} // namespace

std::string placeholder(job_column c) {
    return "{" + std::to_string(static_cast<int>(c) + 1) + "}";
}

std::string job_line(const run_request& q) {
    std::string line;
    for (std::size_t k = 0; k < column_count; ++k)
        line += (k > 0 ? "\t" : "") + text_of(q, columns[k].column);
    return line + "\n";
}

std::vector<std::string> worker_command(const std::string& program) {
    std::vector<std::string> args = {program, "--run"};
    for (const auto& c : columns) args.push_back(placeholder(c.column));
    return args;
}

std::string returned_folder() {
    return "runs/" + placeholder(job_column::solver) + "/" + placeholder(job_column::instance);
}

bool parse_job(const std::vector<std::string>& args, run_request& q, std::string& error) {
    std::string usage = "--run needs";
    for (const auto& c : columns) usage += std::string(" ") + c.name;
    if (args.size() != column_count) {
        error = usage;
        return false;
    }
    for (std::size_t k = 0; k < column_count; ++k) {
        if (!store(q, columns[k].column, columns[k].kind, args[k])) {
            error = usage + ": " + columns[k].name + " is '" + args[k] + "'";
            return false;
        }
    }
    return true;
}
