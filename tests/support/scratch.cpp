// A test's scratch folder: made with mkdtemp under TMPDIR, removed at the
// end of a passing test, kept and named when the test fails.
#include "scratch.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <system_error>
#include <vector>

std::string temp_root() {
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

namespace {

// The running test's suite and name, with the '/' of parameterised tests
// made '-', so that the name is one file name; "none" outside a test.
std::string test_name() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
    for (char& c : name)
        if (c == '/') c = '-';
    return name;
}

} // namespace

scratch_folder::scratch_folder() {
    std::string pattern = temp_root() + "/pack2opb-test-" + test_name() + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("cannot make a folder like " + pattern);
    path = buffer.data();
}

scratch_folder::~scratch_folder() {
    if (testing::Test::HasFailure()) {
        std::fprintf(stderr, "the test failed: its files are kept in %s\n", path.c_str());
        return;
    }
    std::error_code error;
    std::filesystem::remove_all(path, error);
    if (error) ADD_FAILURE() << "cannot remove " << path << ": " << error.message();
}

std::string scratch_folder::file(const std::string& name) const {
    return path + "/" + name;
}
