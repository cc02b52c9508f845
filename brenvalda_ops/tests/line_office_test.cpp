// The line office's pieces on a local store: who is on board over which leg, the picking of a
// passenger with those travelling with them, the handled marks of a cancellation, and what the
// seats panel offers for each state of a flight.
#include "line/booking.h"
#include "services/repo.h"
#include "store_test_support.h"
#include "ui/booking/flight_actions_panel.h"
#include "ui/booking/flight_resolve.h"
#include "ui/booking/resolve_dialog.h"
#include "ui/line/cancellations.h"
#include "ui_test_support.h"
#include "util/dates.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

// Built from localZone(), so the expected clock times below (12:00, 12:30, 12:45) are the
// company's local times and do not depend on the zone of the machine that runs the tests.
const QDateTime kOfficeNow = QDateTime(QDate(2026, 3, 10), QTime(10, 0), localZone());

// repo is declared after dir, so it is destroyed first and its database file is closed down before
// the temporary directory goes. The clock lambda captures this, so an instance has to stay where
// it was built: a moved one would leave the repo reading the old object's now.
struct OfficeStore {
    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    qint64 now = kOfficeNow.toMSecsSinceEpoch();
    std::unique_ptr<Repo> repo;

    OfficeStore() { repo = std::make_unique<Repo>(RepoOptions{.path = dir->filePath(QStringLiteral("office.db")), .wall = [this] { return now; }}); }
    void signIn(const QString& id, const char* role)
    {
        // The role is written before setUser, so the user record already carries its rights when
        // the repo switches to that user.
        repo->patch(QStringLiteral("user"), id, FieldChanges{{QStringLiteral("roles"), Json(JsonArray{role})}});
        repo->setUser(id);
    }
    // Takes the changes by value because it completes them: departAt is always overwritten, maxPax
    // is set to 4 unless the caller gave one. The flight returned is read back from the store, so
    // it shows the record as patched and not the changes passed in.
    LineFlight flight(const QString& id, FieldChanges more)
    {
        // Two hours after the fixed clock, 10:00 + 7200 s = 12:00 local, stored as UTC text with
        // milliseconds. The extra flight test counts on this 12:00.
        more.set(QStringLiteral("departAt"), kOfficeNow.addSecs(7200).toUTC().toString(Qt::ISODateWithMs));
        if (!more.find(u"maxPax")) more.set(QStringLiteral("maxPax"), Json(4));
        repo->patch(QStringLiteral("lineFlight"), id, more);
        return *LineFlightLookups::lineFlight(*repo, id);
    }
};

// The defaults describe an adult on their own who boards at stop 0 and, with no toStop, stays on
// to the end of the route. The id doubles as the name, and with holds the id of another passenger
// in the same list.
ManifestPax officePax(const char* id, PaxCategory category = PaxCategory::adult, std::optional<QString> with = std::nullopt, int from = 0,
                      std::optional<int> to = std::nullopt)
{
    ManifestPax p;
    p.id = QString::fromLatin1(id);
    p.name = p.id;
    p.category = category;
    p.withAdultId = std::move(with);
    p.fromStop = from;
    p.toStop = to;
    return p;
}

// Searches the whole widget tree under in. A label that was never made gives an empty list, which
// is how a test tells "no line shown" from a line with empty text.
QStringList officeTexts(QWidget* in, const QString& name)
{
    QStringList out;
    for (QLabel* l : in->findChildren<QLabel*>(name)) out.append(l->text());
    return out;
}

} // namespace

TEST(LineOffice, APassengerFliesTheLegsBetweenBoardingAndLeaving)
{
    // A route of three stops: legs 0 and 1.
    const struct {
        // from and to are stop numbers and leg counts from 0, leg n joining stop n to stop n + 1.
        // So 0 to 1 covers leg 0 but not leg 1, 1 to 2 covers leg 1, and 1 to 1 covers nothing. An
        // absent to means the last stop. With a single leg the stops are not looked at: even 5 to
        // 6 counts as on board.
        int from;
        std::optional<int> to;
        int leg;
        int legs;
        bool flies;
    } cases[] = {
        {0, 1, 0, 2, true},  {0, 1, 1, 2, false}, {0, std::nullopt, 1, 2, true}, {1, std::nullopt, 0, 2, false},
        {1, 2, 1, 2, true},  {1, 1, 1, 2, false}, {5, 6, 0, 1, true} /* one leg: everyone */,
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlightResolve::flies(officePax("p", PaxCategory::adult, std::nullopt, c.from, c.to), c.leg, c.legs), c.flies)
            << c.from << "-" << c.to.value_or(-1) << " leg " << c.leg;
}

TEST(LineOffice, PickingAPassengerPicksThoseTravellingWithThem)
{
    OfficeStore s;
    s.signIn(QStringLiteral("u-ada"), "creator");
    const LineFlight flight = s.flight(QStringLiteral("lineFlight:1"), {{QStringLiteral("status"), toJson(QStringLiteral("open"))}});
    // Two children depend on the same adult in different ways: the infant travels on a lap, the
    // child has a seat. "other" has no link and must stay untouched by whatever happens to the
    // family.
    const QList<ManifestPax> pax{officePax("mum"), officePax("baby", PaxCategory::infant, QStringLiteral("mum")),
                                 officePax("kid", PaxCategory::child, QStringLiteral("mum")), officePax("other")};
    auto window = UiTest::shownWindow(600, 600);
    auto* dialog = new ResolveDialog(window.get(), *s.repo, nullptr, flight, pax, {}, {});
    // Ticking the infant has to bring in its adult, while the child linked to the same adult stays
    // out.
    dialog->toggle(pax[1], true);
    EXPECT_EQ(dialog->picked(), (QStringList{QStringLiteral("mum"), QStringLiteral("baby")}))
        << "an infant with its adult, not the adult's other children";
    EXPECT_EQ(dialog->seatsPicked(), 1) << "the infant takes no seat";
    dialog->toggle(pax[2], true);
    EXPECT_EQ(dialog->picked().size(), 3);
    dialog->toggle(pax[0], false);
    EXPECT_TRUE(dialog->picked().isEmpty()) << "unticking the adult unticks all travelling with them";
    dialog->toggle(pax[3], true);
    EXPECT_EQ(dialog->picked(), QStringList{QStringLiteral("other")});
    delete dialog;
}

TEST(LineOffice, AnOfficeCancellationIsMarkedHandledAndOpenedAgainAsAnObject)
{
    OfficeStore s;
    const LineFlight flight = s.flight(QStringLiteral("lineFlight:1"), {{QStringLiteral("status"), toJson(QStringLiteral("cancelled"))}});
    const LineCancellation c{flight, {}};
    // An empty result is the signal to write nothing, so a caller has to test it before patching.
    EXPECT_FALSE(cancellationHandledFields(*s.repo, c, false)) << "nobody signed in: nothing written";
    s.signIn(QStringLiteral("u-ada"), "creator");
    // The order matters: the second round undoes the mark that the first one stored on the same
    // flight.
    for (const bool undo : {false, true}) {
        const std::optional<FieldChanges> fields = cancellationHandledFields(*s.repo, c, undo);
        ASSERT_TRUE(fields);
        // The change is keyed by a dotted path and its value is a whole object with the decision
        // and who made it. Undoing writes a new object with "open" in place of "cancelled" and
        // does not delete the mark.
        const Json* all = fields->find(u"decisionHandled.all");
        ASSERT_TRUE(all && all->is_object()) << undo;
        EXPECT_EQ(all->as_object().at("decision"), Json(undo ? "open" : "cancelled"));
        EXPECT_EQ(all->as_object().at("by"), Json("u-ada"));
        s.repo->patch(LineFlight::recordType, flight.id(), *fields);
        // The flight is looked up again because the function only returns fields; the patch above
        // is what puts them in the store, and handled() is judged on the stored record.
        const LineCancellation now{*LineFlightLookups::lineFlight(*s.repo, flight.id()), {}};
        EXPECT_EQ(now.handled(), !undo);
    }
    // Reopening the mark leaves the status at cancelled, so the flight is still listed.
    EXPECT_EQ(recentCancellations(*s.repo).size(), 1);
}

TEST(LineOffice, TheSeatsPanelOffersWhatTheFlightsStateAllows)
{
    OfficeStore s;
    s.signIn(QStringLiteral("u-ada"), "creator");
    const struct {
        const char* what;
        FieldChanges fields;
        bool offered;
        QStringList buttons;
        QString stateLine;
    } cases[] = {
        {"open, no bookings", {{QStringLiteral("status"), toJson(QStringLiteral("open"))}}, true, {QStringLiteral("flight-cancel")}, {}},
        {"open with an infant only",
         {{QStringLiteral("status"), toJson(QStringLiteral("open"))}, {QStringLiteral("bookedInfants"), Json(1)}},
         true,
         {QStringLiteral("flight-resolve"), QStringLiteral("flight-cancel")},
         {}},
        {"cancelled, not mailed",
         {{QStringLiteral("status"), toJson(QStringLiteral("cancelled"))}, {QStringLiteral("bookedAdults"), Json(2)}},
         true,
         {QStringLiteral("flight-cancel-mail")},
         QStringLiteral("The passengers have not been e-mailed yet.")},
        {"flown", {{QStringLiteral("status"), toJson(QStringLiteral("flown"))}, {QStringLiteral("bookedAdults"), Json(5)}}, false, {}, {}},
    };
    auto window = UiTest::shownWindow(600, 600);
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own flight id through ++n, so the fields patched for one case cannot
        // leak into the next.
        const LineFlight flight = s.flight(QStringLiteral("lineFlight:%1").arg(++n), c.fields);
        auto* panel = new FlightActionsPanel(*s.repo, nullptr, flight, window.get());
        EXPECT_EQ(panel->offered(), c.offered) << c.what;
        QStringList buttons;
        // The buttons are compared by object name and in the order findChildren gives them, so an
        // extra, missing or reordered button fails the case.
        for (QPushButton* b : panel->findChildren<QPushButton*>()) buttons.append(b->objectName());
        EXPECT_EQ(buttons, c.buttons) << c.what;
        EXPECT_EQ(officeTexts(panel, QStringLiteral("flight-mail-state")), c.stateLine.isEmpty() ? QStringList() : QStringList{c.stateLine}) << c.what;
        delete panel;
    }
    s.signIn(QStringLiteral("u-pia"), "pilot");
    // This is the first case's open flight, which was offered to the creator; only the role
    // differs, so the refusal comes from the user's rights.
    auto* panel = new FlightActionsPanel(*s.repo, nullptr, *LineFlightLookups::lineFlight(*s.repo, QStringLiteral("lineFlight:1")), window.get());
    EXPECT_FALSE(panel->offered()) << "only planners";
    delete panel;
}

TEST(LineOffice, AnExtraFlightTakesTheSeatsGivenOrGoesAgain)
{
    OfficeStore s;
    s.signIn(QStringLiteral("u-ada"), "creator");
    s.repo->patch(QStringLiteral("helicopter"), QStringLiteral("h1"),
                  FieldChanges{{QStringLiteral("registration"), toJson(QStringLiteral("I-EXTR"))}, {QStringLiteral("active"), Json(true)}});
    // Three adults booked on two seats make the flight overbooked. The fare and the mail count are
    // there to tell what the extra flight takes over from what it must not.
    const LineFlight flight = s.flight(QStringLiteral("lineFlight:1"),
                                       {{QStringLiteral("status"), toJson(QStringLiteral("open"))},
                                        {QStringLiteral("maxPax"), Json(2)},
                                        {QStringLiteral("bookedAdults"), Json(3)},
                                        {QStringLiteral("priceAdult"), Json(4900)},
                                        {QStringLiteral("cancelMailCount"), Json(2)}});
    auto window = UiTest::shownWindow(600, 600);
    auto* dialog = new ResolveDialog(window.get(), *s.repo, nullptr, flight, {officePax("a")}, {}, {});
    dialog->show();
    const auto extraFlights = [&] {
        QList<LineFlight> out;
        for (const LineFlight& f : LineFlightLookups::lineFlights(*s.repo))
            if (f.id() != flight.id()) out.append(f);
        return out;
    };
    // Answers the three questions: the time, the helicopter, the seats typed.
    const auto answer = [&](const QString& seats) {
        // An ASSERT in this lambda leaves the lambda and not the test, so a dialog that fails to
        // appear is reported and the test still goes on to its later checks.
        dialog->extraFlight();
        QDialog* time = nullptr;
        // Waiting for visibility as well as existence keeps the test from working on a dialog that
        // is built but not yet on screen. The same wait guards the two questions that follow.
        ASSERT_TRUE(UiTest::waitUntil([&] { return (time = dialog->findChild<QDialog*>(QStringLiteral("resolve-extra-time"))) && time->isVisible(); }));
        auto* edit = time->findChild<QTimeEdit*>(QStringLiteral("resolve-extra-time-edit"));
        EXPECT_EQ(edit->time(), QTime(12, 30)) << "half an hour after the flight";
        edit->setTime(QTime(12, 45));
        time->findChild<QPushButton*>(QStringLiteral("dialog-action"))->click();
        QDialog* heli = nullptr;
        ASSERT_TRUE(UiTest::waitUntil([&] { return (heli = dialog->findChild<QDialog*>(QStringLiteral("resolve-extra-heli"))) && heli->isVisible(); }));
        heli->findChild<QPushButton*>(QStringLiteral("resolve-extra-heli-h1"))->click();
        QDialog* ask = nullptr;
        ASSERT_TRUE(UiTest::waitUntil([&] { return (ask = dialog->findChild<QDialog*>(QStringLiteral("resolve-extra-seats"))) && ask->isVisible(); }));
        ask->findChild<QLineEdit*>(QStringLiteral("resolve-extra-seats-field"))->setText(seats);
        ask->findChild<QPushButton*>(QStringLiteral("dialog-action"))->click();
        UiTest::pump();
    };
    // Seats that are refused end with no flight in the store, although the time and the helicopter
    // were already answered; each new try begins again at the first question.
    for (const char* refused : {"40", "abc"}) {
        answer(QString::fromLatin1(refused));
        EXPECT_TRUE(extraFlights().isEmpty()) << refused;
    }
    answer(QStringLiteral(" 3 "));
    const QList<LineFlight> made = extraFlights();
    ASSERT_EQ(made.size(), 1);
    const LineFlight& extra = made.front();
    EXPECT_EQ(extra.maxPax(), 3);
    EXPECT_EQ(extra.status(), LineFlightStatus::open);
    EXPECT_EQ(extra.helicopterId(), QStringLiteral("h1"));
    EXPECT_EQ(toLocal(*extra.departAt()).time(), QTime(12, 45));
    EXPECT_EQ(extra.bookedAdults(), 0) << "no bookings copied";
    EXPECT_FALSE(extra.record().whole("cancelMailCount"));
    EXPECT_EQ(extra.price(PaxCategory::adult), 4900) << "the fares are";
    // The note names the original departure, 12:00, and not the extra flight's own 12:45.
    EXPECT_EQ(extra.note(), QStringLiteral("Extra flight (overbooking of 10/03/2026 12:00)"));
    delete dialog;
}
