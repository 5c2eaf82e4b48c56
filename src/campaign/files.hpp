// The campaign's files: read whole, written whole under their final name
// only once complete, and the folders they go in.
#pragma once

#include <string>
#include <vector>

// The whole of the file at path; false when it cannot be read.
bool read_whole(const std::string& path, std::string& text);

// Writes text to path through a file beside it renamed over it: a reader,
// or a run interrupted meanwhile, sees the old file or the new one whole.
// False with errno set when any write, the close or the rename fails.
bool write_atomically(const std::string& path, const std::string& text);

// Copies the file at from to path the same way, keeping its permission bits.
bool copy_atomically(const std::string& from, const std::string& path);

// Makes the folder and those above it that are missing; false with errno set.
bool make_dirs(const std::string& path);

// The names in the folder at path, "." and ".." left out, sorted; empty when
// it cannot be read.
std::vector<std::string> names_in(const std::string& path);

// Whether path is a regular file.
bool is_file(const std::string& path);

// The last line of text that holds more than blanks, without its line end.
std::string last_line(const std::string& text);

// Where the program is: its path as given when it holds a "/", else the
// first executable file of that name in a folder of PATH; "" when none is.
std::string find_program(const std::string& program);

// The last part of a path, and that part without its last extension.
std::string base_name(const std::string& path);
std::string stem(const std::string& path);
