// GoogleTest entry for widget tests: one QApplication for the whole run (offscreen in ctest).
#include "ui/widgets/live_swap.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The offscreen platform says on every window that it cannot pass on size hints or a parent:
// hundreds of lines a shard, which bury a failure in a log read from its end.
QtMessageHandler testMainPreviousHandler = nullptr;
void testMainMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support"))) return;
    if (testMainPreviousHandler) testMainPreviousHandler(type, context, text);
}

// The brief output writes a failure where it happens, among the lines of the later tests; a log
// cut to its last lines would lose it. Each failed test is named again at the end, with where
// and how it first failed.
class TestMainFailureSummary : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { first_.clear(); }
    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (!result.failed() || !first_.empty()) return;
        std::string summary = result.summary();
        if (summary.size() > 400) summary = summary.substr(0, 400) + "…";
        first_ = std::string(result.file_name() ? result.file_name() : "?") + ":" + std::to_string(result.line_number()) + ": " + summary;
    }
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        if (test.result()->Failed())
            failed_.push_back(std::string(test.test_suite_name()) + "." + test.name() + "\n    " + first_);
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override
    {
        if (failed_.empty()) return;
        std::fprintf(stderr, "\nFailed in this run (%zu):\n", failed_.size());
        for (const std::string& line : failed_) std::fprintf(stderr, "  %s\n", line.c_str());
        std::fflush(stderr);
    }

private:
    std::string first_;
    std::vector<std::string> failed_;
};

} // namespace

#ifdef Q_OS_UNIX
#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The brief output of ctest names a test only when it ends: a crash would leave the log
// without the test it happened in. The running test's name is kept where a signal handler
// may read it, and written out when the process dies of a fault or an abort.
struct TestMainFatalSignal {
    int signal;
    const char* name;
};
constexpr TestMainFatalSignal testMainFatalSignals[] = {
    {SIGSEGV, "SEGFAULT"}, {SIGBUS, "SIGBUS"}, {SIGFPE, "SIGFPE"}, {SIGILL, "SIGILL"}, {SIGABRT, "abort"}};
char testMainRunning[1024] = {};
struct sigaction testMainPrevious[NSIG] = {};

void testMainWrite(const char* text) { [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text, std::strlen(text)); }

void testMainOnFatalSignal(int signal, siginfo_t* info, void*)
{
    if (testMainRunning[0] != '\0') {
        testMainWrite("\n*** ");
        for (const TestMainFatalSignal& fatal : testMainFatalSignals)
            if (fatal.signal == signal) testMainWrite(fatal.name);
        testMainWrite(" in ");
        testMainWrite(testMainRunning);
        testMainWrite("\n");
    }
    // The handler that was there before (the default one, or a sanitizer's) takes the signal: a
    // fault comes again as the instruction runs again, an abort or a sent signal is raised anew.
    sigaction(signal, &testMainPrevious[signal], nullptr);
    if (signal == SIGABRT || info->si_code <= 0) raise(signal);
}

class TestMainCrashNames : public ::testing::EmptyTestEventListener {
public:
    TestMainCrashNames()
    {
        // A stack of its own, for a fault that is a stack overflow (a sanitizer may have given
        // one already).
        stack_t alternate{};
        if (sigaltstack(nullptr, &alternate) == 0 && (alternate.ss_flags & SS_DISABLE)) {
            static char stack[64 * 1024];
            alternate = {};
            alternate.ss_sp = stack;
            alternate.ss_size = sizeof stack;
            sigaltstack(&alternate, nullptr);
        }
        struct sigaction action{};
        action.sa_sigaction = &testMainOnFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (const TestMainFatalSignal& fatal : testMainFatalSignals)
            sigaction(fatal.signal, &action, &testMainPrevious[fatal.signal]);
    }

    void OnTestStart(const ::testing::TestInfo& test) override
    {
        const std::string name = std::string(test.test_suite_name()) + "." + test.name();
        std::strncpy(testMainRunning, name.c_str(), sizeof testMainRunning - 1);
    }
    void OnTestEnd(const ::testing::TestInfo&) override { testMainRunning[0] = '\0'; }
};

} // namespace
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testMainPreviousHandler = qInstallMessageHandler(&testMainMessage);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestMainFailureSummary);
    // Every test: a store notice or a change of look never takes the focus from a text field.
    LiveSwap::setFocusTakenHook([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
#ifdef Q_OS_UNIX
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestMainCrashNames);
#endif
    return RUN_ALL_TESTS();
}
