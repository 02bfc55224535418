#pragma once
// The figures a benchmark program measures, each with its bound, printed together as one
// table at the end of the run (the benchmark main does that).
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

namespace xr::bench {

// Records `value` in `unit` as the figure `what` (bound 0: none, shown for comparison),
// and as the counter `counter` (default: the unit) of the benchmark's own line, with
// bound_<counter> beside it.
void RecordFigure(benchmark::State &state, const std::string &what, double value, double bound, const char *unit,
                  const char *counter = nullptr);
// A figure worked out from others, such as a ratio; no benchmark line shows it.
void SetFigure(const std::string &what, double value, double bound, const char *unit);
// The value of a figure recorded earlier in this run.
std::optional<double> FigureValue(const std::string &what);

// Prints the table of figures, each next to its bound ("ok" or "OVER"); nothing when
// none was recorded. False when a figure is over its bound.
bool PrintFigures();

} // namespace xr::bench
