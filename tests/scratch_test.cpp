// A test's scratch folder: under TMPDIR, or /tmp when TMPDIR is unset or
// empty; gone with its files after a test that passes, kept and named after
// one that fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "run_program.hpp"
#include "scratch.hpp"

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

TEST(scratch, under_tmpdir_or_else_tmp) {
    const char* was = std::getenv("TMPDIR");
    const std::string saved = was ? was : "";
    const struct {
        const char* name;
        const char* tmpdir; // nullptr: unset
        std::string root;
    } cases[] = {
        {"unset", nullptr, "/tmp"},
        {"empty", "", "/tmp"},
        {"set", "/var/tmp", "/var/tmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.tmpdir)
            setenv("TMPDIR", c.tmpdir, 1);
        else
            unsetenv("TMPDIR");
        EXPECT_EQ(temp_root(), c.root);
    }
    if (was)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST(scratch, removed_after_a_pass_kept_and_named_after_a_failure) {
    const scratch_folder scratch; // the probe's TMPDIR
    const struct {
        const char* how;
        int status;
        bool kept;
    } cases[] = {{"pass", 0, false}, {"fail", 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const run_result r =
            run_program("/usr/bin/env",
                        {"TMPDIR=" + scratch.path, std::string("SCRATCH_PROBE=") + c.how,
                         SCRATCH_PROBE_BIN, "--gtest_color=no"},
                        "");
        EXPECT_EQ(r.exit_status, c.status) << r.out << r.err;
        const std::size_t at = r.out.find("folder ");
        ASSERT_NE(at, std::string::npos) << r.out;
        const std::string folder = r.out.substr(at + 7, r.out.find('\n', at) - at - 7);
        // Named for the test, in the TMPDIR it was given.
        EXPECT_EQ(folder.rfind(scratch.path + "/pack2opb-test-probe.writes_a_file-", 0), 0u)
            << folder;
        EXPECT_EQ(exists(folder + "/made"), c.kept);
        EXPECT_EQ(exists(folder), c.kept);
        const std::string said = "the test failed: its files are kept in " + folder + "\n";
        EXPECT_EQ(r.err.find(said) != std::string::npos, c.kept) << r.err;
    }
}

} // namespace
