/*
 * Reads memory figures from /proc/self and glibc's malloc; a missing file or line gives -1.
 */
#include "BenchMemory.h"

#include <QFile>

#include <cstring>
#include <malloc.h>

namespace xr::bench {

namespace {

// A "Name:   1234 kB" line of /proc/self/status.
long statusKb(const char *name)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(qsizetype(std::strlen(name))).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

long ResidentKb() { return statusKb("VmRSS:"); }
long PeakResidentKb() { return statusKb("VmHWM:"); }

void ResetPeakResident()
{
    // Writing 5 resets the peak (VmHWM) to the current resident size.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double HeapInUseMb()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

void TrimHeap() { malloc_trim(0); }

} // namespace xr::bench
