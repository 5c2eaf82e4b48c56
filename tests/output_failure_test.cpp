// Failures around the model: write errors, a reader that goes away, input
// that never ends, memory that runs out.

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "scratch.hpp"

namespace {

const std::string bin = PACK2OPB_BIN;
const std::string fixtures = FIXTURE_DIR;

std::string bash(const std::string& script, int* status) {
    return run_shell("bash -c '" + script + "'", status);
}

// A generated instance of n bins and m items, in a file of scratch.
std::string instance_file(const scratch_folder& scratch, int n, int m) {
    std::string path = scratch.file("instance-" + std::to_string(n) + "x" + std::to_string(m));
    int status = 0;
    run_shell(std::string(GEN_INSTANCE_BIN) + " " + std::to_string(n) + " " + std::to_string(m) +
                  " > " + path,
              &status);
    EXPECT_EQ(status, 0);
    return path;
}

TEST(output_failure, write_errors_are_reported) {
    const std::string small = fixtures + "/complete_run.in";
    const scratch_folder scratch;
    const std::string large = instance_file(scratch, 200, 2000); // a model of several buffers
    const struct {
        const char* name;
        std::string command;
        std::string reason;
    } cases[] = {
#ifdef __linux__
        {"a full device, at the final flush", bin + " < " + small + " 2>&1 >/dev/full",
         "No space left on device"},
        {"a full device, in the middle", bin + " < " + large + " 2>&1 >/dev/full",
         "No space left on device"},
#endif
        {"standard output closed", bin + " < " + small + " 2>&1 >&-", "Bad file descriptor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int status = 0;
        std::string err = run_shell(c.command, &status);
        EXPECT_EQ(status, 1);
        // The size line went out before the model; then one message.
        std::string size_line = err.substr(0, err.find('\n') + 1);
        EXPECT_EQ(size_line.rfind("* #variable= ", 0), 0u) << err;
        EXPECT_EQ(err.substr(size_line.size()), "pack2opb: write error: " + c.reason + "\n");
    }
}

TEST(output_failure, a_closed_pipe_ends_the_run_quietly) {
    const scratch_folder scratch;
    const std::string large = instance_file(scratch, 300, 3000);
    const std::string err_path = scratch.file("pipe-err");
    int status = 0;
    std::string out = bash(bin + " < " + large + " 2>" + err_path +
                               " | head -1; echo \"status ${PIPESTATUS[0]}\"",
                           &status);
    EXPECT_EQ(out, "* #variable= 900300 #constraint= 6602\nstatus 141\n"); // 128 + SIGPIPE
    EXPECT_EQ(read_file(err_path), "* #variable= 900300 #constraint= 6602\n");
}

TEST(output_failure, endless_text_after_the_instance_is_never_read) {
    // yes(1) never ends: the run can only finish if the reader stops after
    // the last item.
    int status = 0;
    std::string out =
        bash("{ cat " + fixtures + "/complete_run.in; yes; } | timeout 60 " + bin + " 2>/dev/null",
             &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, read_file(fixtures + "/complete_run.opb"));
}

// It needs a limit on address space, which the sanitizers (that reserve far
// more) and macOS do not take.
#if !defined(PACK2OPB_SANITIZED) && defined(__linux__)
TEST(output_failure, running_out_of_memory_is_reported) {
    // Thirty million items of weights beyond 32 bits (16 bytes each) do not
    // fit in 300 MB of address space.
    int status = 0;
    std::string out =
        bash("{ echo 0 30000000; yes \"i 4294967296 -4294967296\" | head -n 30000000; } | "
             "(ulimit -v 300000; " +
                 bin + " 2>&1)",
             &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "pack2opb: out of memory\n");
}

TEST(output_failure, running_out_of_memory_leaves_no_partial_model) {
    // 100000 bins and a million items: reading takes about 10 MB, and
    // writing 8 MB more for the demands' packed prefixes, which the first
    // 3.5 MB of the model do not need. Under every limit the run either
    // fails before its size line, with one message and no output, or is
    // still writing when its reader has seen 5 MB (128 + SIGPIPE).
    const scratch_folder scratch;
    const std::string instance = scratch.file("many-bins-many-items.in");
    const std::string err_path = scratch.file("many-bins-many-items.err");
    int status = 0;
    bash("{ echo 100000; yes \"b 1500 1500\" | head -n 100000; echo 1000000; "
         "yes \"i 50 50\" | head -n 1000000; } > " +
             instance,
         &status);
    ASSERT_EQ(status, 0);
    const std::string size_line = "* #variable= 100000100000 #constraint= 2200002\n";
    int refused = 0, writing = 0;
    for (int limit_mb = 8; limit_mb <= 40; limit_mb += 2) {
        SCOPED_TRACE(std::to_string(limit_mb) + " MB");
        const std::string out =
            bash("(ulimit -v " + std::to_string(limit_mb * 1024) + "; " + bin + " < " + instance +
                     " 2>" + err_path + " | head -c 5000000 | wc -c; echo \"${PIPESTATUS[0]}\")",
                 &status);
        const std::string err = read_file(err_path);
        if (out == "0\n1\n") {
            EXPECT_EQ(err, "pack2opb: out of memory\n");
            ++refused;
        } else {
            EXPECT_EQ(out, "5000000\n141\n");
            EXPECT_EQ(err, size_line);
            ++writing;
        }
    }
    // The limits span both outcomes.
    EXPECT_GT(refused, 0);
    EXPECT_GT(writing, 0);
}
#endif

} // namespace
