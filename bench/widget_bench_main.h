#pragma once

// The main of a benchmark that paints widgets: an offscreen application around the runs.

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>

#include <algorithm>

#include <benchmark/benchmark.h>

inline int widgetBenchMain(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The mean time of an iteration since the clock started, against the limit it must stay under:
// the counters "limit_ms" and "ratio_to_limit".
inline void reportAgainstLimit(benchmark::State& state, const QElapsedTimer& clock, double limitMs)
{
    const double ms = double(clock.nsecsElapsed()) / 1e6 / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["limit_ms"] = limitMs;
    state.counters["ratio_to_limit"] = ms / limitMs;
}
