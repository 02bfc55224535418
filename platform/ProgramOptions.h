#pragma once
// --help and --version, answered as command-line programs answer them: the text on
// standard output, exit status 0, before the program starts anything else (no
// application object, no window, no file touched).
#include <optional>

namespace xr::platform {

// The product's version number ("1.0.0.1"), the one the main window's caption shows.
const char *ProductVersion();

// When an argument before "--" is --help (or -h), prints `help`; else when one is
// --version, prints "<program> (XR Report Interface) <version>". Returns 0 after
// printing, nullopt when neither was asked for.
std::optional<int> AnswerHelpOrVersion(int argc, const char *const *argv, const char *program, const char *help);

} // namespace xr::platform
