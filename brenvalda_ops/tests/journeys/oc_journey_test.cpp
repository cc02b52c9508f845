// The operation centre's day: a call comes in and she raises a mission where it happened from
// the map's point menu with the call's details on its sheet, writes with the crew in their base
// chat and the mission's chat, changes the sheet and looks up the frequencies. The crew's alarm
// rings on a crew member's phone (a second program); he answers it, reads the mission and
// answers her, takes off, and she follows the helicopter and his shared position on her map.
// The centre of one region finds its region's missions and its pre-alert without joining
// anything, and the pre-alert ends when she sends its mission.
#include "journey_harness.h"

#include "comms/coc_mission.h"
#include "demo/demo_context.h"
#include "services/alarm_api.h"
#include "services/session.h"
#include "ui/map/map_screen.h"
#include "ui/widgets/map_view.h"
#include "util/dates.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSet>
#include <QTimer>
#include <QTabBar>

#include <algorithm>

using namespace Journey;

namespace {

class OcJourney : public JourneyTest {
protected:
    // Her messages of one kind ("mission", "text"), in one chat or in any.
    std::vector<const SyncRecord*> sent(const QString& chatId, const QString& kind)
    {
        std::vector<const SyncRecord*> out;
        for (const SyncRecord* m : records(QStringLiteral("chatMessage")))
            if ((chatId.isEmpty() || m->str(QStringLiteral("chatId")) == chatId) &&
                m->str(QStringLiteral("from")) == QString::fromStdString(person().userId) &&
                m->str(QStringLiteral("kind")).value_or(QStringLiteral("text")) == kind)
                out.push_back(m);
        return out;
    }

    // Whether a message of that text from that person is in the chat, as the program holds it.
    bool said(Repo& store, const QString& chatId, const std::string& userId, const QString& words)
    {
        for (const SyncRecord* m : store.ofType(QStringLiteral("chatMessage")))
            if (m->str(QStringLiteral("chatId")) == chatId && m->str(QStringLiteral("from")) == QString::fromStdString(userId) &&
                m->str(QStringLiteral("text")) == words)
                return true;
        return false;
    }

    // Writes in the chat open on the screen shown, as a person types and sends.
    void write(const QString& words)
    {
        auto* text = find<QPlainTextEdit>(QStringLiteral("chat-text"));
        ASSERT_NE(text, nullptr) << "no message field in the chat";
        text->setFocus();
        QTest::keyClicks(text, words);
        click(QStringLiteral("chat-send"));
    }

    // Goes to a section of the other person's program through its side bar.
    void goOn(OtherProgram& program, const QString& section)
    {
        QWidget* rail = nullptr;
        for (QWidget* w : program.window()->findChildren<QWidget*>(QStringLiteral("rail-") + section))
            if (w->isVisible()) rail = w;
        ASSERT_NE(rail, nullptr) << "the side bar offers no " << section.toStdString();
        click(rail);
        ASSERT_TRUE(waitFor([&] { return program.shell() && program.shell()->currentId() == section; })) << "not on " << section.toStdString();
    }

    // Today's open duty that the person commands.
    static std::optional<QString> commandedDuty(Repo& store, const std::string& userId, std::int64_t nowMillis)
    {
        const QString today = todayIso(QDateTime::fromMSecsSinceEpoch(nowMillis, Qt::UTC));
        for (const SyncRecord* d : store.ofType(QStringLiteral("duty"))) {
            const JsonObject seat = d->map(QStringLiteral("crew.commander"));
            if (d->str(QStringLiteral("date")) == today && !d->field(QStringLiteral("finishedAt")) && seat.contains("userId") &&
                seat.at("userId") == boost::json::value(userId))
                return d->id;
        }
        return std::nullopt;
    }
};

} // namespace

TEST_P(OcJourney, AMissionRaisedFromTheMapAndTheCrewsChat)
{
    const DevServer::DemoUser gina = company("gina.coc");
    openProgram(gina);
    ASSERT_FALSE(HasFatalFailure());
    const QString north = DevServer::Demo::demoId("base-north");
    const QString baseChat = QStringLiteral("base:") + north;

    // A call: a hiker fell below the Sella pass. She finds the place on the map.
    go(QStringLiteral("map"));
    auto* view = find<MapView>(QStringLiteral("map-view"));
    ASSERT_NE(view, nullptr);
    view->setCamera({GeoPoint{46.5090, 11.7660}, 12});
    UiTest::pump();
    // Open ground south-east of the pass, away from every landing site.
    const QPoint spot(view->width() * 3 / 4, view->height() * 3 / 4);
    const GeoPoint fall = view->toGeo(spot);
    QTest::mouseClick(view, Qt::RightButton, {}, spot);
    screenshot(QStringLiteral("oc-point-menu"));
    click(QStringLiteral("map-point-mission-here"));
    ASSERT_NE(find(QStringLiteral("new-mission")), nullptr) << "no new mission at the point";
    afterFirstStep();

    // The mission to North Valley's crew, with what the caller told her on its sheet.
    click(QStringLiteral("new-mission-base-") + north);
    typeWithoutEnter(QStringLiteral("mission-town"), QStringLiteral("Selva"));
    typeWithoutEnter(QStringLiteral("mission-place"), QStringLiteral("Gully below the Sella pass"));
    typeWithoutEnter(QStringLiteral("mission-landing"), QStringLiteral("Sella pass car park"));
    typeWithoutEnter(QStringLiteral("mission-hospital"), QStringLiteral("Bolzano hospital"));
    click(QStringLiteral("kind-primary"));
    click(QStringLiteral("patients-1"));
    click(QStringLiteral("type-Fall from height"));
    click(QStringLiteral("priority-yellow"));
    click(QStringLiteral("add-contact"));
    QWidget* contact = find(QStringLiteral("contact-0"));
    ASSERT_NE(contact, nullptr) << "no contact row";
    QTest::keyClicks(contact->findChild<QWidget*>(QStringLiteral("contact-name")), QStringLiteral("Ski patrol Sella"));
    QTest::keyClicks(contact->findChild<QWidget*>(QStringLiteral("contact-phone")), QStringLiteral("+39 0471 795 123"));
    openSection(QStringLiteral("documentation-false"));
    typeWithoutEnter(QStringLiteral("mission-scheda"), QStringLiteral("4711"));
    typeWithoutEnter(QStringLiteral("mission-reference"), QStringLiteral("2318"));
    typeWithoutEnter(QStringLiteral("mission-oc-doctor"), QStringLiteral("Dr. Pircher"));
    auto* notes = find<QPlainTextEdit>(QStringLiteral("mission-notes"));
    ASSERT_NE(notes, nullptr);
    notes->setFocus();
    QTest::keyClicks(notes, QStringLiteral("Hiker fell about 20 m, conscious, leg injury."));
    screenshot(QStringLiteral("oc-new-mission"));
    const std::size_t missionsBefore = sent({}, QStringLiteral("mission")).size();
    click(QStringLiteral("new-mission-send"));
    ASSERT_TRUE(waitFor([&] { return sent({}, QStringLiteral("mission")).size() == missionsBefore + 1; })) << "no mission was sent";
    const SyncRecord* mission = nullptr;
    for (const SyncRecord* m : sent({}, QStringLiteral("mission")))
        if (!mission || m->str(QStringLiteral("at")) > mission->str(QStringLiteral("at"))) mission = m;
    EXPECT_FALSE(mission->list(QStringLiteral("recipients")).empty()) << "the mission rings no crew";
    const JsonObject details = mission->map(QStringLiteral("mission"));
    EXPECT_EQ(details.at("baseId"), boost::json::value(north.toStdString()));
    ASSERT_TRUE(details.contains("position")) << boost::json::serialize(details);
    EXPECT_NEAR(details.at("position").as_object().at("lat").to_number<double>(), fall.lat, 1e-3);
    const std::optional<CocMission> sheet = CocMission::fromJson(Json(details));
    ASSERT_TRUE(sheet) << boost::json::serialize(details);
    EXPECT_EQ(sheet->summary(), QStringLiteral("Fall from height · Yellow · 1 patient · Selva"));
    EXPECT_EQ(sheet->kind, QStringLiteral("primary"));
    EXPECT_EQ(sheet->place, QStringLiteral("Gully below the Sella pass"));
    EXPECT_EQ(sheet->landingSite, QStringLiteral("Sella pass car park"));
    EXPECT_EQ(sheet->hospital, QStringLiteral("Bolzano hospital"));
    EXPECT_EQ(sheet->schedaNumber, QStringLiteral("4711"));
    EXPECT_EQ(sheet->reference, QStringLiteral("2318"));
    EXPECT_EQ(sheet->ocDoctor, QStringLiteral("Dr. Pircher"));
    EXPECT_EQ(sheet->notes, QStringLiteral("Hiker fell about 20 m, conscious, leg injury."));
    ASSERT_EQ(sheet->contactList.size(), 1) << "the contact is not on the sheet";
    EXPECT_EQ(sheet->contactList.front().phone, QStringLiteral("+39 0471 795 123"));
    const QString missionId = mission->id;
    const QString missionChat = mission->str(QStringLiteral("chatId")).value_or(QString());

    midway();

    // She writes to the crew in their base chat.
    go(QStringLiteral("comms"));
    click(QStringLiteral("chat-row-") + baseChat);
    auto* text = find<QPlainTextEdit>(QStringLiteral("chat-text"));
    ASSERT_NE(text, nullptr) << "she cannot write in the base's chat";
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("Ski patrol waits at the Sella pass car park"));
    click(QStringLiteral("chat-send"));
    ASSERT_TRUE(waitFor([&] {
        for (const SyncRecord* m : sent(baseChat, QStringLiteral("text")))
            if (m->str(QStringLiteral("text")) == QStringLiteral("Ski patrol waits at the Sella pass car park")) return true;
        return false;
    })) << "the message is not in the chat";
    screenshot(QStringLiteral("oc-base-chat"));

    // She shows the crew where the patrol waits: a place picked on the map, sent from the chat,
    // which is there again, as she left it, when the map has answered.
    text = find<QPlainTextEdit>(QStringLiteral("chat-text"));
    QTest::keyClicks(text, QStringLiteral("Landing zone"));
    // The attach menu runs its own loop: the entry is chosen once the menu is up.
    QTimer chooser;
    chooser.setInterval(20);
    QObject::connect(&chooser, &QTimer::timeout, &chooser, [&chooser] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("Position")) {
                chooser.stop();
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
    });
    chooser.start();
    click(QStringLiteral("chat-attach"));
    click(QStringLiteral("position-method-map"));
    MapScreen* picking = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (MapScreen* m : window()->findChildren<MapScreen*>())
            if (m->isVisible() && m->mapView()->isReady() && m->servedPick()) picking = m;
        return picking != nullptr;
    }, 15'000)) << "the map does not come forward for the place";
    ASSERT_TRUE(waitForText(QStringLiteral("Tap the position")));
    QTest::mouseClick(picking->mapView(), Qt::LeftButton, {}, picking->mapView()->rect().center());
    UiTest::pump();
    clickWhenEnabled(QStringLiteral("map-pick-use"));
    ASSERT_TRUE(waitFor([&] { return visible(QStringLiteral("position-ask-field")) != nullptr; })) << "no question what is there";
    typeWithoutEnter(QStringLiteral("position-ask-field"), QStringLiteral("Sella pass car park"));
    click(QStringLiteral("position-ask-ok"));
    ASSERT_TRUE(waitFor([&] {
        for (const SyncRecord* m : sent(baseChat, QStringLiteral("position")))
            if (const JsonObject& at = m->map(QStringLiteral("position")); at.contains("label") && at.at("label") == "Sella pass car park")
                return true;
        return false;
    })) << "the picked place is not in the chat";
    text = find<QPlainTextEdit>(QStringLiteral("chat-text"));
    ASSERT_NE(text, nullptr) << "the chat is gone";
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Landing zone")) << "what she had typed is lost";
    text->clear();

    // And in the mission's chat, where the mission card stands.
    go(QStringLiteral("comms"));
    click(QStringLiteral("chat-row-") + missionChat);
    ASSERT_TRUE(waitForText(QStringLiteral("Fall from height"))) << "the mission's chat does not show the mission";
    write(QStringLiteral("The patrol marks the landing zone with a red flag"));
    ASSERT_TRUE(waitFor([&] { return said(repo(), missionChat, gina.userId, QStringLiteral("The patrol marks the landing zone with a red flag")); }))
        << "the message is not in the mission's chat";
    screenshot(QStringLiteral("oc-mission-chat"));

    // The hospital calls back: Bolzano's theatre is full, the patient goes to Trento. She
    // changes the mission's sheet from its card.
    auto* card = find(QStringLiteral("bubble-") + missionId);
    ASSERT_NE(card, nullptr) << "the mission's card is not in its chat";
    QWidget* change = nullptr;
    for (QWidget* w : card->findChildren<QWidget*>(QStringLiteral("change-mission")))
        if (w->isVisible()) change = w;
    ASSERT_NE(change, nullptr) << "the centre cannot change the mission";
    click(change);
    ASSERT_NE(find(QStringLiteral("mission-edit")), nullptr) << "no page to change the mission";
    type(QStringLiteral("mission-hospital"), QStringLiteral("Trento hospital"));
    click(QStringLiteral("mission-save-send"));
    ASSERT_TRUE(waitFor([&] {
        const SyncRecord* m = repo().get(missionId);
        const std::optional<CocMission> changed = m ? CocMission::fromJson(Json(m->map(QStringLiteral("mission")))) : std::nullopt;
        return changed && changed->hospital == QStringLiteral("Trento hospital");
    })) << "the changed sheet is not kept";
    ASSERT_TRUE(waitForText(QStringLiteral("Hospital: Trento hospital"))) << "the card does not show the changed sheet";
    EXPECT_EQ(CocMission::fromJson(Json(repo().get(missionId)->map(QStringLiteral("mission"))))->reference, QStringLiteral("2318")) << "the change lost the rest of the sheet";

    // The frequencies of the bases.
    auto* tabs = find<QTabBar>(QStringLiteral("comms-tabs"));
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(1);
    ASSERT_NE(findStartingWith(QStringLiteral("frequency-row-")), nullptr) << "no frequency to call on";
    screenshot(QStringLiteral("oc-frequencies"));

    beforeLastStep();

    // The crew: the captain alerts her crew; the alarm rings on Tom's phone over the mission that
    // waits for him. Her alert goes out through her device's server client: a program of hers in
    // this process would share with Tom's the record of alarms sent from this device, and his
    // phone would take hers for his own and stay silent.
    const auto demoUser = [](const std::string& username) {
        for (const DevServer::DemoUser& u : seededCompany().users)
            if (u.username == username) return u;
        ADD_FAILURE() << "no demo user " << username;
        return DevServer::DemoUser{};
    };
    const DevServer::DemoUser anna = demoUser("anna.pilot");
    const DevServer::DemoUser tom = demoUser("tom.tcm");
    auto captain = linkedDevice(anna.userId);
    const std::optional<QString> dutyId = commandedDuty(captain->repo, anna.userId, clock.nowMillis());
    ASSERT_TRUE(dutyId) << "the captain has no duty today";
    auto raised = ServiceTest::finish(AlarmApi::sendAlarm(captain->session.client(), *dutyId, QStringLiteral("HEMS mission: get ready to take off"), false));
    ASSERT_TRUE(raised->done);
    const JsonObject alarm = raised->get().at("alarm").as_object();
    const std::string alarmId(alarm.at("id").as_string());

    auto phone = std::make_unique<OtherProgram>(clock, server->signInLink(tom.userId));
    ASSERT_TRUE(waitFor([&] { return phone->signedIn(); }, 15'000)) << "Tom's program did not sign in";
    ASSERT_NE(find(QStringLiteral("alarm-screen"), 30'000), nullptr) << "the alarm does not ring on Tom's phone";
    EXPECT_EQ(JourneyTest::text(QStringLiteral("alarm-heading")), QStringLiteral("MISSION ALARM"));
    EXPECT_EQ(JourneyTest::text(QStringLiteral("alarm-text")), QStringLiteral("HEMS mission: get ready to take off"));
    phone->window()->grab().save(UiTest::screenshotDir() + QStringLiteral("/journey-oc-crew-alarm.png"));
    click(QStringLiteral("alarm-answer"));
    // The captain's duty shows his answer.
    ASSERT_TRUE(waitFor([&] {
        auto listed = ServiceTest::finish(AlarmApi::dutyAlarms(captain->session.client(), *dutyId));
        if (!listed->done) return false;
        for (const Json& a : listed->get().at("alarms").as_array()) {
            const JsonObject& each = a.as_object();
            const Json* acks = each.if_contains("acks");
            if (each.at("id").as_string() == alarmId && acks && acks->is_object() && acks->as_object().contains(tom.userId)) return true;
        }
        return false;
    }, 30'000)) << "Tom's answer does not reach his captain";

    // He reads the centre's missions: hers among them.
    const QString readKey = QStringLiteral("read.") + QString::fromStdString(tom.userId);
    ASSERT_NE(find(QStringLiteral("mission-alert")), nullptr) << "no mission waits for Tom";
    phone->window()->grab().save(UiTest::screenshotDir() + QStringLiteral("/journey-oc-crew-mission.png"));
    int reads = 0;
    ASSERT_TRUE(waitFor([&] {
        const SyncRecord* m = phone->repo().get(missionId);
        if (m && m->field(readKey)) return true;
        if (QWidget* read = visible(QStringLiteral("mission-alert-read")); read && reads < 5) {
            ++reads;
            UiTest::clickOn(read);
        }
        return false;
    })) << "Tom did not read the centre's mission";
    ASSERT_TRUE(waitFor([&] { return visible(QStringLiteral("mission-alert")) == nullptr; })) << "the missions still wait for Tom";

    // He answers her in the mission's chat.
    goOn(*phone, QStringLiteral("comms"));
    click(QStringLiteral("chat-row-") + missionChat);
    ASSERT_TRUE(waitForText(QStringLiteral("The patrol marks the landing zone with a red flag"))) << "Tom does not see her message";
    EXPECT_TRUE(waitForText(QStringLiteral("Hospital: Trento hospital"))) << "Tom does not see the changed sheet";
    EXPECT_TRUE(waitForText(QStringLiteral("Changed by Gina Ladurner"))) << "Tom does not see who changed the sheet";
    write(QStringLiteral("Copy, airborne in 4 minutes"));
    // His phone shares where he is, as he set it this morning, and goes on doing so on the way
    // to the pass.
    goOn(*phone, QStringLiteral("map"));
    ASSERT_NE(find(QStringLiteral("map-sharing-chip")), nullptr) << "Tom's phone does not share his position";
    const QString sharedId = QStringLiteral("liveLocation:") + QString::fromStdString(tom.userId);
    const GeoPoint onTheWay{46.5800, 11.5500};
    // A second of the phone's clock each look, so that its sharing tick comes however slowly
    // the machine runs the looks.
    ASSERT_TRUE(waitFor([&] {
        advance(1000);
        phone->positionAt(onTheWay, clock.nowMillis());
        const SyncRecord* shared = phone->repo().get(sharedId);
        return shared && std::abs(shared->real(QStringLiteral("lat")).value_or(0) - onTheWay.lat) < 1e-4 &&
               std::abs(shared->real(QStringLiteral("lon")).value_or(0) - onTheWay.lon) < 1e-4;
    }, 30'000)) << "Tom's phone does not share where he is";
    phone->window()->grab().save(UiTest::screenshotDir() + QStringLiteral("/journey-oc-crew-phone.png"));

    // The helicopter takes off with him: his phone's recorder follows the flight.
    goOn(*phone, QStringLiteral("flight"));
    const std::vector<QByteArray> flight = FlightReplay::nmeaSeconds(FlightReplay::fixtureBytes(QStringLiteral("mission.nmea")));
    ASSERT_GT(flight.size(), 300U) << "no sample flight";
    GeoPoint airborne;
    for (std::size_t i = 0; i < 300; ++i) {
        advance(1000);
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC);
        QByteArray second;
        for (const QByteArray& line : flight[i].split('\n'))
            if (!line.trimmed().isEmpty()) second += retimed(line.trimmed(), now) + "\r\n";
        phone->feed(second);
    }
    ASSERT_TRUE(waitFor([&] {
        for (const SyncRecord* log : phone->repo().ofType(QStringLiteral("flightLog")))
            if (!log->field(QStringLiteral("finishedAt")) && log->str(QStringLiteral("helicopterId"))) return true;
        return false;
    }, 15'000)) << "Tom's phone records no flight";
    phone->window()->grab().save(UiTest::screenshotDir() + QStringLiteral("/journey-oc-crew-flight.png"));
    // Where his phone says he is now, in the air.
    ASSERT_TRUE(waitFor([&] {
        advance(500);
        const SyncRecord* shared = phone->repo().get(sharedId);
        return shared && std::abs(shared->real(QStringLiteral("lat")).value_or(0) - onTheWay.lat) > 1e-3;
    }, 30'000)) << "Tom's phone does not share where the flight is";
    phone->putAway();

    // Back at the centre: the mission reads Tom's mark, his answer is in the mission's chat, and
    // the map shows the helicopter in the air and him on board.
    ASSERT_TRUE(waitFor([&] { return said(repo(), missionChat, tom.userId, QStringLiteral("Copy, airborne in 4 minutes")); }, 60'000))
        << "Tom's answer does not reach the centre";
    go(QStringLiteral("comms"));
    tabs = find<QTabBar>(QStringLiteral("comms-tabs"));
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(0);
    click(QStringLiteral("chat-row-") + missionChat);
    ASSERT_TRUE(waitForText(QStringLiteral("Copy, airborne in 4 minutes"))) << "the mission's chat does not show Tom's answer";
    EXPECT_TRUE(waitForText(QStringLiteral("Tom Egger ✓"))) << "the mission card does not show that Tom read it";
    screenshot(QStringLiteral("oc-crew-answered"));
    go(QStringLiteral("map"));
    const QString tomOnMap = QStringLiteral("map-person-") + QString::fromStdString(tom.userId);
    const QString heliId = repo().get(missionId)->str(QStringLiteral("helicopterId")).value_or(QString());
    const QString heliOnMap = QStringLiteral("craft-marker-") + heliId;
    const auto shown = [&](const QString& key, const GeoPoint& near, double degrees) {
        auto* map = visible<MapView>(QStringLiteral("map-view"));
        if (!map) return false;
        for (const MapLayer& layer : map->layers())
            for (const MapMarker& marker : layer.markers)
                if (marker.key == key)
                    return std::abs(marker.point.lat - near.lat) < degrees && std::abs(marker.point.lon - near.lon) < degrees &&
                           QRectF(map->rect()).contains(map->toScreen(marker.point));
        return false;
    };
    // The phone goes on sharing the flight's fixes while the centre looks: the map follows its
    // latest share, not the first one in the air.
    const auto sharedLast = [&] {
        const SyncRecord* shared = phone->repo().get(sharedId);
        return GeoPoint{shared->real(QStringLiteral("lat")).value_or(0), shared->real(QStringLiteral("lon")).value_or(0)};
    };
    // Where a marker is, for the message of a failed wait.
    const auto where = [&](const QString& key) {
        auto* map = visible<MapView>(QStringLiteral("map-view"));
        if (!map) return std::string("no map shown");
        for (const MapLayer& layer : map->layers())
            for (const MapMarker& marker : layer.markers)
                if (marker.key == key)
                    return QStringLiteral("at %1, %2 (%3)")
                        .arg(marker.point.lat, 0, 'f', 4)
                        .arg(marker.point.lon, 0, 'f', 4)
                        .arg(QRectF(map->rect()).contains(map->toScreen(marker.point)) ? QStringLiteral("in view") : QStringLiteral("out of view"))
                        .toStdString();
        return std::string("not on the map");
    };
    // She finds the helicopter from the fleet list: the map may still look where it looked
    // before, at the mission or at the region of her duty.
    ASSERT_TRUE(waitFor([&] { return visible(QStringLiteral("fleet-toggle")) != nullptr; })) << "the map has no fleet list";
    if (!visible(QStringLiteral("fleet-row-") + heliId)) click(QStringLiteral("fleet-toggle"));
    click(QStringLiteral("fleet-row-") + heliId);
    ASSERT_TRUE(waitFor([&] { return shown(heliOnMap, sharedLast(), 0.02); }, 60'000))
        << "the centre's map does not show the helicopter in flight: it is " << where(heliOnMap) << ", the phone shared "
        << sharedLast().lat << ", " << sharedLast().lon;
    EXPECT_GT(std::abs(sharedLast().lat - onTheWay.lat), 1e-3) << "the helicopter on the map is not in the air";
    // Tom where his phone shared him last.
    EXPECT_TRUE(waitFor([&] { return shown(tomOnMap, sharedLast(), 1e-3); }, 60'000))
        << "the centre's map does not show where Tom is: he is " << where(tomOnMap);
    screenshot(QStringLiteral("oc-crew-position"));

    phone.reset();
    finish();
}

// The centre of one region: without joining anything she finds her region's chat with the
// missions of its bases, and the pre-alert she sent Lakeside on her comms screen; she raises its
// mission from the map and the pre-alert leaves her list by itself.
TEST_P(OcJourney, TheSouthCentreSeesItsRegionAndItsPreAlertEndsWithTheMission)
{
    const DevServer::DemoUser rita = company("rita.coc");
    openProgram(rita);
    ASSERT_FALSE(HasFatalFailure());
    const QString lake = DevServer::Demo::demoId("base-lake");
    const QString south = QStringLiteral("region:") + DevServer::Demo::demoId("region-south");
    const QString preAlert = QStringLiteral("pre-mission-preMission:") + DevServer::Demo::demoId("pre:today-lake");

    go(QStringLiteral("comms"));
    ASSERT_NE(find(QStringLiteral("oc-regions")), nullptr) << "no regions card";
    ASSERT_NE(find(QStringLiteral("oc-pre-missions")), nullptr) << "the open pre-alert is on none of her screens";
    ASSERT_NE(find(preAlert), nullptr) << "Lakeside's pre-alert is not listed";
    EXPECT_TRUE(seesText(QStringLiteral("Monte Baldo, hiker unwell")));
    EXPECT_TRUE(seesText(QStringLiteral("Base Lakeside")));
    screenshot(QStringLiteral("oc-south-comms"));

    // Her region's chat holds the missions sent to its base, as she never joined anything.
    click(QStringLiteral("chat-row-") + south);
    const SyncRecord* newest = nullptr;
    for (const SyncRecord* m : records(QStringLiteral("chatMessage")))
        if (m->str(QStringLiteral("kind")) == u"mission" && m->str(QStringLiteral("chatId")) == south &&
            (!newest || m->str(QStringLiteral("at")) > newest->str(QStringLiteral("at"))))
            newest = m;
    ASSERT_NE(newest, nullptr) << "no mission in the South region's chat";
    EXPECT_EQ(CocMission::fromJson(Json(newest->map(QStringLiteral("mission"))))->baseId, lake);
    ASSERT_NE(find(QStringLiteral("bubble-") + newest->id), nullptr) << "the region's chat does not show its latest mission";
    screenshot(QStringLiteral("oc-south-chat"));
    afterFirstStep();

    // The call comes: she raises Lakeside's mission at the hut on Monte Baldo.
    go(QStringLiteral("map"));
    auto* view = find<MapView>(QStringLiteral("map-view"));
    ASSERT_NE(view, nullptr);
    view->setCamera({GeoPoint{45.7300, 10.8600}, 12});
    UiTest::pump();
    const QPoint spot(view->width() * 3 / 4, view->height() * 3 / 4);
    QTest::mouseClick(view, Qt::RightButton, {}, spot);
    click(QStringLiteral("map-point-mission-here"));
    ASSERT_NE(find(QStringLiteral("new-mission")), nullptr) << "no new mission at the point";
    click(QStringLiteral("new-mission-base-") + lake);
    typeWithoutEnter(QStringLiteral("mission-town"), QStringLiteral("Malcesine"));
    typeWithoutEnter(QStringLiteral("mission-place"), QStringLiteral("Monte Baldo, below the top station"));
    click(QStringLiteral("kind-primary"));
    click(QStringLiteral("patients-1"));
    click(QStringLiteral("type-Fall from height"));
    click(QStringLiteral("priority-yellow"));
    const std::size_t before = sent({}, QStringLiteral("mission")).size();
    click(QStringLiteral("new-mission-send"));
    ASSERT_TRUE(waitFor([&] { return sent({}, QStringLiteral("mission")).size() == before + 1; })) << "no mission was sent";

    midway();

    // The pre-alert ended with the mission: no record changed, her list drops it.
    go(QStringLiteral("comms"));
    ASSERT_TRUE(waitFor([&] { return visible(preAlert) == nullptr; })) << "the pre-alert stays after its mission was sent";
    screenshot(QStringLiteral("oc-south-mission-sent"));

    beforeLastStep();
    finish();
}

// The app does not reach the crew: she works through the phone checklist for North Valley,
// the captain on duty first on her list of whom to call, ticks the steps as she goes and saves
// what was agreed; the run reaches the server, with the server away in between too.
TEST_P(OcJourney, ThePhoneChecklistWhenTheAppDoesNotReachTheCrew)
{
    const DevServer::DemoUser gina = company("gina.coc");
    openProgram(gina);
    ASSERT_FALSE(HasFatalFailure());
    const QString north = DevServer::Demo::demoId("base-north");

    go(QStringLiteral("comms"));
    click(QStringLiteral("fallback-open"));
    ASSERT_NE(find(QStringLiteral("fallback-page")), nullptr) << "the fallback checklist does not open";
    auto* base = find<QComboBox>(QStringLiteral("fallback-base"));
    ASSERT_NE(base, nullptr);
    const int index = base->findData(north);
    ASSERT_GE(index, 0) << "North Valley is not offered";
    base->setCurrentIndex(index);
    Q_EMIT base->activated(index);
    UiTest::pump();

    // Whom to call: the base phone, then the crew with the captains of its open duties first.
    QWidget* contacts = find(QStringLiteral("fallback-contacts"));
    ASSERT_NE(contacts, nullptr) << "no one to call";
    EXPECT_TRUE(seesText(QStringLiteral("Base phone · North Valley")));
    QStringList order;
    for (QWidget* line : contacts->findChildren<QWidget*>())
        if (line->objectName().startsWith(QLatin1String("fallback-crew-"))) order << line->objectName().mid(14);
    ASSERT_FALSE(order.isEmpty()) << "nobody of the base's crew to call";
    const QString today = todayIso(QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC));
    QStringList captains;
    for (const SyncRecord* d : records(QStringLiteral("duty")))
        if (d->str(QStringLiteral("baseId")) == north && d->str(QStringLiteral("date")) == today && !d->isDeleted())
            if (const Json* holder = d->map(QStringLiteral("crew.commander")).if_contains("userId"); holder && holder->is_string())
                captains << toQString(holder->as_string());
    // The captains come first, whatever their names; the rest of the crew after them.
    const qsizetype seated = std::count_if(order.begin(), order.end(), [&](const QString& id) { return captains.contains(id); });
    ASSERT_GT(seated, 0) << "no captain on duty to call";
    for (qsizetype i = 0; i < seated; ++i)
        EXPECT_TRUE(captains.contains(order[i])) << order.join(u' ').toStdString() << ": a captain is called after the crew";
    screenshot(QStringLiteral("oc-fallback"));
    afterFirstStep();

    // She notes what did not get through and calls the base: the run starts with the first tick.
    QSet<QString> earlier;
    for (const SyncRecord* r : records(QStringLiteral("ocFallback"))) earlier.insert(r->id);
    // Each box ticked where its mark is; the page is built again after each tick.
    for (const char* step : {"fallback-step-note", "fallback-step-base"}) {
        auto* box = find<QCheckBox>(QString::fromLatin1(step));
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        UiTest::pump();
    }
    const auto run = [&]() -> const SyncRecord* {
        for (const SyncRecord* r : records(QStringLiteral("ocFallback")))
            if (!earlier.contains(r->id) && r->id.startsWith(QLatin1String("ocFallback:run:"))) return r;
        return nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return run() && run()->has(QStringLiteral("tick.base")); })) << "the ticks are not kept";
    EXPECT_EQ(run()->str(QStringLiteral("baseId")), north);
    EXPECT_TRUE(run()->has(QStringLiteral("tick.note")));
    typeWithoutEnter(QStringLiteral("fallback-outcome"), QStringLiteral("  Captain reached on the base phone at once, takes the mission.  "));
    click(QStringLiteral("fallback-finish"));
    ASSERT_TRUE(waitForMessage(QStringLiteral("Saved")));
    ASSERT_TRUE(waitFor([&] { return run()->has(QStringLiteral("finishedAt")); })) << "the run is not finished";
    EXPECT_EQ(run()->str(QStringLiteral("outcome")), QStringLiteral("Captain reached on the base phone at once, takes the mission."));
    EXPECT_FALSE(visible(QStringLiteral("fallback-step-base"))->isEnabled()) << "a finished run can still be ticked";
    screenshot(QStringLiteral("oc-fallback-saved"));

    midway();
    ASSERT_NE(run(), nullptr) << "the run is lost with the restart";

    beforeLastStep();
    finish();
    const auto onServer = serverChanges({"ocFallback"});
    const auto stored = onServer.find(run()->id.toStdString());
    ASSERT_NE(stored, onServer.end()) << "the run did not reach the server";
    EXPECT_TRUE(stored->second.contains("finishedAt"));
}

INSTANTIATE_TEST_SUITE_P(Journeys, OcJourney, ::testing::Values(JourneyMode::online, JourneyMode::offline), modeName);
