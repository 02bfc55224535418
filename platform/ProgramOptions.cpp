/*
 * Answers --help and --version before anything else starts. Arguments are scanned up to "--". Help
 * is printed at once; version is printed only after the whole scan has found no help request.
 */
#include "ProgramOptions.h"

#include <cstdio>
#include <cstring>

namespace xr::platform {

const char *ProductVersion() { return XR_PRODUCT_VERSION; }

std::optional<int> AnswerHelpOrVersion(int argc, const char *const *argv, const char *program, const char *help)
{
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strcmp(a, "--") == 0)
            break;
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            std::fputs(help, stdout);
            std::fflush(stdout);
            return 0;
        }
        // --version is only remembered, so a later --help still wins: "--version -h" prints the
        // help text.
        version = version || std::strcmp(a, "--version") == 0;
    }
    if (!version)
        return std::nullopt;
    std::printf("%s (XR Report Interface) %s\n", program, ProductVersion());
    std::fflush(stdout);
    return 0;
}

} // namespace xr::platform
