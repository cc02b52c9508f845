#pragma once

// The main of a benchmark that paints widgets: an offscreen application around the runs.

#include <QApplication>
#include <QByteArray>

#include <benchmark/benchmark.h>

inline int widgetBenchMain(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
