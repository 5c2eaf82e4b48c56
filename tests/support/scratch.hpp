// A folder of one test's own under TMPDIR (or /tmp) for the files it makes:
// removed with everything in it when the test passes, kept when it fails,
// with a line on standard error that says where, so the failure can be
// studied.
#pragma once

#include <string>

// The folder that temporary files go in: TMPDIR, or /tmp when it is unset
// or empty.
std::string temp_root();

// Made at once, named for the running test (pack2opb-test-SUITE.NAME-XXXXXX
// under temp_root()); a test makes one and names its files in it.
struct scratch_folder {
    std::string path;

    scratch_folder();
    ~scratch_folder();
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;

    // path + "/" + name.
    std::string file(const std::string& name) const;
};
