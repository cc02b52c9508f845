#pragma once

// A person's day with the real program: the demo company on a devserver of its own (seeded once
// per test program, copied for every journey), the program's whole window as the host builds it,
// signed in through a one-time link as a demo user, driven through the controls a person uses.
//
// Every journey runs twice (JourneyMode): online, and with the server away from the end of its
// first step (afterFirstStep()) to its last (beforeLastStep()), the program closed and opened
// again in between (midway()). Both runs end with the same checks; finish() then proves that
// the server and a second device signed in as the same person hold what the program holds.
//
// Time: the program's and the server's clocks are hand-driven and start at ten in the morning
// of the wall clock's day (journeyStartMillis); settle() moves both on so that the program's
// timers (the sync after a change, the retries) fire.

#include "devserver_support.h"
#include "helpers/flight_replay.h"
#include "services/qt_device_sensors.h"
#include "services/app_services.h"
#include "services/flight_recorder.h"
#include "services/repo.h"
#include "services/sync_service.h"
#include "support/message_log.h"
#include "support/screen_harness.h"
#include "util/dates.h"
#include "ui/shell/app_window.h"
#include "ui/shell/root_app.h"
#include "ui/shell/shell_view.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/section_card.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QNmeaPositionInfoSource>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QPointer>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace Journey {

enum class JourneyMode { online, offline };

inline std::string modeName(const ::testing::TestParamInfo<JourneyMode>& info)
{
    return info.param == JourneyMode::online ? "Online" : "WithTheServerAway";
}

// Where a journey's clocks start: ten in the morning of the company's day, whenever the test
// runs, so that a journey never crosses midnight nor meets a crew off duty. The date is the wall
// clock's own, which the screens that read the wall clock share. The seed keeps it, so that
// journeys run after midnight on a company seeded before it still share its day.
inline std::int64_t morningOfToday()
{
    return QDateTime(localNow().date(), QTime(10, 0), localZone()).toMSecsSinceEpoch();
}

// The demo company seeded once into a folder; journeys copy it. Under ctest one setup test
// seeds it for every shard (BRENVALDA_JOURNEY_COMPANY names the folder, seedCompanyInto()
// fills it); a test program run on its own seeds a folder of its own.
struct SeededCompany {
    QString folder;
    std::unique_ptr<QTemporaryDir> own;
    std::vector<DevServer::DemoUser> users;
    std::int64_t startMillis = 0;
};

inline constexpr const char* kCompanyUsersFile = "journey-users.json";

// Seeds the folder (emptied first) for journeys starting at `startMillis`, and writes the demo
// users and that start last, the sign that it is whole.
inline std::vector<DevServer::DemoUser> seedCompanyInto(const QString& folder, std::int64_t startMillis = morningOfToday())
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    std::vector<DevServer::DemoUser> users;
    {
        ServiceTest::DevServerHarness server(folder.toStdString());
        // The demo's day as written half an hour before the journeys begin.
        server.clock.advance(startMillis - 30 * 60'000LL - ServiceTest::kStartMillis);
        users = server.seedDemo();
    }
    ServiceTest::writeSeedNote(folder + QLatin1Char('/') + QLatin1String(kCompanyUsersFile),
                               JsonObject{{"startMillis", startMillis}, {"users", ServiceTest::demoUsersJson(users)}});
    return users;
}

// The company seeded once for every shard (or by this program when there is none).
inline const SeededCompany& sharedCompany()
{
    static const SeededCompany company = [] {
        SeededCompany c;
        c.folder = qEnvironmentVariable("BRENVALDA_JOURNEY_COMPANY");
        const boost::json::value read = ServiceTest::readSeedNote(c.folder, kCompanyUsersFile);
        // A folder seeded by an older harness, or none: this program seeds a company of its own.
        if (read.is_object() && read.as_object().contains("startMillis")) {
            const boost::json::object& whole = read.as_object();
            c.startMillis = whole.at("startMillis").to_number<std::int64_t>();
            c.users = ServiceTest::demoUsersFrom(whole.at("users").as_array());
            return c;
        }
        c.own = makeTestDir();
        c.folder = c.own->path() + QStringLiteral("/company");
        c.startMillis = morningOfToday();
        c.users = seedCompanyInto(c.folder, c.startMillis);
        return c;
    }();
    return company;
}

// A company of this program's own, seeded for journeys starting at `startMillis` (half an hour
// before), once per start.
inline const SeededCompany& ownCompanyAt(std::int64_t startMillis)
{
    static std::map<std::int64_t, std::unique_ptr<SeededCompany>> companies;
    std::unique_ptr<SeededCompany>& c = companies[startMillis];
    if (!c) {
        c = std::make_unique<SeededCompany>();
        c->own = makeTestDir();
        c->folder = c->own->path() + QStringLiteral("/company");
        c->startMillis = startMillis;
        c->users = seedCompanyInto(c->folder, startMillis);
    }
    return *c;
}

// The company's day of a moment.
inline QDate companyDayOf(std::int64_t millis) { return toLocal(QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC)).date(); }

// The shared company while its day is the wall clock's. Screens that read the wall clock show
// its day, so a run that goes on past midnight seeds a company of the new day for the journeys
// after it, rather than drive yesterday's company under today's date.
inline const SeededCompany& seededCompany()
{
    const SeededCompany& shared = sharedCompany();
    return companyDayOf(shared.startMillis) == localNow().date() ? shared : ownCompanyAt(morningOfToday());
}

inline std::int64_t journeyStartMillis() { return seededCompany().startMillis; }

// Half past eight in the evening of the company's day: journeys of a company seeded then.
inline std::int64_t eveningOfToday()
{
    return QDateTime(companyDayOf(journeyStartMillis()), QTime(20, 30), localZone()).toMSecsSinceEpoch();
}

// The demo company seeded for journeys that start at another hour of its day.
inline const SeededCompany& seededCompanyAt(std::int64_t startMillis)
{
    return startMillis == journeyStartMillis() ? seededCompany() : ownCompanyAt(startMillis);
}

// A journey takes a few minutes at most, also on a loaded machine: one about to begin just before
// midnight waits for the new day, so that the wall clock's date cannot change under it.
inline void waitPastMidnightIfClose()
{
    constexpr int kLongestJourneySeconds = 240;
    const QDateTime now = localNow();
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0), localZone());
    const qint64 left = now.secsTo(midnight);
    if (left < kLongestJourneySeconds) QThread::sleep(static_cast<unsigned long>(left + 1));
}

// An NMEA sentence moved to another moment: its time (and the date of an RMC) rewritten, its
// checksum made again.
inline QByteArray retimed(const QByteArray& sentence, const QDateTime& at)
{
    const qsizetype star = sentence.indexOf('*');
    QList<QByteArray> fields = sentence.mid(1, star < 0 ? -1 : star - 1).split(',');
    if (fields.size() < 2) return sentence;
    const QDateTime utc = at.toUTC();
    fields[1] = utc.toString(QStringLiteral("HHmmss.zzz")).left(9).toLatin1();
    if (fields[0] == "GPRMC" && fields.size() > 9) fields[9] = utc.toString(QStringLiteral("ddMMyy")).toLatin1();
    const QByteArray body = fields.join(',');
    unsigned char sum = 0;
    for (const char c : body) sum ^= static_cast<unsigned char>(c);
    return '$' + body + '*' + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper();
}

// A record as the server and the devices hold it: its field values as compact JSON.
using RecordValues = std::map<std::string, std::string>;

// A value as compact JSON, numbers to 12 digits: the last bit of a double may differ between
// what a device computed and what the server read back from its text.
inline std::string comparable(const boost::json::value& v)
{
    if (v.is_double()) return QString::number(v.as_double(), 'g', 12).toStdString();
    if (const auto* o = v.if_object()) {
        std::string out = "{";
        for (const auto& f : *o) out += std::string(f.key()) + ":" + comparable(f.value()) + ",";
        return out + "}";
    }
    if (const auto* a = v.if_array()) {
        std::string out = "[";
        for (const auto& e : *a) out += comparable(e) + ",";
        return out + "]";
    }
    return boost::json::serialize(v);
}

// What goes wrong beside the steps of a journey: requests the server has no route for (its
// router answers them 404 or 405 without a handler), and calls Qt cannot make (an invoked method
// or a connected signal that does not exist). Either fails the journey.
class JourneyFaults {
public:
    static JourneyFaults& instance()
    {
        static JourneyFaults faults;
        return faults;
    }
    void listen()
    {
        clear();
        previous_ = qInstallMessageHandler(&JourneyFaults::qtMessage);
    }
    void stopListening() { qInstallMessageHandler(previous_); }
    void clear()
    {
        std::lock_guard lock(mutex_);
        said_.clear();
    }
    // A line of the server's request log; those of its router's own answers end in the status.
    void serverLine(const std::string& line)
    {
        static const std::regex unrouted(R"(^\S+ \S+ (404|405)$)");
        if (!std::regex_match(line, unrouted)) return;
        std::lock_guard lock(mutex_);
        said_.push_back("the server has no route for " + line);
    }
    std::vector<std::string> said()
    {
        std::lock_guard lock(mutex_);
        return said_;
    }

private:
    static void qtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        JourneyFaults& self = instance();
        if (type == QtWarningMsg || type == QtCriticalMsg)
            for (const char* fault : {"No such method", "No such signal", "No such slot", "QMetaObject::invokeMethod"})
                if (text.contains(QLatin1String(fault))) {
                    std::lock_guard lock(self.mutex_);
                    self.said_.push_back(text.toStdString());
                    break;
                }
        if (self.previous_) self.previous_(type, context, text);
    }
    std::mutex mutex_;
    std::vector<std::string> said_;
    QtMessageHandler previous_ = nullptr;
};

class JourneyTest : public ServiceTest::DevServerTest, public ::testing::WithParamInterface<JourneyMode> {
protected:
    JourneyTest()
    {
        waitPastMidnightIfClose();
        advance(journeyStartMillis() - ServiceTest::kStartMillis);
        JourneyFaults::instance().listen();
    }

    void TearDown() override
    {
        closeProgram();
        applyDisplayTheme(ResolvedDisplay::night);
        UiTest::pump();
        JourneyFaults::instance().stopListening();
        for (const std::string& fault : JourneyFaults::instance().said()) ADD_FAILURE() << fault;
        DevServerTest::TearDown();
    }

    // A server of the journey on the data folder: its request log is watched for requests it
    // has no route for.
    std::unique_ptr<ServiceTest::DevServerHarness> journeyServer(const std::string& dataDir)
    {
        DevServer::ServerOptions options;
        options.log = [](const std::string& line) { JourneyFaults::instance().serverLine(line); };
        return makeServer(dataDir, std::move(options));
    }

    bool offline() const { return GetParam() == JourneyMode::offline; }

    // The person's duties of today as the crew had not started them yet, withdrawn as a
    // deleted duty is (its id comes back when the roster's duty is started), so that the journey
    // begins with that start. Only this journey's copy of the company changes.
    void dutyNotStartedYet(const DevServer::DemoUser& user)
    {
        const std::string today = isoDate(companyDayOf(journeyStartMillis())).toStdString();
        std::vector<std::string> started;
        {
            auto db = server->server().database().lock();
            for (const DevServer::StoredRecord& duty : DevServer::RecordStore::ofType(db, "duty")) {
                const auto value = [&](std::string_view key) -> const Json* {
                    const Json* field = duty.fields.if_contains(key);
                    return field && field->is_object() ? field->as_object().if_contains("v") : nullptr;
                };
                const Json* deleted = value("_deleted");
                const Json* date = value("date");
                if ((deleted && *deleted == Json(true)) || !date || !date->is_string() || date->as_string() != today) continue;
                for (const auto& field : duty.fields) {
                    if (!field.key().starts_with("crew.")) continue;
                    const Json* seat = value(field.key());
                    const Json* holder = seat && seat->is_object() ? seat->as_object().if_contains("userId") : nullptr;
                    if (holder && holder->is_string() && holder->as_string() == user.userId) {
                        started.push_back(duty.id);
                        break;
                    }
                }
            }
        }
        ASSERT_FALSE(started.empty()) << "the demo gives " << user.username << " no duty today";
        for (const std::string& id : started) store(id, "duty", {{"_deleted", true}});
    }

    // The demo company on this journey's own server; the demo user of that name. With a start,
    // the company seeded for that hour of the day, the clocks moved on to it.
    DevServer::DemoUser company(const std::string& username, std::optional<std::int64_t> startMillis = std::nullopt)
    {
        const SeededCompany& seeded = startMillis ? seededCompanyAt(*startMillis) : seededCompany();
        if (clock.nowMillis() < seeded.startMillis) advance(seeded.startMillis - clock.nowMillis());
        folders.push_back(makeTestDir());
        ServiceTest::copyFolder(seeded.folder, folders.back()->path());
        server = journeyServer(folders.back()->path().toStdString());
        server->clock.advance(clock.nowMillis() - server->clock.nowMillis());
        startSeq_ = currentSeq();
        for (const DevServer::DemoUser& u : seeded.users)
            if (u.username == username) return u;
        ADD_FAILURE() << "no demo user " << username;
        return {};
    }

    // The program as the host starts it, signed in through the user's one-time link; waits for
    // the shell and the first synchronisation.
    void openProgram(const DevServer::DemoUser& user, int width = 1280, int height = 800)
    {
        person_ = user;
        programFolder_ = makeTestDir();
        startProgram({server->signInLink(user.userId)}, width, height);
        ASSERT_TRUE(waitFor([this] { return root_ && root_->shell() != nullptr; }, 15'000)) << "the program did not sign in";
        ASSERT_TRUE(settle()) << "the first synchronisation did not end";
    }

    // The program as the host starts it with a sign-in link, on a store of its own (another
    // device); nothing is waited for.
    void openProgramWithLink(const DevServer::DemoUser& user, const QString& link, int width = 1280, int height = 800)
    {
        closeProgram();
        person_ = user;
        programFolder_ = makeTestDir();
        startProgram({link}, width, height);
    }

    // The program closes (its window and services go, as when the person quits) and opens again
    // on the same store and keychain: the sign-in is read back.
    void restartProgram()
    {
        const QSize size = window_ ? window_->size() : QSize(1280, 800);
        closeProgram();
        startProgram({}, size.width(), size.height());
        ASSERT_TRUE(waitFor([this] { return root_ && root_->shell() != nullptr; }, 15'000)) << "the program did not come back signed in";
    }

    void closeProgram()
    {
        if (!window_) return;
        window_.reset();
        UiTest::pump();
    }

    // The journey's switches: the server goes after the first step, the program restarts in the
    // middle, the server comes back before the last step (all only in the offline run).
    void afterFirstStep()
    {
        if (offline()) serverAway();
    }
    void midway()
    {
        if (offline()) restartProgram();
    }
    void beforeLastStep()
    {
        if (!offline()) return;
        serverBack();
        services().sync().kick();
        EXPECT_TRUE(settle()) << "the program did not send what it kept while the server was away";
    }

    // Moves both clocks on in steps of a second, letting the program's timers and the network
    // run, until nothing waits to be sent and no run is going (or the server is away): false
    // when that did not happen within the bound (in simulated seconds).
    bool settle(int maxSeconds = 90)
    {
        for (int i = 0; i < maxSeconds; ++i) {
            advance(1000);
            UiTest::pump();
            if (!services_) return false;
            // A run under way ends in real time (the server answers from its own threads).
            QElapsedTimer running;
            running.start();
            while (services_ && services_->sync().state() == SyncState::syncing && running.elapsed() < 30'000) QTest::qWait(5);
            if (!services_) return false;
            const bool quiet = services_->sync().state() != SyncState::syncing;
            if (quiet && (!server->running() || services_->repo().pendingCount() == 0) && i > 0) return true;
        }
        if (services_)
            ADD_FAILURE() << "still " << services_->repo().pendingCount() << " to send, sync " << key(services_->sync().state()).toStdString()
                          << " " << services_->sync().errorText().toStdString();
        return false;
    }

    // Bounded waits, processing events and moving the clocks a little each round. The bound holds
    // in both times: a loaded machine takes longer over each round, and what the program's own
    // timers bring needs the clocks moved as far as a quiet machine moves them in the bound.
    [[nodiscard]] bool waitFor(const std::function<bool()>& condition, int maxMillis = 8000)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        qint64 moved = 0;
        while (!condition()) {
            const qint64 real = elapsed.elapsed();
            if ((real > maxMillis && moved >= 2LL * maxMillis) || real > 8LL * maxMillis) return false;
            advance(50);
            moved += 50;
            QTest::qWait(10);
        }
        return true;
    }

    // The control of that name the person can see: in the window, or in a dialog or sheet on
    // top of it; nullptr when none is shown.
    template <typename T = QWidget>
    T* visible(const QString& name)
    {
        UiTest::pump();
        QList<QWidget*> tops = QApplication::topLevelWidgets();
        // Dialogs and sheets first: they cover the window.
        std::stable_partition(tops.begin(), tops.end(), [this](QWidget* w) { return w != window_.get(); });
        for (QWidget* top : tops) {
            if (!top->isVisible()) continue;
            if (top->objectName() == name)
                if (auto* t = qobject_cast<T*>(top)) return t;
            for (T* w : top->findChildren<T*>(name))
                if (w->isVisible()) return w;
        }
        return nullptr;
    }
    // The first visible control whose name starts so (controls named after their record).
    QWidget* findStartingWith(const QString& prefix, int maxMillis = 8000)
    {
        QWidget* found = nullptr;
        const bool shown = waitFor(
            [&] {
                for (QWidget* top : QApplication::topLevelWidgets()) {
                    if (!top->isVisible()) continue;
                    for (QWidget* w : top->findChildren<QWidget*>())
                        if (w->isVisible() && w->objectName().startsWith(prefix)) {
                            found = w;
                            return true;
                        }
                }
                return false;
            },
            maxMillis);
        if (!shown && maxMillis > 1000) ADD_FAILURE() << "no visible " << prefix.toStdString() << "...";
        return found;
    }
    // The same, waited for; a test failure when it does not appear.
    template <typename T = QWidget>
    T* find(const QString& name, int maxMillis = 8000)
    {
        T* found = nullptr;
        const bool shown = waitFor([&] { return (found = visible<T>(name)) != nullptr; }, maxMillis);
        EXPECT_TRUE(shown) << "no visible " << name.toStdString();
        return found;
    }
    // The visible button that reads that text (for controls a screen does not name).
    QAbstractButton* buttonReading(const QString& text, int maxMillis = 8000)
    {
        QAbstractButton* found = nullptr;
        const bool shown = waitFor(
            [&] {
                for (QWidget* top : QApplication::topLevelWidgets()) {
                    if (!top->isVisible()) continue;
                    for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
                        if (b->isVisible() && b->isEnabled() && b->text().remove(QLatin1Char('&')) == text) {
                            found = b;
                            return true;
                        }
                }
                return false;
            },
            maxMillis);
        EXPECT_TRUE(shown) << "no button \"" << text.toStdString() << "\"";
        return found;
    }

    // Picks the entry of the menu that the button of that name opens. The menu is not popped
    // up: a popup runs an event loop of its own that a test cannot step through.
    void chooseFromMenu(const QString& buttonName, const QString& entry)
    {
        QWidget* button = find<QWidget>(buttonName);
        ASSERT_NE(button, nullptr);
        QMenu* menu = nullptr;
        if (auto* tool = qobject_cast<QToolButton*>(button)) menu = tool->menu();
        if (auto* push = qobject_cast<QPushButton*>(button); push && !menu) menu = push->menu();
        if (!menu) menu = button->findChild<QMenu*>();
        ASSERT_NE(menu, nullptr) << buttonName.toStdString() << " opens no menu";
        Q_EMIT menu->aboutToShow();
        UiTest::pump();
        QStringList offered;
        for (QAction* action : menu->actions()) {
            const QString text = action->text().remove(QLatin1Char('&'));
            offered << text;
            if (text == entry) {
                ASSERT_TRUE(action->isEnabled()) << entry.toStdString() << " is disabled";
                action->trigger();
                UiTest::pump();
                return;
            }
        }
        FAIL() << buttonName.toStdString() << " offers no \"" << entry.toStdString() << "\" but "
               << offered.join(QStringLiteral(", ")).toStdString();
    }

    // Opens the folded card of that name, or of that key when the screen left it unnamed (a
    // click on its header) unless it is open.
    void openSection(const QString& key)
    {
        auto* card = visible<SectionCard>(key);
        if (!card) card = find<SectionCard>(QStringLiteral("collapsible-") + key);
        ASSERT_NE(card, nullptr);
        if (!card->isOpen()) click(card->header());
        ASSERT_TRUE(waitFor([&] { return card->isOpen(); })) << key.toStdString() << " does not open";
    }

    void click(const QString& name) { click(find<QWidget>(name)); }
    // For a control that is disabled while its screen loads or works.
    void clickWhenEnabled(const QString& name, int maxMillis = 15'000)
    {
        ASSERT_TRUE(waitFor([&] {
            QWidget* w = visible(name);
            return w && w->isEnabled();
        }, maxMillis)) << name.toStdString() << " stays disabled";
        click(name);
    }
    void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr) << "nothing to click";
        ASSERT_TRUE(UiTest::alive(widget)) << "the control to click was deleted since it was found";
        ASSERT_TRUE(widget->isEnabled()) << widget->objectName().toStdString() << " is disabled";
        UiTest::clickOn(widget);
        UiTest::pump();
    }
    void type(const QString& name, const QString& text) { UiTest::typeInto(find<QWidget>(name), text); }
    // Typed into a line that stays focused: no Enter, which would answer its dialog.
    void typeWithoutEnter(const QString& name, const QString& text)
    {
        QWidget* line = find<QWidget>(name);
        ASSERT_NE(line, nullptr);
        line->setFocus();
        QTest::keyClicks(line, text);
        UiTest::pump();
    }
    QString text(const QString& name)
    {
        const QWidget* w = find<QWidget>(name);
        return w ? UiTest::shownText(w) : QString();
    }
    // Whether some visible text (label, button) in the window or on top of it holds the words.
    bool seesText(const QString& words)
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible()) continue;
            for (QWidget* w : top->findChildren<QWidget*>())
                if (w->isVisible() && UiTest::shownText(w).contains(words)) return true;
        }
        return false;
    }
    [[nodiscard]] bool waitForText(const QString& words, int maxMillis = 8000)
    {
        return waitFor([&] { return seesText(words); }, maxMillis);
    }
    // A message bar gave those words since the last message waited for: it is read from the
    // log of every message given, as a bar hides after a few seconds of real time (which a
    // loaded machine may spend on the rebuilds that follow the step that gave it) and the next
    // message replaces it. A failed wait says which messages were given meanwhile.
    [[nodiscard]] bool waitForMessage(const QString& words, int maxMillis = 8000)
    {
        const auto index = [&]() -> qsizetype {
            for (qsizetype i = messagesRead_; i < messages_.messages().size(); ++i)
                if (messages_.messages()[i].text.contains(words)) return i;
            return -1;
        };
        const bool found = waitFor([&] { return index() >= 0; }, maxMillis);
        if (!found) {
            const QStringList given = messages_.texts().mid(messagesRead_);
            ADD_FAILURE() << "no message \"" << words.toStdString() << "\"; given meanwhile: "
                          << (given.isEmpty() ? std::string("nothing") : ("\"" + given.join(QStringLiteral("\", \"")).toStdString() + "\""));
            return false;
        }
        messagesRead_ = index() + 1;
        return true;
    }

    // Goes to a section of the navigation as the person does: its entry on the side bar, or
    // in the flyout of its group.
    // The groups are named before any is opened, and looked up again by name for each click: a
    // page that rebuilds while a flyout opens deletes widgets a list of them would still hold.
    void go(const QString& section)
    {
        UiTest::pump();
        if (QWidget* rail = visible<QWidget>(QStringLiteral("rail-") + section)) {
            click(rail);
        } else {
            QStringList groups;
            for (QWidget* w : window_->findChildren<QWidget*>())
                if (w->isVisible() && w->objectName().startsWith(QLatin1String("group-"))) groups << w->objectName();
            // The entry is taken as soon as its flyout shows: the flyout may fold again meanwhile.
            const auto entryShown = [&]() -> QWidget* {
                for (QWidget* top : QApplication::topLevelWidgets())
                    for (QWidget* w : top->findChildren<QWidget*>(QStringLiteral("fly-") + section))
                        if (w->isVisible()) return w;
                return nullptr;
            };
            bool opened = false;
            for (int round = 0; round < 3 && !opened; ++round)
                for (const QString& name : groups) {
                    QWidget* group = visible<QWidget>(name);
                    if (!group) continue;
                    click(group);
                    if (QWidget* entry = entryShown()) {
                        click(entry);
                        opened = true;
                        break;
                    }
                }
            ASSERT_TRUE(opened) << "the navigation offers no " << section.toStdString();
        }
        ASSERT_TRUE(waitFor([&] { return shell() && shell()->currentId() == section; })) << "not on " << section.toStdString();
    }

    AppServices& services() { return *services_; }
    Repo& repo() { return services_->repo(); }
    RootApp* root() { return root_; }
    Shell::ShellView* shell() { return root_ ? root_->shell() : nullptr; }
    QMainWindow* window() { return window_.get(); }
    const DevServer::DemoUser& person() const { return person_; }

    // The records of that type in the program's store.
    QList<const SyncRecord*> records(const QString& type) { return repo().ofType(type); }

    // The journey's records as the server holds them: those written since the company was
    // copied, of the types given (every type when empty).
    std::map<std::string, RecordValues> serverChanges(const std::set<std::string>& types = {})
    {
        std::map<std::string, RecordValues> out;
        auto db = server->server().database().lock();
        for (const DevServer::StoredRecord& r : DevServer::RecordStore::changedSince(db, startSeq_, SIZE_MAX)) {
            if (!types.empty() && !types.contains(r.type)) continue;
            RecordValues values;
            for (const auto& f : r.fields) {
                const auto* field = f.value().if_object();
                const auto* v = field ? field->if_contains("v") : nullptr;
                if (v && !v->is_null()) values[std::string(f.key())] = comparable(*v);
            }
            out[r.id] = std::move(values);
        }
        return out;
    }

    // The last step of every journey: nothing left to send, and a second device signed in as
    // the same person holds every record of the journey that the program holds, field for field.
    void finish()
    {
        ASSERT_TRUE(settle()) << "the program did not settle";
        // What the journey's other devices wrote last comes with a run that starts now: a quiet
        // program runs only every so often.
        const auto run = ServiceTest::track(services_->sync().syncNow());
        ASSERT_TRUE(waitFor([&] { return run->done; }, 60'000)) << "the program's last synchronisation did not end";
        EXPECT_EQ(repo().pendingCount(), 0) << "changes were never sent";
        const auto onServer = serverChanges();
        auto second = linkedDevice(person_.userId);
        int compared = 0;
        for (const auto& [id, values] : onServer) {
            const SyncRecord* mine = repo().get(QString::fromStdString(id));
            if (!mine) continue; // not the person's to see
            ++compared;
            EXPECT_EQ(valuesOf(*mine), values) << "the program and the server differ on " << id;
            const SyncRecord* theirs = second->repo.get(QString::fromStdString(id));
            ASSERT_NE(theirs, nullptr) << "the second device lacks " << id;
            EXPECT_EQ(valuesOf(*theirs), values) << "the second device and the server differ on " << id;
        }
        EXPECT_GT(compared, 0) << "the journey wrote nothing the person holds";
    }

    static RecordValues valuesOf(const SyncRecord& record)
    {
        RecordValues out;
        for (const auto& v : record.values()) out[std::string(v.key())] = comparable(v.value());
        return out;
    }

    std::int64_t currentSeq()
    {
        auto db = server->server().database().lock();
        return DevServer::RecordStore::currentSeq(db);
    }

    // The sample flight (an NMEA log of 1000 seconds: engine on, take-off, a hoist, a landing)
    // flown from now through the device's position source, one second of the clocks a fix.
    // onSecond runs before each fix is handed in (the crew's own entries as they happen).
    void flySampleFlight(const std::function<void(int second)>& onSecond = {})
    {
        const std::vector<QByteArray> seconds = FlightReplay::nmeaSeconds(FlightReplay::fixtureBytes(QStringLiteral("mission.nmea")));
        ASSERT_FALSE(seconds.empty()) << "no sample flight";
        ASSERT_TRUE(positionFeed_) << "the program has no position source of the journey's";
        auto* source = qobject_cast<QGeoPositionInfoSource*>(positionFeed_->parent());
        ASSERT_NE(source, nullptr);
        // The fix of each second reaches the recorder before the clock moves on: a fix handed
        // over late, on a busy machine, would come after a gap the recorder takes for a landing.
        QDateTime lastFix;
        QObject heard;
        QObject::connect(source, &QGeoPositionInfoSource::positionUpdated, &heard,
                         [&lastFix](const QGeoPositionInfo& info) { lastFix = info.timestamp().toUTC(); });
        for (std::size_t i = 0; i < seconds.size(); ++i) {
            advance(1000);
            if (onSecond) onSecond(static_cast<int>(i));
            const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC);
            QByteArray second;
            for (const QByteArray& line : seconds[i].split('\n'))
                if (!line.trimmed().isEmpty()) second += retimed(line.trimmed(), now) + "\r\n";
            ASSERT_TRUE(positionFeed_) << "the position source is gone";
            positionFeed_->push(second);
            // Qt hands a second over once it has read all of it, at the latest with the next one
            // (a fix's time keeps hundredths of a second).
            if (i > 0) {
                ASSERT_TRUE(UiTest::waitUntil([&] { return lastFix.isValid() && lastFix >= now.addMSecs(-1100); }))
                    << "the fix of second " << i << " did not come";
            }
            // Nor before the terrain the detector asked for has come from the server: the height
            // above it decides a hover from a landing, and a busy machine would fetch it later
            // into the flight.
            if (auto* recorder = qobject_cast<FlightRecorder*>(services().flightRecorder())) {
                ASSERT_TRUE(UiTest::waitUntil([&] { return !recorder->loadingTerrain(); }, 30'000)) << "the terrain did not come";
            }
            UiTest::pump();
        }
        const QDateTime last = QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC);
        UiTest::waitUntil([&] { return lastFix.isValid() && lastFix >= last.addMSecs(-100); }, 500);
        UiTest::pump();
    }

    // Saves the window's picture to the screenshot folder (a look for a person, not a check).
    void screenshot(const QString& name)
    {
        UiTest::pump();
        if (window_) window_->grab().save(UiTest::screenshotDir() + QStringLiteral("/journey-") + name + QStringLiteral(".png"));
    }

private:
    void startProgram(const QStringList& arguments, int width, int height)
    {
        services_ = new AppServices(AppServicesOptions{.databasePath = programFolder_->filePath(QStringLiteral("brenvalda_ops.db")),
                                                       .cacheFolder = programFolder_->filePath(QStringLiteral("offline")),
                                                       .secrets = &programSecrets_,
                                                       .clock = &clock,
                                                       .network = network,
                                                       .watchPlatform = false,
                                                       .sensors = [this]() -> std::unique_ptr<DeviceSensors> {
                                                           auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::RealTimeMode);
                                                           auto* feed = new FlightReplay::ByteFeed;
                                                           feed->setParent(source);
                                                           source->setDevice(feed);
                                                           source->setUserEquivalentRangeError(5);
                                                           positionFeed_ = feed;
                                                           return std::make_unique<QtDeviceSensors>(source);
                                                       }});
        window_ = std::make_unique<QMainWindow>();
        window_->setObjectName(QStringLiteral("journey-window"));
        root_ = AppWindow::install(window_.get(), nullptr, services_, arguments);
        // The services go with the window; the pointers with them.
        QObject::connect(window_.get(), &QObject::destroyed, [this] {
            services_ = nullptr;
            root_ = nullptr;
        });
        window_->resize(width, height);
        window_->show();
        UiTest::pump();
    }

    DevServer::DemoUser person_;
    UiTest::MessageLog messages_;
    qsizetype messagesRead_ = 0;
    std::unique_ptr<QTemporaryDir> programFolder_;
    MemorySecretStore programSecrets_;
    std::unique_ptr<QMainWindow> window_;
    AppServices* services_ = nullptr;
    QPointer<RootApp> root_;
    std::int64_t startSeq_ = 0;
    QPointer<FlightReplay::ByteFeed> positionFeed_;
};

} // namespace Journey

// Small steps that several journeys take: reading a PDF back, drawing on a pad, picking in a
// drop-down list from the keyboard.
#include <QComboBox>
#include <QMouseEvent>
#include <QPdfDocument>
#include <QTemporaryFile>

namespace Journey {

// The text of every page of the PDF as a reader extracts it; empty for bytes that are no PDF.
inline QString pdfText(const QByteArray& pdf)
{
    QTemporaryFile file;
    if (!file.open() || file.write(pdf) != pdf.size()) return {};
    file.close();
    QPdfDocument document;
    if (document.load(file.fileName()) != QPdfDocument::Error::None) return {};
    QString text;
    for (int page = 0; page < document.pageCount(); ++page) text += document.getAllText(page).text() + QLatin1Char('\n');
    return text;
}

// A stroke across the widget with the pressed mouse, as a finger signs on a pad.
inline void drawStroke(QWidget* widget)
{
    ASSERT_NE(widget, nullptr) << "nothing to draw on";
    const int y = widget->height() / 2;
    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(20, y));
    for (int x = 30; x < std::max(40, widget->width() - 20); x += 12) {
        const QPointF at(x, y + (x % 36) - 18);
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(widget->width() - 20, y));
    UiTest::pump();
}

// Steps through the closed drop-down list with the arrow keys until it shows an entry that
// starts with the text (each step is a choice, as the keyboard makes it); false when none does.
inline bool chooseInList(QComboBox* list, const QString& startsWith)
{
    if (!list) return false;
    list->setFocus();
    if (list->currentIndex() > 0) QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i <= list->count() && !list->currentText().startsWith(startsWith); ++i) QTest::keyClick(list, Qt::Key_Down);
    UiTest::pump();
    return list->currentText().startsWith(startsWith);
}

} // namespace Journey

// Another person's program beside the journey's, as on their own device: its own store,
// keychain, position source and connections to the server (the requests it leaves waiting end
// with it), on the journey's clocks, signed in through their one-time link. The journey's look-ups find the controls of every window shown, this one's
// first: it is shown while its person uses it and put away (hidden) while the journey's person
// goes on.
namespace Journey {

class OtherProgram {
public:
    OtherProgram(const ServiceClock& clock, const QString& link)
        : folder_(makeTestDir()), network_(std::make_shared<QNetworkAccessManager>())
    {
        services_ = new AppServices(AppServicesOptions{.databasePath = folder_->filePath(QStringLiteral("brenvalda_ops.db")),
                                                       .cacheFolder = folder_->filePath(QStringLiteral("offline")),
                                                       .secrets = &secrets_,
                                                       .clock = &clock,
                                                       .network = network_,
                                                       .watchPlatform = false,
                                                       .sensors = [this]() -> std::unique_ptr<DeviceSensors> {
                                                           auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::RealTimeMode);
                                                           auto* feed = new FlightReplay::ByteFeed;
                                                           feed->setParent(source);
                                                           source->setDevice(feed);
                                                           source->setUserEquivalentRangeError(5);
                                                           feed_ = feed;
                                                           return std::make_unique<QtDeviceSensors>(source);
                                                       }});
        window_ = std::make_unique<QMainWindow>();
        window_->setObjectName(QStringLiteral("other-window"));
        root_ = AppWindow::install(window_.get(), nullptr, services_, {link});
        QObject::connect(window_.get(), &QObject::destroyed, [services = &services_] { *services = nullptr; });
        window_->resize(1280, 800);
        window_->show();
        UiTest::pump();
    }
    ~OtherProgram()
    {
        window_.reset();
        UiTest::pump();
        for (QNetworkReply* reply : network_->findChildren<QNetworkReply*>()) reply->abort();
        network_->clearConnectionCache();
        UiTest::pump();
    }

    bool signedIn() const { return root_ && root_->shell() != nullptr; }
    AppServices& services() { return *services_; }
    Repo& repo() { return services_->repo(); }
    QMainWindow* window() { return window_.get(); }
    Shell::ShellView* shell() { return root_ ? root_->shell() : nullptr; }
    void pickUp()
    {
        window_->show();
        UiTest::pump();
    }
    void putAway()
    {
        window_->hide();
        UiTest::pump();
    }

    // NMEA sentences as the device's position source reads them.
    void feed(const QByteArray& sentences)
    {
        if (feed_) feed_->push(sentences);
        UiTest::pump();
    }

    // The device's position source reports the point at that moment (a fix of 1 m accuracy).
    void positionAt(const GeoPoint& point, std::int64_t atMillis)
    {
        if (!feed_) return;
        const auto degrees = [](double value, int width, char plus, char minus) {
            const double a = std::abs(value);
            const int whole = int(a);
            return QStringLiteral("%1%2,%3").arg(whole, width, 10, QLatin1Char('0')).arg((a - whole) * 60, 7, 'f', 4, QLatin1Char('0'))
                .arg(QString(QChar::fromLatin1(value < 0 ? minus : plus))).toLatin1();
        };
        const QByteArray lat = degrees(point.lat, 2, 'N', 'S');
        const QByteArray lon = degrees(point.lon, 3, 'E', 'W');
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(atMillis, Qt::UTC);
        feed_->push(retimed("$GPGGA,000000.00," + lat + "," + lon + ",1,09,0.9,1500.0,M,46.0,M,,*00", at) + "\r\n" +
                    retimed("$GPRMC,000000.00,A," + lat + "," + lon + ",0.0,0.0,010124,,,A*00", at) + "\r\n");
        UiTest::pump();
    }

private:
    std::unique_ptr<QTemporaryDir> folder_;
    std::shared_ptr<QNetworkAccessManager> network_;
    MemorySecretStore secrets_;
    std::unique_ptr<QMainWindow> window_;
    AppServices* services_ = nullptr;
    QPointer<RootApp> root_;
    QPointer<FlightReplay::ByteFeed> feed_;
};

} // namespace Journey
