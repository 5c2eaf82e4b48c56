// A test of a scratch folder for scratch_test to run as its own program:
// it writes a file in its folder, prints the folder's path, then passes, or
// fails when SCRATCH_PROBE is "fail".
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "run_program.hpp"
#include "scratch.hpp"

TEST(probe, writes_a_file) {
    const scratch_folder scratch;
    write_file(scratch.file("made"), "made by the probe\n");
    std::printf("folder %s\n", scratch.path.c_str());
    const char* how = std::getenv("SCRATCH_PROBE");
    EXPECT_NE(std::string(how ? how : ""), "fail") << "failing, as asked";
}
