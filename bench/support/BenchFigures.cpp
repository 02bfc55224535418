/*
 * Keeps the run's figures in one process-wide map keyed by name, filled by RecordFigure and
 * SetFigure and read by FigureValue and PrintFigures. The map is ordered, so the table lists
 * figures by name, and recording a name again replaces its value.
 */
#include "BenchFigures.h"

#include <cstdio>
#include <map>

namespace xr::bench {

namespace {

struct Figure {
    double value;
    double bound; // 0: no bound
    const char *unit;
};
std::map<std::string, Figure> &figures()
{
    static std::map<std::string, Figure> f;
    return f;
}

} // namespace

void RecordFigure(benchmark::State &state, const std::string &what, double value, double bound, const char *unit,
                  const char *counter)
{
    SetFigure(what, value, bound, unit);
    // Without a counter name the unit names the counter, so two such figures in one unit on one
    // benchmark share a counter.
    const std::string name = counter ? counter : unit;
    state.counters[name] = value;
    if (bound > 0)
        state.counters["bound_" + name] = bound;
}

void SetFigure(const std::string &what, double value, double bound, const char *unit)
{
    figures()[what] = {value, bound, unit};
}

std::optional<double> FigureValue(const std::string &what)
{
    const auto f = figures().find(what);
    return f == figures().end() ? std::nullopt : std::optional<double>(f->second.value);
}

bool PrintFigures()
{
    if (figures().empty())
        return true;
    std::printf("\n%-55s %12s %12s\n", "figure (median)", "measured", "bound");
    bool allWithin = true;
    for (const auto &[what, f] : figures()) {
        // A figure without a bound always passes; with bound 300, a value of 250 prints "ok" and
        // 310 prints "OVER".
        const bool within = f.bound <= 0 || f.value <= f.bound;
        allWithin = allWithin && within;
        char bound[32] = "-";
        if (f.bound > 0)
            std::snprintf(bound, sizeof bound, "%.0f %s", f.bound, f.unit);
        std::printf("%-55s %9.1f %-2s %12s %s\n", what.c_str(), f.value, f.unit, bound,
                    f.bound > 0 ? (within ? "ok" : "OVER") : "");
    }
    return allWithin;
}

} // namespace xr::bench
