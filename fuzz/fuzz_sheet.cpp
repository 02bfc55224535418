// The spreadsheet loader beneath TSheetView::Read on any file. FreeXL runs in a child
// process there; what the child meets must never reach this process, and the sheet is
// either refused or complete.
#include "FuzzSupport.h"
#include "TSheetView.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <pthread.h>
#include <sanitizer/common_interface_defs.h>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // A failure inside the child is the case under test, not a finding of the fuzzer:
    // the child dies quietly instead of reporting through libFuzzer's handlers.
    pthread_atfork(nullptr, nullptr, [] {
        __sanitizer_set_death_callback(nullptr);
        std::signal(SIGALRM, SIG_DFL);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2); // and without its report
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static xr::fuzz::InputFile file;
    const auto cells = TSheetView::LoadCells(file.Write(data, size));
    if (cells && cells->size() != TSheetView::MaxRows * TSheetView::MaxCols)
        std::abort();
    return 0;
}
