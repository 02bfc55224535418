#pragma once
// Memory figures of this process (Linux): resident size from /proc, heap in use from
// malloc.

namespace xr::bench {

// Resident size now, and its peak since the start or the last reset, in KB; -1 when
// /proc cannot be read.
long ResidentKb();
long PeakResidentKb();
void ResetPeakResident();

// Heap in use: malloc's allocated chunks and the blocks it mapped, in MB.
double HeapInUseMb();

// Gives the free heap back to the system, so that what set-up freed cannot hide the
// growth measured next.
void TrimHeap();

} // namespace xr::bench
