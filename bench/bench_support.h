#pragma once

// What the benchmarks share to measure: medians, the process's resident size and CPU time,
// keeping a process on one core, running the benchmark's own program afresh for a figure, the
// display to draw on and the load of the machine a figure was taken at.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace BenchSupport {

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The process's resident bytes now.
inline std::int64_t residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// The process's CPU time so far, user and system, in microseconds.
inline std::int64_t cpuMicros()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1'000'000LL + usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
}

inline double cpuSeconds() { return double(cpuMicros()) / 1e6; }

// Keeps the calling thread, and the threads it starts later, on the core it runs on.
inline void keepOnThisCore()
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
}

// The words a fresh process of this program printed, run with the arguments: exactly `words`
// of them, or none when it failed, took longer than the bound or printed something else (its
// error output then goes to this one's, under the name given).
inline QList<QByteArray> childWords(const QStringList& arguments, int words, int boundMillis, const char* name,
                                    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    const bool finished = child.waitForFinished(boundMillis);
    const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
    if (finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && out.size() == words) return out;
    std::fprintf(stderr, "%s child: %s\n", name, child.readAllStandardError().right(2000).constData());
    return {};
}

// The X display the benchmarks draw on: DISPLAY when set, else an Xvfb of this program's own,
// started at the first call and ended with the program; empty when none could be had.
inline QString display()
{
    static const QString shown = [] {
        const QString given = qEnvironmentVariable("DISPLAY");
        if (!given.isEmpty()) return given;
        static QProcess xvfb;
        xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp")});
        if (!xvfb.waitForReadyRead(20000)) {
            std::fprintf(stderr, "no display: Xvfb did not start (%s)\n", qPrintable(xvfb.errorString()));
            return QString();
        }
        std::atexit([] {
            xvfb.terminate();
            xvfb.waitForFinished(5000);
        });
        return QStringLiteral(":") + QString::fromLatin1(xvfb.readLine().trimmed());
    }();
    return shown;
}

// The load the machine was under while the figures were taken: the run-queue average of the
// last minute against the processors this process may use. A figure on one core taken while
// the other cores are busy reads slower than on a quiet machine.
inline void reportLoad(benchmark::State& state)
{
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) state.counters["load_1min"] = load[0];
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) state.counters["cpus"] = CPU_COUNT(&allowed);
}

} // namespace BenchSupport
