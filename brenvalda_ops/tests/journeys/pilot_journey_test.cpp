// The pilot's day: the duty of the roster started, the day's weight and documents, a flight
// recorded and its legs, the logbook, the documents filled, signed and printed, the map's route
// and flight plan, the duty ended.
#include "journey_harness.h"

#include "demo/demo_context.h"

#include "ui/widgets/gear_heading.h"
#include "ui/shared/pdf/pdf_viewer.h"
#include "ui/forms/form_editor.h"
#include "ui/map/flight_plan_page.h"
#include "ui/map/map_mission_state.h"
#include "ui/map/map_screen.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/map_view.h"
#include "ui/map/point_menu.h"
#include "ui/paychecks/personal_calendar.h"
#include "util/dates.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QSet>
#include <QUrlQuery>

#include <algorithm>

using namespace Journey;

namespace {

class PilotJourney : public JourneyTest {
protected:
    // Today's duty with her on the commander's seat.
    const SyncRecord* todaysDuty()
    {
        const QString today = todayIso(QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC));
        for (const SyncRecord* d : records(QStringLiteral("duty"))) {
            const JsonObject seat = d->map(QStringLiteral("crew.commander"));
            if (d->str(QStringLiteral("date")) == today && seat.contains("userId") && seat.at("userId") == boost::json::value(person().userId))
                return d;
        }
        return nullptr;
    }

    // A document of the Duty tab's list opened in the form editor; nullptr when it does not open.
    FormEditorScreen* openDocument(QWidget* row)
    {
        click(row);
        return find<FormEditorScreen>(QStringLiteral("form-editor"));
    }
    // Signs the form's field as the pilot; the first signature of the day asks her to draw the
    // one her profile keeps.
    void sign(const QString& formId, const QString& field)
    {
        click(formId + QLatin1Char('/') + field + QStringLiteral("/sign"));
        const auto signedNow = [&] {
            const SyncRecord* form = repo().get(formId);
            return form && form->has(QStringLiteral("sig.") + field);
        };
        if (!waitFor(signedNow, 300)) {
            if (auto* pad = visible<QWidget>(QStringLiteral("signature-pad"))) {
                drawStroke(pad->findChild<QWidget*>(QStringLiteral("signature-canvas")));
                click(QStringLiteral("dialog-action"));
            }
        }
        ASSERT_TRUE(waitFor(signedNow)) << field.toStdString() << " of " << formId.toStdString() << " is not signed";
    }
    // The editor's own preview ("works offline"): the PDF made on the device, read back as text.
    QString previewText()
    {
        click(QStringLiteral("form-preview"));
        PdfViewScreen* viewer = nullptr;
        EXPECT_TRUE(waitFor([&] { return (viewer = visible<PdfViewScreen>(QStringLiteral("pdf-view"))) != nullptr; }, 30'000))
            << "no PDF shown";
        if (!viewer) return {};
        EXPECT_TRUE(viewer->bytes().startsWith("%PDF")) << "the preview is no PDF";
        const QString text = pdfText(viewer->bytes());
        click(QStringLiteral("page-back"));
        return text;
    }
    // The map screen the person sees.
    MapScreen* shownMap()
    {
        MapScreen* map = nullptr;
        EXPECT_TRUE(waitFor([&] {
            for (MapScreen* m : window()->findChildren<MapScreen*>())
                if (m->isVisible() && m->mapView()->isReady()) map = m;
            return map != nullptr;
        }, 15'000)) << "no map";
        return map;
    }
    // A right click on the map where the place is, as the pilot points at it.
    void rightClickOn(MapScreen* map, const GeoPoint& place)
    {
        const QPoint at = map->mapView()->toScreen(place).toPoint();
        ASSERT_TRUE(map->mapView()->rect().contains(at)) << "the place is off the map";
        QWidget* under = map->childAt(map->mapView()->mapTo(map, at));
        ASSERT_TRUE(under == map->mapView() || map->mapView()->isAncestorOf(under)) << "a panel covers the place";
        QTest::mouseClick(map->mapView(), Qt::RightButton, {}, at);
        UiTest::pump();
        ASSERT_NE(PointMenu::openPanel(), nullptr) << "no point menu";
    }
};

// The mail program of the device, as the flight plan page hands it the message.
struct MailProgram {
    explicit MailProgram(const Repo& repo) : repo(repo)
    {
        LinkOpener::set(repo, [this](const QUrl& url) {
            links.append(url);
            return true;
        });
    }
    ~MailProgram() { LinkOpener::set(repo, {}); }
    const Repo& repo;
    QList<QUrl> links;
};

} // namespace

TEST_P(PilotJourney, ADutyDayFromTheRosterToItsEnd)
{
    const DevServer::DemoUser anna = company("anna.pilot");
    dutyNotStartedYet(anna);
    openProgram(anna);
    ASSERT_FALSE(HasFatalFailure());

    // The roster put her on today's duty: she starts it from the Duty tab.
    go(QStringLiteral("today"));
    screenshot(QStringLiteral("pilot-duty-tab"));
    QWidget* start = findStartingWith(QStringLiteral("assigned-start-"));
    ASSERT_NE(start, nullptr) << "the roster's duty is not offered to start";
    click(start);
    ASSERT_TRUE(waitForMessage(QStringLiteral("started with the crew of the roster")));
    ASSERT_TRUE(waitFor([&] { return todaysDuty() != nullptr; })) << "no duty of hers today";
    afterFirstStep();
    screenshot(QStringLiteral("pilot-duty-started"));

    // Her weight of the day on the commander's seat.
    openSection(QStringLiteral("duty-card"));
    chooseFromMenu(QStringLiteral("seat-menu-commander"), QStringLiteral("Weight of the day"));
    type(QStringLiteral("ask-number-field"), QStringLiteral("74")); // Return answers the dialog
    ASSERT_TRUE(waitForText(QStringLiteral("Update your profile?"))) << "no offer to keep the weight in her profile";
    click(QStringLiteral("dialog-cancel")); // her profile keeps its weight
    ASSERT_TRUE(waitFor([&] { return todaysDuty() && todaysDuty()->map(QStringLiteral("crew.commander")).contains("weight"); }))
        << "the weight of the day is not on the duty " << (todaysDuty() ? boost::json::serialize(todaysDuty()->map(QStringLiteral("crew.commander"))) + todaysDuty()->id.toStdString() : "");

    // The day's documents of her activity.
    openSection(QStringLiteral("duty-documents"));
    ASSERT_NE(findStartingWith(QStringLiteral("doc-")), nullptr) << "the duty lists no documents";
    screenshot(QStringLiteral("pilot-documents"));

    // The flight: the recorder follows the helicopter from engine on to engine off.
    go(QStringLiteral("flight"));
    screenshot(QStringLiteral("pilot-flight-tab"));
    std::set<QString> before;
    for (const SyncRecord* r : records(QStringLiteral("flightLog"))) before.insert(r->id);
    flySampleFlight();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitForText(QStringLiteral("Flight recorded"), 20'000)) << "the flight was not recorded";
    screenshot(QStringLiteral("pilot-flight-recorded"));
    QList<const SyncRecord*> logs;
    for (const SyncRecord* r : records(QStringLiteral("flightLog")))
        if (!before.contains(r->id)) logs.append(r);
    // Without hoist entries of the crew the hover over the site counts as a landing: one or two.
    ASSERT_FALSE(logs.isEmpty());
    ASSERT_LE(logs.size(), 2);
    QStringList legs;
    for (const SyncRecord* log : logs) {
        const QString legId = log->str(QStringLiteral("legId")).value_or(QString());
        ASSERT_FALSE(legId.isEmpty()) << "a flight made no leg";
        ASSERT_NE(repo().get(legId), nullptr);
        legs << legId;
    }

    midway();
    // The legs of the recording on the duty's flights.
    go(QStringLiteral("today"));
    openSection(QStringLiteral("flights-card"));
    for (const QString& legId : legs) EXPECT_NE(find(QStringLiteral("flight-frame-") + legId), nullptr) << "the duty does not show the leg " << legId.toStdString();
    screenshot(QStringLiteral("pilot-legs"));

    // Her logbook holds the day of the flight.
    const QString today = todayIso(QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC));
    go(QStringLiteral("logbook"));
    ASSERT_NE(find(QStringLiteral("logbook-day-") + today, 15'000), nullptr) << "the logbook lacks the flight";
    screenshot(QStringLiteral("pilot-logbook"));

    // The crew notices: the crane beside the hospital pad concerns her base and waits to be read;
    // once she has read it, it leaves what she still has to read.
    go(QStringLiteral("ntc"));
    const QString crane = QStringLiteral("ntc:") + DevServer::Demo::demoId("ntc-crane");
    ASSERT_NE(find(QStringLiteral("ntc-") + crane, 15'000), nullptr) << "the notice for her base is not listed";
    auto* firstGroup = find<GearHeading>(QStringLiteral("ntc-group"));
    ASSERT_NE(firstGroup, nullptr);
    EXPECT_TRUE(firstGroup->text().startsWith(QStringLiteral("To read"), Qt::CaseInsensitive)) << firstGroup->text().toStdString();
    click(QStringLiteral("ntc-") + crane);
    ASSERT_TRUE(waitForText(QStringLiteral("Crane next to the Bolzano hospital pad"))) << "the notice does not open";
    click(QStringLiteral("ntc-read"));
    ASSERT_TRUE(waitForText(QStringLiteral("You read it on "))) << "reading the notice is not confirmed";
    const SyncRecord* notice = repo().get(crane);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->has(QStringLiteral("r.") + QString::fromStdString(person().userId))) << "no read stamp on the notice";
    click(QStringLiteral("page-back"));

    // The technical log of the day: the page number, her pre-flight inspection and acceptance,
    // her signatures. What is left is the technician's daily check.
    go(QStringLiteral("today"));
    openSection(QStringLiteral("duty-documents"));
    FormEditorScreen* editor = openDocument(find(QStringLiteral("doc-atl")));
    ASSERT_NE(editor, nullptr) << "the technical log does not open";
    const QString atl = editor->formId();
    EXPECT_EQ(text(QStringLiteral("page-title")), QStringLiteral("ATL"));
    click(QStringLiteral("section-toggle/ATL page"));
    type(atl + QStringLiteral("/atlNumber"), QStringLiteral("ATL-0412"));
    auto* partM = find<QCheckBox>(atl + QStringLiteral("/partM"));
    ASSERT_NE(partM, nullptr);
    QTest::mouseClick(partM, Qt::LeftButton, {}, QPoint(8, partM->height() / 2));
    for (const char* field : {"pilot_sig", "accept_sig", "pic_sig"}) {
        sign(atl, QString::fromLatin1(field));
        ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("missing-panel")).endsWith(QStringLiteral("(1)")); }))
        << "still missing: " << text(QStringLiteral("missing-panel")).toStdString();
    click(QStringLiteral("missing-panel"));
    EXPECT_TRUE(text(QStringLiteral("missing-list")).contains(QStringLiteral("Daily check"))) << "only the daily check is left";
    screenshot(QStringLiteral("pilot-technical-log"));
    const QString atlPdf = previewText();
    for (const char* words : {"AIRCRAFT TECHNICAL LOG", "I-BRVA", "ATL-0412", "Anna Berger"})
        EXPECT_TRUE(atlPdf.contains(QString::fromLatin1(words))) << "the technical log's PDF lacks " << words;
    click(QStringLiteral("page-back"));

    // The loadsheet of the first leg: its mass and balance and C.G. chart, the front baggage
    // weighed in, her signatures as compiler and commander.
    FormEditorScreen* loadsheet = openDocument(find(QStringLiteral("doc-loadsheet")));
    ASSERT_NE(loadsheet, nullptr) << "the loadsheet does not open";
    const QString sheet = loadsheet->formId();
    ASSERT_TRUE(waitForText(QStringLiteral("Within limits")));
    EXPECT_NE(find(QStringLiteral("cg-chart")), nullptr) << "no C.G. chart";
    const auto takeOffMass = [&] { return text(QStringLiteral("mb-value/T.O.M.")).section(QStringLiteral(" kg"), 0, 0).toDouble(); };
    const double unladen = takeOffMass();
    ASSERT_GT(unladen, 0) << "no take-off mass";
    type(sheet + QStringLiteral("/bagFront"), QStringLiteral("15"));
    ASSERT_TRUE(waitFor([&] { return std::abs(takeOffMass() - (unladen + 15)) < 0.05; }))
        << "the baggage does not weigh in: " << text(QStringLiteral("mb-value/T.O.M.")).toStdString();
    const QString tom = text(QStringLiteral("mb-value/T.O.M.")).section(QStringLiteral(" kg"), 0, 0);
    for (const char* field : {"compiler_sig", "pic_sig"}) {
        sign(sheet, QString::fromLatin1(field));
        ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("missing-panel")) == QStringLiteral("Complete"); }))
        << "the loadsheet is not complete: " << text(QStringLiteral("missing-panel")).toStdString();
    EXPECT_EQ(text(QStringLiteral("form-file-line")), QStringLiteral("The server creates the PDF as soon as this is uploaded."));
    screenshot(QStringLiteral("pilot-loadsheet"));
    const QString sheetPdf = previewText();
    for (const QString& words : {QStringLiteral("I-BRVA"), QStringLiteral("Anna Berger"), tom})
        EXPECT_TRUE(sheetPdf.contains(words)) << "the loadsheet's PDF lacks " << words.toStdString();
    click(QStringLiteral("page-back"));

    // The operational flight plan of the flight: filled from the recording, signed by her.
    FormEditorScreen* plan = openDocument(find(QStringLiteral("doc-ofp")));
    ASSERT_NE(plan, nullptr) << "the flight plan does not open";
    const QString ofp = plan->formId();
    sign(ofp, QStringLiteral("commander_sig"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("missing-panel")) == QStringLiteral("Complete"); }))
        << "the flight plan is not complete: " << text(QStringLiteral("missing-panel")).toStdString();
    screenshot(QStringLiteral("pilot-flight-plan"));
    const QString ofpPdf = previewText();
    for (const char* words : {"IBRVA", "Anna Berger", "Paul Gasser"})
        EXPECT_TRUE(ofpPdf.contains(QString::fromLatin1(words))) << "the flight plan's PDF lacks " << words;
    click(QStringLiteral("page-back"));

    // The other leg's loadsheet and the rest wait for her signature: all signed at once.
    openSection(QStringLiteral("my-tasks"));
    click(QStringLiteral("sign-tick-all"));
    ASSERT_TRUE(waitForText(QStringLiteral("Sign and tick all?")));
    click(QStringLiteral("dialog-action"));
    QStringList sheets;
    for (const SyncRecord* leg : records(QStringLiteral("leg")))
        if (leg->str(QStringLiteral("dutyId")) == todaysDuty()->id) sheets << QStringLiteral("form:loadsheet:") + leg->id;
    ASSERT_FALSE(sheets.isEmpty());
    ASSERT_TRUE(waitFor([&] {
        for (const QString& id : sheets)
            if (!repo().get(id) || !repo().get(id)->has(QStringLiteral("sig.pic_sig"))) return false;
        return true;
    })) << "a loadsheet is left unsigned";
    screenshot(QStringLiteral("pilot-documents-signed"));

    // Her base reports to its operation centre: the flight ended, she reads the flight data she
    // is to send, adds a word for the centre and confirms; the server mails it.
    click(QStringLiteral("todo-") + ofp);
    ASSERT_NE(find(QStringLiteral("oc-report-sheet")), nullptr) << "the flight data to the operations centre do not open";
    typeWithoutEnter(QStringLiteral("oc-report-note"), QStringLiteral("Patient handed over at the hospital pad"));
    const QString report = text(QStringLiteral("oc-report-preview"));
    for (const char* words : {"Commander: Anna Berger", "Note of the commander: Patient handed over at the hospital pad",
                              "Confirmed by Anna Berger on ", "Sent by Brenvalda Ops."})
        EXPECT_TRUE(report.contains(QString::fromLatin1(words))) << "the report lacks " << words << ": " << report.toStdString();
    screenshot(QStringLiteral("pilot-oc-report"));
    click(QStringLiteral("oc-report-confirm"));
    ASSERT_TRUE(waitFor([&] { return repo().get(ofp) && repo().get(ofp)->has(QStringLiteral("oc.confirmedAt")); }))
        << "the report is not confirmed";
    ASSERT_TRUE(waitFor([&] { return visible(QStringLiteral("todo-") + ofp) == nullptr; })) << "the report stays to do";

    // The map: a flight from the base to Ortisei and on to Passo Sella, drawn from the point
    // menu, saved as tomorrow's flight of her helicopter.
    go(QStringLiteral("map"));
    MapScreen* map = shownMap();
    ASSERT_NE(map, nullptr);
    rightClickOn(map, {46.576, 11.671});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(text(QStringLiteral("map-point-plan")), QStringLiteral("Create flight plan to here"));
    click(QStringLiteral("map-point-plan"));
    rightClickOn(map, {46.5088, 11.7573});
    ASSERT_FALSE(HasFatalFailure());
    click(QStringLiteral("map-point-destination"));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("tasking-send")) == QStringLiteral("Save 3 points"); }))
        << "the route is " << text(QStringLiteral("tasking-send")).toStdString();
    // Her crew's mission, taken today, holds the map in its focus: the route she plans is drawn
    // all the same, each point and the line through them.
    EXPECT_TRUE(map->missions().focus().inFocus()) << "the map is not in the mission's focus";
    ASSERT_TRUE(waitFor([&] {
        int points = 0;
        bool line = false;
        for (const MapLayer& layer : map->mapView()->layers()) {
            for (const MapMarker& marker : layer.markers) points += marker.key.startsWith(QLatin1String("task-point-plan-")) ? 1 : 0;
            line = line || (layer.key == u"tasking-lines" && !layer.lines.isEmpty());
        }
        return points == 3 && line;
    })) << "the route being planned is not drawn on the map";
    screenshot(QStringLiteral("pilot-route"));
    click(QStringLiteral("tasking-send"));
    ASSERT_TRUE(chooseInList(find<QComboBox>(QStringLiteral("save-heli")), QStringLiteral("I-BRVA"))) << "her helicopter is not offered";
    click(QStringLiteral("save-date"));
    auto* calendar = find<QCalendarWidget>(QStringLiteral("ask-day-calendar"));
    ASSERT_NE(calendar, nullptr);
    QWidget* days = calendar->findChild<QAbstractItemView*>();
    days->setFocus();
    QTest::keyClick(days, Qt::Key_Right); // tomorrow
    const QDate tomorrow = calendar->selectedDate();
    click(QStringLiteral("dialog-action"));
    click(QStringLiteral("save-time"));
    click(QStringLiteral("dialog-action")); // 09:00
    click(QStringLiteral("route-save"));
    // On a loaded machine this message once came later than the usual wait.
    ASSERT_TRUE(waitForMessage(QStringLiteral("Flight of I-BRVA planned for ") + formDate(isoDate(tomorrow)) + QStringLiteral(" 09:00"), 20000));
    QString taskingId;
    for (const SyncRecord* r : records(QStringLiteral("tasking")))
        if (r->str(QStringLiteral("sentBy")) == QString::fromStdString(anna.userId)) taskingId = r->id;
    ASSERT_FALSE(taskingId.isEmpty()) << "no planned flight";

    // Its ICAO flight plan, with the people on board, mailed to the reporting office.
    MailProgram mail(repo());
    click(QStringLiteral("planned-row-") + taskingId);
    EXPECT_TRUE(text(QStringLiteral("planned-card-status")).contains(QStringLiteral("not sent to ARO")));
    click(QStringLiteral("planned-aro-") + taskingId);
    ASSERT_NE(find(QStringLiteral("aro-flight-plan")), nullptr) << "no flight plan page";
    EXPECT_EQ(text(QStringLiteral("page-title")), QStringLiteral("Flight plan · I-BRVA"));
    type(QStringLiteral("fpl-persons"), QStringLiteral("5"));
    const QString message = text(QStringLiteral("fpl-message"));
    EXPECT_TRUE(message.startsWith(QStringLiteral("(FPL-IBRVA-VN"))) << message.toStdString();
    for (const char* item : {"DEST/PASSO SELLA", "REG/IBRVA", "P/005"})
        EXPECT_TRUE(message.contains(QString::fromLatin1(item))) << "the message lacks " << item << ": " << message.toStdString();
    screenshot(QStringLiteral("pilot-icao-flight-plan"));
    click(QStringLiteral("aro-send"));
    ASSERT_TRUE(waitForText(QStringLiteral("Send the flight plan to ARO Roma?")));
    click(QStringLiteral("dialog-action"));
    ASSERT_TRUE(waitForMessage(QStringLiteral("Marked as sent to ARO Roma")));
    ASSERT_EQ(mail.links.size(), 1);
    const QUrl link = mail.links.first();
    EXPECT_EQ(link.scheme(), QStringLiteral("mailto"));
    const QUrlQuery query(link);
    EXPECT_TRUE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded).startsWith(QStringLiteral("FPL IBRVA ")));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), message);
    EXPECT_TRUE(text(QStringLiteral("aro-sent-title")).startsWith(QStringLiteral("Sent to ARO "))) << "the page does not show it sent";
    screenshot(QStringLiteral("pilot-icao-sent"));
    click(QStringLiteral("page-back"));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("planned-card-status")).contains(QStringLiteral("· sent to ARO ")); }))
        << "the map's card does not show the flight plan sent: " << text(QStringLiteral("planned-card-status")).toStdString();

    // The cabin configuration of her helicopter, chosen on the crew card.
    go(QStringLiteral("today"));
    openSection(QStringLiteral("duty-card"));
    click(QStringLiteral("duty-configuration"));
    clickWhenEnabled(QStringLiteral("dialog-action")); // the configuration in use
    ASSERT_TRUE(waitFor([&] { return todaysDuty() && !todaysDuty()->str(QStringLiteral("heliConfig")).value_or(QString()).isEmpty(); }))
        << "the chosen configuration is not on the duty";

    // The route of the day her shift carries goes into the flight plan.
    ASSERT_NE(findStartingWith(QStringLiteral("route-of-day-presetRoute")), nullptr) << "no route of the day";
    click(QStringLiteral("route-of-day-add"));
    ASSERT_TRUE(waitForMessage(QStringLiteral("legs added to the flight plan")));

    // A free flight besides the base's duty: started from the Duty tab, then back to the base.
    click(QStringLiteral("mission-kind-freeFlight"));
    click(QStringLiteral("generic-freeFlight"));
    ASSERT_NE(find<QWidget>(QStringLiteral("generic-mission-screen")), nullptr) << "the free flight mission does not open";
    screenshot(QStringLiteral("pilot-free-flight"));
    click(QStringLiteral("page-back"));
    click(QStringLiteral("mission-kind-base"));

    // The duty ends.
    click(QStringLiteral("finish-duty"));
    ASSERT_TRUE(waitForText(QStringLiteral("Finish this duty?")));
    click(QStringLiteral("dialog-action"));
    ASSERT_TRUE(waitFor([&] { return todaysDuty() && !todaysDuty()->str(QStringLiteral("finishedBy")).value_or(QString()).isEmpty(); }))
        << "the duty did not end";
    screenshot(QStringLiteral("pilot-duty-finished"));

    beforeLastStep();
    EXPECT_TRUE(repo().refusedPatches().empty()) << "the server refused " << repo().refusedPatches().size() << " change(s)";
    // What she signed and filed is on the server under her sign-in.
    ASSERT_TRUE(settle()) << "the program did not settle";
    {
        const auto onServer = serverChanges({"form", "tasking"});
        const auto value = [&](const QString& id, const char* field) {
            const auto record = onServer.find(id.toStdString());
            if (record == onServer.end() || !record->second.contains(field)) return std::string();
            return record->second.at(field);
        };
        // A signature mark as the server holds it names its signer.
        const auto signedByHer = [&](const QString& id, const char* field) {
            return value(id, field).find("userId:\"" + anna.userId + "\"") != std::string::npos;
        };
        for (const char* field : {"sig.pilot_sig", "sig.accept_sig", "sig.pic_sig"}) EXPECT_TRUE(signedByHer(atl, field)) << field;
        for (const QString& id : sheets) EXPECT_TRUE(signedByHer(id, "sig.pic_sig")) << id.toStdString();
        EXPECT_TRUE(signedByHer(sheet, "sig.compiler_sig"));
        EXPECT_TRUE(signedByHer(ofp, "sig.commander_sig"));
        EXPECT_EQ(value(atl, "f.atlNumber"), "\"ATL-0412\"");
        EXPECT_EQ(value(sheet, "f.bagFront"), "15");
        const QString helicopter = todaysDuty()->str(QStringLiteral("helicopterId")).value_or(QString());
        EXPECT_EQ(value(taskingId, "helicopterId"), "\"" + helicopter.toStdString() + "\"") << "not her duty's helicopter";
        EXPECT_EQ(value(taskingId, "aroTo"), "\"ARO Roma <aro.roma@example.org>\"") << "the flight plan is not marked sent";
        EXPECT_FALSE(value(taskingId, "aroSentAt").empty());
        // The report went to the base's operation centre for the confirmation she made.
        EXPECT_FALSE(value(ofp, "oc.sentAt").empty()) << "the server did not send the report";
        EXPECT_EQ(value(ofp, "oc.sentFor"), value(ofp, "oc.confirmedAt"));
        EXPECT_TRUE(value(ofp, "oc.error").empty()) << value(ofp, "oc.error");
        const std::vector<DevServer::Mail> mails = server->server().mail().sent();
        const auto mailed = std::find_if(mails.begin(), mails.end(), [](const DevServer::Mail& m) {
            return m.text.find("Note of the commander: Patient handed over at the hospital pad") != std::string::npos;
        });
        ASSERT_NE(mailed, mails.end()) << "no mail of her report";
        EXPECT_EQ(value(ofp, "oc.sentTo"), "\"" + mailed->to + "\"");
        EXPECT_NE(mailed->subject.find("HEMS North Valley"), std::string::npos) << mailed->subject;
    }
    finish();
}

// Her month beside her pay: the days she is on the roster marked in the calendar, counted above
// it, and a day's description when she taps it.
TEST_P(PilotJourney, HerMonthOnTheRosterBesideHerPay)
{
    const DevServer::DemoUser anna = company("anna.pilot");
    openProgram(anna);
    ASSERT_FALSE(HasFatalFailure());
    afterFirstStep();
    const QString me = QString::fromStdString(anna.userId);
    const QString today = todayIso(QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC));
    int shiftDays = 0;
    {
        QSet<QString> days;
        for (const SyncRecord* r : records(QStringLiteral("roster")))
            if (!r->isDeleted() && r->str(QStringLiteral("date")).value_or(QString()).left(7) == today.left(7) &&
                r->flag(QStringLiteral("p.") + me) && !r->flag(QStringLiteral("extra")))
                days.insert(r->str(QStringLiteral("date")).value_or(QString()));
        shiftDays = int(days.size());
    }
    ASSERT_GT(shiftDays, 0) << "she is on no roster this month";

    go(QStringLiteral("paychecks"));
    auto* calendar = find<PersonalCalendar>(QStringLiteral("personal-calendar"));
    ASSERT_NE(calendar, nullptr) << "no roster of the month beside the pay";
    ASSERT_TRUE(waitForText(QStringLiteral("Roster this month")));
    QWidget* cell = nullptr;
    ASSERT_TRUE(waitFor([&] { return (cell = calendar->dayCell(today)) != nullptr; })) << "no cell for today";
    QStringList icons;
    for (QLabel* icon : cell->findChildren<QLabel*>(QStringLiteral("day-icon"))) icons << icon->property("icon").toString();
    EXPECT_TRUE(icons.contains(QStringLiteral("flight"))) << "today's shift has no mark: " << icons.join(u',').toStdString();
    EXPECT_TRUE(cell->property("filled").toBool());
    QWidget* count = find(QStringLiteral("calendar-count-Duty"));
    ASSERT_NE(count, nullptr) << "her duty days are not counted";
    const QString counted = count->findChild<QLabel*>(QStringLiteral("count-text"))->text();
    EXPECT_TRUE(counted.startsWith(QStringLiteral("Duty "))) << counted.toStdString();
    EXPECT_GE(counted.mid(5).toInt(), 1) << counted.toStdString();
    screenshot(QStringLiteral("pilot-month-calendar"));

    click(cell);
    if (calendar->wide()) {
        ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("calendar-selected-date")) == formDate(today); })) << "the day is not shown first";
    } else {
        ASSERT_NE(find(QStringLiteral("calendar-day-sheet")), nullptr) << "the day does not open";
        EXPECT_EQ(text(QStringLiteral("sheet-date")), formDate(today));
    }
    EXPECT_TRUE(waitFor([&] { return visible(QStringLiteral("entry-title")) != nullptr; })) << "the day is not described";
    midway();
    beforeLastStep();
}

// Anna opens the link she already used on her other computer: the sign-in page says why it did
// not sign her in (the link is spent, or the server cannot be reached), with the server filled
// in; a new link pasted there signs her in.
TEST_P(PilotJourney, ASpentSignInLinkIsExplainedOnTheSignInPage)
{
    const DevServer::DemoUser anna = company("anna.pilot");
    const QString spent = server->signInLink(anna.userId);
    openProgramWithLink(anna, spent);
    ASSERT_TRUE(waitFor([this] { return root() && root()->shell() != nullptr; }, 15'000)) << "the first link did not sign in";

    if (offline()) serverAway();
    openProgramWithLink(anna, spent);
    ASSERT_TRUE(waitFor([this] { return root() && root()->login() && root()->login()->problem()->isVisible(); }, 15'000))
        << "the sign-in page does not say why";
    LoginScreen* login = root()->login();
    screenshot(QStringLiteral("pilot-spent-link"));
    if (!offline()) EXPECT_EQ(login->problem()->text(), QStringLiteral("This sign-in link is no longer valid"));
    else EXPECT_FALSE(login->problem()->text().isEmpty());
    EXPECT_EQ(login->serverField()->text(), server->address()) << "the link's server, to ask for a new link";

    if (offline()) serverBack();
    // Typed (or pasted) and Enter: the page signs her in.
    type(QStringLiteral("signin-link"), server->signInLink(anna.userId));
    ASSERT_TRUE(waitFor([this] { return root() && root()->shell() != nullptr; }, 15'000)) << "the new link did not sign in";
}

INSTANTIATE_TEST_SUITE_P(Journeys, PilotJourney, ::testing::Values(JourneyMode::online, JourneyMode::offline), modeName);
