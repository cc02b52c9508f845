// The screens whose lists grow with the years, opened on the large demo company in the program
// as it runs (its services, the main window, the shell), each in a fresh process on a copy of
// its user's synchronised store: the operation centre's region chat (gina.coc, OC North, the
// company's years of messages), the logbook of anna.pilot (five years of flights) and the
// activity list of ada.creator (the server's log of every write). For each, the time from the
// click until the screen shows what it is for, and the longest stall of the event loop from
// the click until a second after (the read mark, pictures, late rebuilds). Beside them, with
// the chat open, a message arriving in it from a synchronisation, and a key typed into the
// activity list's search until its answer shows. The limits: a
// screen opens within 300 ms and never stalls the loop for more than 200 ms; a message costs
// under 16 ms of the interface thread. Every run checks what the screen shows.
// "--screen-open-child SCREEN FOLDER" is one such run.
#include "large_program.h"
#include "widget_bench_main.h"

#include "comms/comms_lookups.h"
#include "ui/activity/activity_screen.h"
#include "ui/comms/chat_bubble.h"
#include "ui/comms/chat_message_list.h"
#include "ui/comms/chat_view.h"
#include "ui/comms/comms_screen.h"
#include "ui/logbook/logbook_screen.h"
#include "ui/widgets/repo_builder.h"

#include "tests/ui_stall_watch.h"

#include <benchmark/benchmark.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kChildFlag = "--screen-open-child";
constexpr double kOpenLimitMs = 300;
constexpr double kStallLimitMs = 200;
constexpr double kMessageLimitMs = 16;

struct ScreenCase {
    const char* screen;
    const char* username;
};
// In the order of the benchmark's argument.
constexpr ScreenCase kCases[] = {{"chat", "gina.coc"}, {"logbook", "anna.pilot"}, {"activity", "ada.creator"}};

// What a child measured: the time to the finished screen, the longest stall, what it checked
// (a count of what it shows; 0 for a failure) and the second action's time and stall.
struct Opened {
    double ms = -1;
    double stallMs = 0;
    double checked = 0;
    double nextMs = 0;
    double nextStallMs = 0;
};

void report(const Opened& o)
{
    std::printf("%.3f %.3f %.0f %.3f %.3f\n", o.ms, o.stallMs, o.checked, o.nextMs, o.nextStallMs);
    std::fflush(stdout);
}

double msSince(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e6; }

// The id of the region chat the centre's people call OC North.
QString northChat(const Repo& repo)
{
    for (const CocRegion& region : CommsLookups::cocRegions(repo))
        if (region.displayName() == QLatin1String("North")) return region.id();
    return {};
}

// A message from a synchronisation, the newest of the chat: a copy of its latest one under a new id.
SyncRecord arriving(const Repo& repo, const QString& chatId, int n)
{
    const QList<ChatMessage> messages = CommsLookups::messagesOf(repo, chatId, QString());
    Json json = messages.back().record().toJson();
    JsonObject& object = json.as_object();
    object["id"] = toJson(QStringLiteral("chatMessage:bench-%1").arg(n));
    object.erase("seq");
    JsonObject& fields = object["f"].as_object();
    fields["at"].as_object()["v"] = toJson(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    fields["text"].as_object()["v"] = toJson(QStringLiteral("Bench message %1").arg(n));
    return SyncRecord::fromJson(json);
}

Opened openChat(LargeProgram::Running& program)
{
    Opened out;
    const QString chatId = northChat(program.repo());
    if (chatId.isEmpty()) return out;
    QElapsedTimer clock;
    auto watch = std::make_unique<UiTest::StallWatch>();
    clock.start();
    program.shell()->select(QStringLiteral("comms"));
    auto* comms = program.window->findChild<CommsScreen*>();
    if (!comms) return out;
    comms->openChat(chatId);
    ChatMessageList* list = nullptr;
    const bool shown = LargeProgram::runUntil([&] {
        auto* view = program.window->findChild<ChatView*>();
        list = view ? view->findChild<ChatMessageList*>() : nullptr;
        return list && list->isVisible() && list->builtCount() > 0 && !list->findChildren<ChatBubble*>().isEmpty();
    }, 60000);
    if (!shown) return out;
    out.ms = msSince(clock);
    LargeProgram::runFor(1000);
    out.stallMs = double(watch->longest().count());
    out.checked = list->messageCount();

    // A message of this chat, then one of another chat: the stall of each is what it costs.
    int bubbles = int(list->findChildren<ChatBubble*>().size());
    watch = std::make_unique<UiTest::StallWatch>();
    clock.restart();
    program.repo().mergeRemote({arriving(program.repo(), chatId, 1)});
    if (!LargeProgram::runUntil([&] { return int(list->findChildren<ChatBubble*>().size()) == bubbles + 1; }, 10000)) return {};
    out.nextMs = msSince(clock);
    LargeProgram::runFor(300);
    out.nextStallMs = double(watch->longest().count());
    return out;
}

Opened openLogbook(LargeProgram::Running& program)
{
    Opened out;
    QElapsedTimer clock;
    UiTest::StallWatch watch;
    clock.start();
    program.shell()->select(QStringLiteral("logbook"));
    LogbookScreen* screen = nullptr;
    const bool shown = LargeProgram::runUntil([&] {
        screen = program.window->findChild<LogbookScreen*>();
        return screen && screen->isVisible() && screen->findChild<QWidget*>(QStringLiteral("logbook-summary"));
    }, 60000);
    if (!shown) return out;
    out.ms = msSince(clock);
    LargeProgram::runFor(1000);
    out.stallMs = double(watch.longest().count());
    // The day cards of the period, and the summary above them.
    out.checked = double(screen->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^logbook-day-"))).size()) + 1;
    return out;
}

Opened openActivity(LargeProgram::Running& program)
{
    Opened out;
    QElapsedTimer clock;
    auto watch = std::make_unique<UiTest::StallWatch>();
    clock.start();
    program.shell()->select(QStringLiteral("activity"));
    ActivityScreen* screen = nullptr;
    bool fetched = false;
    const bool shown = LargeProgram::runUntil([&] {
        if (!screen && (screen = program.window->findChild<ActivityScreen*>()))
            QObject::connect(screen, &ActivityScreen::fetched, screen, [&fetched] { fetched = true; });
        return screen && fetched && screen->findChild<QWidget*>(QStringLiteral("activity-event-0"));
    }, 60000);
    if (!shown) return out;
    out.ms = msSince(clock);
    LargeProgram::runFor(1000);
    out.stallMs = double(watch->longest().count());
    out.checked = double(screen->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^activity-event-"))).size());

    // A key typed into the search: the list shows the answer to it.
    auto* search = screen->findChild<QLineEdit*>(QStringLiteral("activity-search"));
    if (!search) return {};
    search->setFocus();
    fetched = false;
    watch = std::make_unique<UiTest::StallWatch>();
    clock.restart();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(search, &press);
    QCoreApplication::sendEvent(search, &release);
    if (!LargeProgram::runUntil([&] { return fetched && !screen->loading(); }, 60000)) return {};
    LargeProgram::runFor(50);
    out.nextMs = msSince(clock);
    LargeProgram::runFor(500);
    out.nextStallMs = double(watch->longest().count());
    return out;
}

int runChild(int argc, char** argv, const std::string& screen, const QString& folder)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::unique_ptr<LargeProgram::Running> program = LargeProgram::start(folder);
    Opened out;
    if (program) {
        if (screen == "chat") out = openChat(*program);
        else if (screen == "logbook") out = openLogbook(*program);
        else if (screen == "activity") out = openActivity(*program);
        // What the person sees is drawn.
        if (out.ms >= 0) benchmark::DoNotOptimize(program->window->grab());
    }
    report(out);
    std::_Exit(out.ms >= 0 ? 0 : 1);
}

void BM_OpenAScreenOfTheYears(benchmark::State& state)
{
    const ScreenCase& c = kCases[state.range(0)];
    state.SetLabel(std::string(c.screen) + " as " + c.username);
    std::vector<double> opens, stalls, nexts, nextStalls;
    double checked = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString folder = LargeProgram::copyOf(c.username, dir);
        const QList<QByteArray> words = BenchSupport::childWords({QString::fromLatin1(kChildFlag), QString::fromLatin1(c.screen), folder}, 5,
                                                                 600000, c.screen, LargeProgram::childEnvironment(c.username));
        if (words.isEmpty() || words.value(2).toDouble() <= 0) {
            state.SkipWithError("the screen did not show what it is for");
            return;
        }
        opens.push_back(words.value(0).toDouble());
        stalls.push_back(words.value(1).toDouble());
        checked = words.value(2).toDouble();
        nexts.push_back(words.value(3).toDouble());
        nextStalls.push_back(words.value(4).toDouble());
        state.SetIterationTime(opens.back() / 1e3);
    }
    state.counters["open_ms"] = BenchSupport::median(opens);
    state.counters["open_limit_ms"] = kOpenLimitMs;
    state.counters["longest_stall_ms"] = BenchSupport::median(stalls);
    state.counters["stall_limit_ms"] = kStallLimitMs;
    state.counters["shown"] = checked;
    if (std::strcmp(c.screen, "chat") == 0) {
        state.counters["message_ms"] = BenchSupport::median(nexts);
        state.counters["message_stall_ms"] = BenchSupport::median(nextStalls);
        state.counters["message_limit_ms"] = kMessageLimitMs;
    } else if (std::strcmp(c.screen, "activity") == 0) {
        state.counters["search_key_ms"] = BenchSupport::median(nexts);
        state.counters["search_stall_ms"] = BenchSupport::median(nextStalls);
    }
}
BENCHMARK(BM_OpenAScreenOfTheYears)->ArgName("screen")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], kChildFlag) == 0) return runChild(argc, argv, argv[2], QString::fromLocal8Bit(argv[3]));
    return widgetBenchMain(argc, argv);
}
