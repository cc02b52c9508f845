// The line office and the station: the office makes a trip type, a season of the timetable and
// a special price, puts a trip on a day of the line roster, finds its flight in Booking, books a
// passenger on it and cancels it; the check-in desk checks a booked passenger and one who is not
// booked in on the next flight of the day, loads its cargo, boards them and closes the check-in,
// and the day's boarding list, the flight's record and the line pilot's loadsheet, as his own
// program shows it, hold them. The line pilot's own day, seeded in the morning and the evening.
#include "journey_harness.h"

#include "forms/form_catalog.h"
#include "forms/loadsheet_form.h"
#include "line/booking.h"
#include "line/line_plan.h"
#include "line/line_timetable.h"
#include "line/line_types.h"
#include "line/terminal.h"
#include "line/terminal_desk.h"
#include "model/ids.h"
#include "util/dates.h"

#include <QComboBox>
#include <QLabel>

#include <cmath>
#include <numeric>

using namespace Journey;

namespace {

class LineJourney : public JourneyTest {
protected:
    QDate today() { return toLocal(QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC)).date(); }

    // Picks the entry of the drop-down of that name that reads so, as a person picks it from
    // the list (the list is not popped up: its event loop cannot be stepped through).
    void choose(const QString& name, const QString& entry)
    {
        auto* box = find<QComboBox>(name);
        ASSERT_NE(box, nullptr);
        QStringList offered;
        for (int i = 0; i < box->count(); ++i) {
            offered << box->itemText(i);
            if (!box->itemText(i).contains(entry)) continue;
            box->setCurrentIndex(i);
            Q_EMIT box->activated(i);
            UiTest::pump();
            return;
        }
        FAIL() << name.toStdString() << " offers no \"" << entry.toStdString() << "\" but " << offered.join(QStringLiteral(", ")).toStdString();
    }

    // Shows the month of the day in a calendar whose days are named prefix + date, with a
    // button to the next month. A month's grid also shows the first days of the next, which
    // take no tap (at the end of a month the day may be one of them).
    void showMonthOf(const QString& prefix, const QString& next, const QDate& day)
    {
        const auto shown = [&] {
            const QWidget* cell = visible(prefix + isoDate(day));
            const QVariant inMonth = cell ? cell->property("inMonth") : QVariant();
            return cell && (!inMonth.isValid() || inMonth.toBool());
        };
        for (int i = 0; i < 2 && !shown(); ++i) click(next);
    }

    // The value beside a label of a panel's key-value rows.
    QString rowValue(const QString& label)
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QWidget* row : top->findChildren<QWidget*>())
                if (row->isVisible() && row->property("kvLabel").toString() == label)
                    if (auto* v = row->findChild<QLabel*>(QStringLiteral("kv-value"))) return v->text();
        return {};
    }

    std::optional<LineFlight> flightAt(const QDate& day, const QString& time)
    {
        for (const LineFlight& f : LinePlanner::flightsOn(repo(), isoDate(day)))
            if (f.departAt() && hhmm(toLocal(*f.departAt())) == time) return f;
        return std::nullopt;
    }

    // The passenger row of the check-in desk that shows that name.
    QWidget* paxRow(const QString& name)
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QWidget* row : top->findChildren<QWidget*>())
                if (row->isVisible() && row->objectName().startsWith(QLatin1String("terminal-pax-")))
                    if (auto* label = row->findChild<QLabel*>(QStringLiteral("pax-name")); label && label->text() == name) return row;
        return nullptr;
    }
    QString paxStatus(const QString& name)
    {
        QWidget* row = paxRow(name);
        auto* status = row ? row->findChild<QLabel*>(QStringLiteral("pax-status")) : nullptr;
        return status ? status->text() : QString();
    }
    static QString paxId(const QWidget* row) { return row->objectName().mid(int(qstrlen("terminal-pax-"))); }
};

} // namespace

TEST_P(LineJourney, TheOfficePlansAFlightBooksAPassengerAndCancelsIt)
{
    const DevServer::DemoUser olga = company("olga.office");
    openProgram(olga);
    ASSERT_FALSE(HasFatalFailure());
    const QDate day = today().addDays(2);
    const QString iso = isoDate(day);

    // A trip type of her own: the shuttle's map trip, with the time of its leg.
    go(QStringLiteral("line"));
    screenshot(QStringLiteral("line-roster"));
    click(QStringLiteral("line-settings"));
    click(QStringLiteral("line-type-add"));
    type(QStringLiteral("line-type-new-name"), QStringLiteral("Fenice express")); // Return answers the dialog
    ASSERT_NE(find(QStringLiteral("line-type-page")), nullptr);
    choose(QStringLiteral("line-type-trip"), QStringLiteral("Fenice shuttle"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("line-type-stops")).contains(QStringLiteral("Fenice")); }))
        << text(QStringLiteral("line-type-stops")).toStdString();
    type(QStringLiteral("line-type-leg-valdora-fenice"), QStringLiteral("12"));
    screenshot(QStringLiteral("line-trip-type"));
    click(QStringLiteral("line-type-save"));
    ASSERT_TRUE(waitForMessage(QStringLiteral("Saved")));
    std::optional<LineRoute> express;
    for (const LineRoute& r : LineTypeLookups::lineTypes(repo()))
        if (r.name == u"Fenice express") express = r;
    ASSERT_TRUE(express) << "the trip type was not kept";
    EXPECT_EQ(express->stops.size(), 3) << express->stopsLine().toStdString();
    ASSERT_TRUE(settle());
    afterFirstStep();
    click(QStringLiteral("page-back"));
    click(QStringLiteral("page-back"));

    // A summer season of the timetable that flies it at half past nine.
    click(QStringLiteral("line-tab-booking"));
    openSection(QStringLiteral("booking-settings"));
    click(QStringLiteral("timetable-edit"));
    const QString n = QString::number(LineTimetableLookups::lineTimetable(repo()).seasons.size());
    click(QStringLiteral("tt-add"));
    type(QStringLiteral("tt-name-") + n, QStringLiteral("High summer"));
    type(QStringLiteral("tt-times-") + n, QStringLiteral("09:30"));
    choose(QStringLiteral("tt-route-") + n, QStringLiteral("Fenice express"));
    choose(QStringLiteral("tt-heli-") + n, QStringLiteral("I-BRVD"));
    type(QStringLiteral("tt-seats-") + n, QStringLiteral("5"));
    type(QStringLiteral("tt-adult-") + n, QStringLiteral("59"));
    ASSERT_FALSE(HasFatalFailure());
    screenshot(QStringLiteral("line-timetable"));
    click(QStringLiteral("tt-save"));
    ASSERT_TRUE(waitForMessage(QStringLiteral("Timetable saved")));
    const LineTimetable timetable = LineTimetableLookups::lineTimetable(repo());
    const auto season = std::find_if(timetable.seasons.begin(), timetable.seasons.end(), [](const LineSeason& s) { return s.name == u"High summer"; });
    ASSERT_NE(season, timetable.seasons.end()) << "the season was not kept";
    EXPECT_EQ(season->times, QStringList{QStringLiteral("09:30")});
    EXPECT_EQ(season->route.id, express->id);
    EXPECT_EQ(season->maxPax, 5);
    EXPECT_EQ(season->priceAdult, 5900);

    // A special price from Valdora to Fenice on the day of the trip.
    click(QStringLiteral("pricing-edit"));
    choose(QStringLiteral("pr-from"), QStringLiteral("Valdora"));
    choose(QStringLiteral("pr-to"), QStringLiteral("Fenice"));
    ASSERT_FALSE(HasFatalFailure());
    showMonthOf(QStringLiteral("pr-day-"), QStringLiteral("pr-next"), day);
    click(QStringLiteral("pr-day-") + iso);
    type(QStringLiteral("pr-adult"), QStringLiteral("45"));
    click(QStringLiteral("pr-apply"));
    ASSERT_TRUE(waitForMessage(QStringLiteral("Price saved")));
    ASSERT_NE(findStartingWith(QStringLiteral("pr-rule-")), nullptr) << "the special price is not listed";
    EXPECT_EQ(find(QStringLiteral("pr-day-") + iso)->property("price").toString(), QStringLiteral("45")) << "the day does not carry the price";
    screenshot(QStringLiteral("line-prices"));
    click(QStringLiteral("page-back"));

    // The trip on the day of the roster: its flight is made at once.
    click(QStringLiteral("line-tab-roster"));
    showMonthOf(QStringLiteral("line-day-"), QStringLiteral("line-next"), day);
    click(QStringLiteral("line-day-") + iso);
    ASSERT_NE(find(QStringLiteral("line-trips-dialog")), nullptr);
    const int before = int(LinePlanner::flightsOn(repo(), iso).size());
    click(QStringLiteral("line-trip-add"));
    const QString row = QString::number(before);
    choose(QStringLiteral("line-trip-type-") + row, QStringLiteral("Fenice express"));
    type(QStringLiteral("line-trip-time-") + row, QStringLiteral("09:30"));
    ASSERT_FALSE(HasFatalFailure());
    screenshot(QStringLiteral("line-trips"));
    if (visible(QStringLiteral("line-trips-dialog"))) click(QStringLiteral("line-trips-save"));
    ASSERT_NE(find(QStringLiteral("line-trip-") + iso + QStringLiteral("-09:30")), nullptr) << "the roster does not show the trip";
    ASSERT_FALSE(seesText(QStringLiteral("No flight at"))) << "the trip made no flight";
    // (A flight reads its record in the store: it is not kept past a restart of the program.)
    std::optional<LineFlight> flight = flightAt(day, QStringLiteral("09:30"));
    ASSERT_TRUE(flight) << "the trip made no flight";
    ASSERT_TRUE(flight->route());
    EXPECT_EQ(flight->route()->id, express->id);
    const QString flightId = flight->id();
    screenshot(QStringLiteral("line-roster-trip"));

    midway();

    // Booking shows the flight on the same day at the same time.
    go(QStringLiteral("line"));
    click(QStringLiteral("line-tab-booking"));
    showMonthOf(QStringLiteral("cal-day-"), QStringLiteral("cal-next"), day);
    click(QStringLiteral("cal-day-") + iso);
    QWidget* tile = find(QStringLiteral("line-") + flightId);
    ASSERT_NE(tile, nullptr) << "Booking does not show the flight of the roster";
    auto* time = tile->findChild<QLabel*>(QStringLiteral("line-time"));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->text(), QStringLiteral("09:30"));
    click(tile);
    // Away from the server, the flight is still to be sent: its passengers follow once it is.
    if (offline()) {
        ASSERT_NE(find(QStringLiteral("booking-pax-unsent")), nullptr) << "the list does not say the flight is still to be sent";
    }
    screenshot(QStringLiteral("line-booking-flight"));

    beforeLastStep();
    ASSERT_NE(find(QStringLiteral("booking-add-passenger"), 15'000), nullptr) << "the office cannot book on the flight";

    // A passenger booked by the office: the seats and the mass follow the list at once.
    click(QStringLiteral("booking-add-passenger"));
    type(QStringLiteral("walkin-kg"), QStringLiteral("70"));
    type(QStringLiteral("walkin-name"), QStringLiteral("Nora Hofer")); // Return books her
    ASSERT_TRUE(waitForMessage(QStringLiteral("Booked on"), 15'000)) << "the booking was not taken";
    ASSERT_TRUE(waitFor([&] { return rowValue(QStringLiteral("Seats")).startsWith(u'1'); }, 15'000))
        << "seats: " << rowValue(QStringLiteral("Seats")).toStdString();
    // The seats of the flight: those of the first season (a trip of the roster takes its defaults).
    const std::optional<LineFlight> booked = LineFlightLookups::lineFlight(repo(), flightId);
    ASSERT_TRUE(booked);
    const int seats = booked->maxPax();
    EXPECT_EQ(rowValue(QStringLiteral("Seats")), QStringLiteral("1 of %1 booked, %2 free").arg(seats).arg(seats - 1));
    // 70 kg given and the standard allowance.
    EXPECT_EQ(rowValue(QStringLiteral("Passenger mass")), QStringLiteral("80 kg"));
    // The passenger list's total comes with the list, which may be drawn after the rows.
    EXPECT_TRUE(waitForText(QStringLiteral("80 kg in total"), 15'000));
    screenshot(QStringLiteral("line-booked"));

    // The flight cancelled; the e-mail to the passenger is left for later.
    click(QStringLiteral("flight-cancel"));
    ASSERT_NE(find(QStringLiteral("cancel-flight-dialog")), nullptr);
    choose(QStringLiteral("cancel-reason-choice"), QStringLiteral("Adverse weather"));
    ASSERT_FALSE(text(QStringLiteral("cancel-reason")).isEmpty());
    click(QStringLiteral("cancel-confirm"));
    ASSERT_NE(find(QStringLiteral("notice-mail-dialog"), 15'000), nullptr) << "no e-mail to the passengers offered";
    EXPECT_TRUE(seesText(QStringLiteral("One e-mail to each of the 1 booking accounts")) || seesText(QStringLiteral("No passenger with an e-mail")));
    click(QStringLiteral("notice-mail-later"));
    ASSERT_TRUE(waitFor([&] {
        const auto f = LineFlightLookups::lineFlight(repo(), flightId);
        return f && f->status() == LineFlightStatus::cancelled;
    }, 15'000)) << "the flight was not cancelled";
    ASSERT_NE(find(QStringLiteral("flight-cancel-mail")), nullptr);
    screenshot(QStringLiteral("line-cancelled"));

    finish();
}

TEST_P(LineJourney, TheStationChecksInBoardsAndClosesTheNextFlight)
{
    const DevServer::DemoUser station = company("station.valdora");
    openProgram(station);
    ASSERT_FALSE(HasFatalFailure());
    if (!shell() || shell()->currentId() != u"line") go(QStringLiteral("line"));
    ASSERT_NE(find(QStringLiteral("terminal-screen")), nullptr) << "the station does not open on the check-in";
    screenshot(QStringLiteral("station-day"));

    // The next flight of today, its check-in begun.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC);
    std::optional<LineFlight> next;
    for (const LineFlight& f : LinePlanner::flightsOn(repo(), isoDate(today())))
        if (!next && f.status() == LineFlightStatus::open && f.departAt() && *f.departAt() > now) next = f;
    ASSERT_TRUE(next) << "no flight left today";
    const QString flightId = next->id();
    click(QStringLiteral("terminal-") + flightId);
    ASSERT_NE(find(QStringLiteral("terminal-passengers"), 15'000), nullptr) << "the desk did not load the passengers";
    // Booked, waiting for the desk: an adult.
    QString name;
    ASSERT_TRUE(waitFor([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QWidget* row : top->findChildren<QWidget*>())
                if (row->isVisible() && row->objectName().startsWith(QLatin1String("terminal-pax-"))) {
                    auto* status = row->findChild<QLabel*>(QStringLiteral("pax-status"));
                    auto* line = row->findChild<QLabel*>(QStringLiteral("pax-line"));
                    auto* label = row->findChild<QLabel*>(QStringLiteral("pax-name"));
                    if (status && label && line && status->text() == u"Waiting" && line->text().startsWith(QLatin1String("AD/"))) {
                        name = label->text();
                        return true;
                    }
                }
        return false;
    })) << "nobody waits to be checked in";
    // The load beside the list counts the booked passengers.
    EXPECT_NE(text(QStringLiteral("load-booked-value")), QStringLiteral("0 kg"));
    screenshot(QStringLiteral("station-flight"));

    const QString seededId = paxId(paxRow(name));
    // Without an ID on file the desk asks to see it.
    const bool noId = paxRow(name)->findChild<QLabel*>(QStringLiteral("pax-no-id")) != nullptr;
    click(QStringLiteral("terminal-checkin-") + seededId);
    if (noId) type(QStringLiteral("terminal-ask-id-number"), QStringLiteral("CA41210")); // Return: ID seen
    ASSERT_TRUE(waitFor([&] { return paxStatus(name) == u"Checked in"; }, 15'000)) << name.toStdString() << ": " << paxStatus(name).toStdString();
    ASSERT_TRUE(settle());
    afterFirstStep();

    // The cargo and the hold of the baggage, kept on the device while the server is away.
    click(QStringLiteral("terminal-cargo-add"));
    type(QStringLiteral("cargo-note"), QStringLiteral("Bread for the hut"));
    type(QStringLiteral("cargo-kg"), QStringLiteral("9")); // Return adds it
    ASSERT_TRUE(waitFor([&] { return seesText(QStringLiteral("Bread for the hut")); })) << "the cargo is not listed";
    click(QStringLiteral("terminal-bag-hold-front"));
    ASSERT_TRUE(waitFor([&] {
        const auto f = LineFlightLookups::lineFlight(repo(), flightId);
        return f && LineFlightDesk::bagHold(*f) == CargoHold::front;
    }));
    screenshot(QStringLiteral("station-cargo"));

    midway();

    go(QStringLiteral("line"));
    click(QStringLiteral("terminal-") + flightId);
    // Away from the server the desk says so and offers to load again.
    if (offline()) {
        ASSERT_NE(find(QStringLiteral("terminal-failed"), 15'000), nullptr) << "the desk does not say it cannot reach the server";
        screenshot(QStringLiteral("station-away"));
    }

    beforeLastStep();

    if (visible(QStringLiteral("terminal-failed"))) click(QStringLiteral("terminal-reload"));
    ASSERT_NE(find(QStringLiteral("terminal-passengers"), 15'000), nullptr) << "the desk did not load the passengers";
    EXPECT_TRUE(seesText(QStringLiteral("Bread for the hut")));
    EXPECT_EQ(paxStatus(name), QStringLiteral("Checked in"));

    // A passenger who is not booked, weighed with a bag.
    click(QStringLiteral("terminal-walkin"));
    ASSERT_NE(find<QDialog>(QStringLiteral("terminal-walkin")), nullptr);
    type(QStringLiteral("walkin-kg"), QStringLiteral("83"));
    type(QStringLiteral("walkin-bag"), QStringLiteral("7"));
    type(QStringLiteral("walkin-name"), QStringLiteral("Peter Obexer")); // Return adds him
    ASSERT_TRUE(waitFor([&] { return paxRow(QStringLiteral("Peter Obexer")) != nullptr; }, 15'000)) << "the walk-in is not listed";
    ASSERT_TRUE(waitFor([&] { return !paxStatus(QStringLiteral("Peter Obexer")).isEmpty(); }));
    if (paxStatus(QStringLiteral("Peter Obexer")) == u"Waiting") {
        click(QStringLiteral("terminal-checkin-") + paxId(paxRow(QStringLiteral("Peter Obexer"))));
        ASSERT_TRUE(waitFor([&] { return paxStatus(QStringLiteral("Peter Obexer")) == u"Checked in"; }, 15'000));
    }

    // Both on board.
    for (const QString& who : {name, QStringLiteral("Peter Obexer")}) {
        click(QStringLiteral("terminal-board-") + paxId(paxRow(who)));
        ASSERT_TRUE(waitFor([&] { return paxStatus(who) == u"On board"; }, 15'000)) << who.toStdString() << ": " << paxStatus(who).toStdString();
    }
    EXPECT_NE(text(QStringLiteral("load-on-board-value")), QStringLiteral("0 kg"));
    screenshot(QStringLiteral("station-boarded"));

    // The check-in closed: the loadsheet takes the desk's figures.
    click(QStringLiteral("terminal-close"));
    ASSERT_NE(find(QStringLiteral("terminal-closed")), nullptr);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(waitFor([&] {
        const auto f = LineFlightLookups::lineFlight(repo(), flightId);
        if (!f || !LineFlightTerminal::checkInClosed(*f)) return false;
        const auto pax = LineFlightTerminal::terminalPax(*f);
        // The walk-in weighed 83 kg with a bag of 7.
        return pax && std::any_of(pax->begin(), pax->end(), [](const LoadPax& p) { return qRound(p.kg) == 83 && qRound(p.bag) == 7; });
    }, 15'000)) << "the flight's record lacks the desk's passengers";

    // The line pilot's loadsheet of the flight's first sector seats the passengers the desk
    // checked in, each with the mass it weighed, and puts their bags in the chosen hold.
    {
        // What the desk wrote reaches the server first.
        ASSERT_TRUE(settle());
        ASSERT_TRUE(waitFor([&] { return repo().pendingCount() == 0; }, 15'000)) << "the desk's changes were not sent";
        // (company() would make a new server: the pilot is found among the seeded users.)
        const auto& users = seededCompany().users;
        const auto nico = std::find_if(users.begin(), users.end(), [](const DevServer::DemoUser& u) { return u.username == "nico.pilot"; });
        ASSERT_NE(nico, users.end()) << "the demo has no line pilot";
        auto pilot = linkedDevice(nico->userId);
        std::optional<QString> legId;
        for (const SyncRecord* rec : pilot->repo.ofType(Leg::recordType))
            if (const auto line = LineLegLookups::lineLeg(pilot->repo, rec->id); !rec->isDeleted() && line && line->flight.id() == flightId && line->index == 0)
                legId = rec->id;
        ASSERT_TRUE(legId) << "the line pilot has no leg on the flight";
        const auto sheet = formContext(pilot->repo, Ids::scopedForm(QStringLiteral("loadsheet"), *legId));
        ASSERT_TRUE(sheet);
        const auto definition = LoadsheetForm::definition(*sheet);
        ASSERT_TRUE(definition) << "the line helicopter has no mass and balance data";
        QStringList seated;
        QList<double> masses;
        for (const MbStation& station : definition->stations()) {
            const auto load = LoadsheetForm::load(*sheet, station.id);
            if (!load || load->kind != LoadKind::pax) continue;
            seated << load->name.value_or(QString());
            masses << load->kg.value_or(0);
            EXPECT_EQ(LineLoadFields::layerOf(*sheet, LoadsheetForm::stationKey(station.id)), LoadLayer::terminal) << station.id.toStdString();
        }
        EXPECT_GE(seated.size(), 2) << seated.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(std::any_of(seated.begin(), seated.end(), [](const QString& n) { return n.endsWith(QLatin1String("(terminal)")); }))
            << seated.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(std::any_of(masses.begin(), masses.end(), [](double kg) { return qRound(kg) == 83; }))
            << "the walk-in is not on a seat: " << seated.join(QStringLiteral(", ")).toStdString();
        EXPECT_GE(LineLoadFields::baggage(*sheet, CargoHold::front).value_or(0), 7) << "the bags are not in the front hold";
        // The mass and balance counts them as passengers.
        const auto result = LoadsheetForm::compute(*sheet);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->paxCount, seated.size());
        EXPECT_NEAR(result->paxKg, std::accumulate(masses.begin(), masses.end(), 0.0), 0.5);
        closeDevice(pilot);

        // The pilot's own program: the loadsheet of the sector on his Duty tab reads those
        // passengers and their mass.
        OtherProgram program(clock, server->signInLink(nico->userId));
        ASSERT_TRUE(waitFor([&] { return program.signedIn(); }, 15'000)) << "the line pilot's program did not sign in";
        // His first synchronisation brings the duty and the leg.
        ASSERT_TRUE(waitFor([&] { return program.repo().get(*legId) != nullptr; }, 30'000)) << "the pilot's program does not get the leg";
        // The loads come with the same synchronisation, maybe in a later page: what the card
        // shows is checked once they are in, so a slow exchange is not taken for a stale card.
        ASSERT_TRUE(waitFor([&] {
            const auto copy = formContext(program.repo(), Ids::scopedForm(QStringLiteral("loadsheet"), *legId));
            const auto mass = copy ? LoadsheetForm::compute(*copy) : std::nullopt;
            return mass && mass->paxCount == result->paxCount && std::abs(mass->paxKg - result->paxKg) < 0.5;
        }, 30'000)) << "the pilot's program does not get the passengers' loads";
        // The side bar is built again as the synchronisation brings what he may see: its tab is
        // looked up only when it is clicked.
        QWidget* rail = nullptr;
        ASSERT_TRUE(waitFor([&] {
            rail = nullptr;
            for (QWidget* w : program.window()->findChildren<QWidget*>(QStringLiteral("rail-today")))
                if (w->isVisible()) rail = w;
            return rail != nullptr;
        })) << "the pilot's side bar offers no Duty tab";
        click(rail);
        // The mass and balance card of the duty, on the flight's first sector.
        if (QWidget* chip = find(QStringLiteral("paxcargo-leg-") + *legId, 15'000)) click(chip);
        const QString pax = QStringLiteral("%1 (%2 kg)").arg(result->paxCount).arg(std::llround(result->paxKg));
        const auto shownPax = [&] {
            const QWidget* value = visible(QStringLiteral("mb-value/TOT PAX"));
            return value ? UiTest::shownText(value) : QString();
        };
        EXPECT_TRUE(waitFor([&] { return shownPax() == pax; }, 15'000))
            << "the pilot's loadsheet reads \"" << shownPax().toStdString() << "\", not " << pax.toStdString();
        // Above the cabin, where those passengers come from: the desk, closed.
        const auto shownSource = [&] {
            const QWidget* source = visible(QStringLiteral("loadsheet-line-source"));
            return source ? UiTest::shownText(source) : QString();
        };
        EXPECT_TRUE(waitFor([&] { return shownSource().startsWith(QLatin1String("Passengers: Terminal check-in, closed ")); }, 15'000))
            << "the pilot's loadsheet says \"" << shownSource().toStdString() << "\"";
        program.window()->grab().save(UiTest::screenshotDir() + QStringLiteral("/journey-station-pilot-loadsheet.png"));
        program.putAway();
    }

    // The day's boarding list holds them on board.
    if (visible(QStringLiteral("page-back"))) click(QStringLiteral("page-back"));
    QWidget* group = find(QStringLiteral("terminal-day-") + isoDate(today()));
    ASSERT_NE(group, nullptr);
    click(group->findChild<QWidget*>(QStringLiteral("terminal-day-list")));
    ASSERT_NE(find(QStringLiteral("terminal-day-list-page")), nullptr);
    ASSERT_TRUE(waitFor([&] { return seesText(QStringLiteral("Peter Obexer")) && seesText(name); }, 15'000)) << "the boarding list lacks them";
    screenshot(QStringLiteral("station-boarding-list"));

    finish();
}

// The line pilot's day, with the company seeded in the morning and again in the evening: his
// duty on the line helicopter holds the day's flights, flown ones and those to come, each
// sector linked to a leg whose loadsheet seats the booked passengers; no standby banner over
// it. He signs the next sector's loadsheet from its tile, in the evening the last one flown.
TEST_P(LineJourney, TheLinePilotsDayHoldsTheDaysFlightsMorningAndEvening)
{
    for (const std::int64_t start : {journeyStartMillis(), eveningOfToday()}) {
        const std::string when = start == journeyStartMillis() ? "morning" : "evening";
        SCOPED_TRACE(when);
        const DevServer::DemoUser nico = company("nico.pilot", start);
        openProgram(nico);
        ASSERT_FALSE(HasFatalFailure());
        go(QStringLiteral("today"));
        const QString today = isoDate(this->today());
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC);
        const SyncRecord* duty = nullptr;
        ASSERT_TRUE(waitFor([&] {
            for (const SyncRecord* d : records(QStringLiteral("duty")))
                if (d->str(QStringLiteral("date")) == today && d->map(QStringLiteral("crew.commander")).contains("userId") &&
                    d->map(QStringLiteral("crew.commander")).at("userId") == boost::json::value(nico.userId))
                    duty = d;
            return duty != nullptr;
        })) << "no line duty of his today";
        ASSERT_NE(find(QStringLiteral("flights-card")), nullptr) << "no flights on his duty";
        EXPECT_FALSE(seesText(QStringLiteral("No flights yet on this duty."))) << "the day's flights are not on his duty";
        EXPECT_FALSE(seesText(QStringLiteral("has no flight linked to it"))) << "a sector of the day waits for its leg";
        EXPECT_FALSE(seesText(QStringLiteral("be on standby"))) << "a standby banner over his line duty";
        EXPECT_FALSE(seesText(QStringLiteral("0 of 0 complete"))) << "no documents on his duty";
        screenshot(QStringLiteral("line-pilot-") + QString::fromStdString(when));

        // The next flight to come (in the evening, when the day's flights are flown, the last
        // one): its first sector's leg, its loadsheet with the booked.
        std::optional<LineFlight> next;
        for (const LineFlight& f : LinePlanner::flightsOn(repo(), today)) {
            if (!next && f.status() == LineFlightStatus::open && f.departAt() && *f.departAt() > now) next = f;
            if (when == "evening" && f.status() == LineFlightStatus::flown) next = f;
        }
        ASSERT_TRUE(next) << "no flight of the day to sign for";
        std::optional<QString> legId;
        for (const SyncRecord* rec : records(Leg::recordType))
            if (const auto line = LineLegLookups::lineLeg(repo(), rec->id); !rec->isDeleted() && line && line->flight.id() == next->id() && line->index == 0)
                legId = rec->id;
        ASSERT_TRUE(legId) << "the next flight's first sector has no leg";
        const QString sheetId = Ids::scopedForm(QStringLiteral("loadsheet"), *legId);
        const auto sheet = formContext(repo(), sheetId);
        ASSERT_TRUE(sheet);
        const auto definition = LoadsheetForm::definition(*sheet);
        ASSERT_TRUE(definition) << "the line helicopter has no mass and balance data";
        int booked = 0;
        for (const MbStation& station : definition->stations())
            if (const auto load = LoadsheetForm::load(*sheet, station.id); load && load->kind == LoadKind::pax) ++booked;
        EXPECT_GE(booked, 1) << "the loadsheet seats nobody of the booked";
        afterFirstStep();

        // He signs it from the tile of his to-dos.
        openSection(QStringLiteral("my-tasks"));
        click(QStringLiteral("todo-") + sheetId);
        const auto signedNow = [&] { return repo().get(sheetId) && repo().get(sheetId)->has(QStringLiteral("sig.pic_sig")); };
        if (!waitFor(signedNow, 300))
            if (auto* pad = visible<QWidget>(QStringLiteral("signature-pad"))) {
                drawStroke(pad->findChild<QWidget*>(QStringLiteral("signature-canvas")));
                click(QStringLiteral("dialog-action"));
            }
        ASSERT_TRUE(waitFor(signedNow)) << "the loadsheet is not signed";
        midway();
        beforeLastStep();
        finish();
        closeProgram();
    }
}

INSTANTIATE_TEST_SUITE_P(Journeys, LineJourney, ::testing::Values(JourneyMode::online, JourneyMode::offline), modeName);
