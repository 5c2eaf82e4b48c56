// The decoder's exit statuses, one name each: what a script that runs it
// branches on.
#pragma once

enum class decode_exit {
    valid = 0,            // a valid packing was printed
    solver_wrong = 1,     // the answer violates the instance, or first fit refutes its claim
    usage_error = 2,      // usage, unreadable files, a malformed instance, writes, memory
    no_solution = 3,      // the solver reported no solution, or gave no values
    malformed_answer = 4, // the answer is no solver's whole answer for this instance
};

constexpr int code(decode_exit e) {
    return static_cast<int>(e);
}
