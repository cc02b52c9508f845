// The technical crew member's day: the centre's mission read, the duty of his seat, the hoist
// cycles and the cargo of the mission, the hoist checklist ticked and the QRH at hand; and the
// rescuer's alike, on the mountain base's duty, his report of the rescue signed from its tile.
#include "journey_harness.h"

#include "model/ids.h"
#include "ui/widgets/tap_area.h"
#include "util/dates.h"

#include <QSet>

using namespace Journey;

namespace {

class TcmJourney : public JourneyTest {
protected:
    // Today's duty with him on his seat ("crew." and the seat's key).
    QString seat_ = QStringLiteral("crew.tcm");
    const SyncRecord* todaysDuty()
    {
        const QString today = todayIso(QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC));
        for (const SyncRecord* d : records(QStringLiteral("duty"))) {
            const JsonObject seat = d->map(seat_);
            if (d->str(QStringLiteral("date")) == today && seat.contains("userId") && seat.at("userId") == boost::json::value(person().userId))
                return d;
        }
        return nullptr;
    }

    // The first section tile of the checklist shown.
    QWidget* firstSectionTile()
    {
        QWidget* found = nullptr;
        (void)waitFor([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                for (TapArea* tile : top->findChildren<TapArea*>())
                    if (tile->isVisible() && tile->objectName().startsWith(u"section-"))
                        return (found = tile) != nullptr;
            return false;
        });
        return found;
    }

    // A piece of cargo of the mission, typed into the cargo dialog.
    void loadCargo(const QString& description, const QString& kg)
    {
        const std::size_t before = entries("cargo.").size();
        click(QStringLiteral("add-cargo"));
        typeWithoutEnter(QStringLiteral("cargo-description"), description);
        type(QStringLiteral("cargo-weight"), kg); // Enter adds it
        ASSERT_TRUE(waitFor([&] { return entries("cargo.").size() == before + 1; })) << "the cargo is not on the duty";
        bool listed = false;
        for (const JsonObject& c : entries("cargo."))
            listed = listed || c.at("desc") == boost::json::value(description.toStdString());
        EXPECT_TRUE(listed) << description.toStdString() << " is not on the duty";
    }

    // The checklist of that id chosen (its caution confirmed when it has one), and the first
    // line of its first section ticked.
    void tickFirstLine(const QString& checklistId, const QString& caution = {})
    {
        const QString chip = QStringLiteral("chip-checklist:") + checklistId;
        click(chip);
        if (!caution.isEmpty()) {
            ASSERT_TRUE(waitForText(caution)) << checklistId.toStdString() << " opens without its caution";
            click(QStringLiteral("dialog-action"));
        }
        ASSERT_TRUE(waitFor([&] {
            auto* shown = visible<QPushButton>(chip);
            return shown && shown->isChecked();
        })) << checklistId.toStdString() << " is not chosen";
        QWidget* section = firstSectionTile();
        ASSERT_NE(section, nullptr) << checklistId.toStdString() << " has no section";
        click(section);
        QWidget* line = findStartingWith(QStringLiteral("line-"));
        ASSERT_NE(line, nullptr) << checklistId.toStdString() << " shows no line";
        QWidget* box = line->findChild<QWidget*>(QStringLiteral("line-box"));
        click(box ? box : line);
        ASSERT_TRUE(waitFor([&] {
            for (const SyncRecord* run : records(QStringLiteral("checklistRun")))
                if (boost::json::serialize(run->toJson()).find(checklistId.toStdString()) != std::string::npos) return true;
            return false;
        })) << "the tick on " << checklistId.toStdString() << " is not kept";
    }

    // The abnormal procedures of the helicopter, and the first one opened.
    void openQrh(const QString& firstProcedure)
    {
        click(QStringLiteral("kind-abnormal"));
        ASSERT_TRUE(waitForText(firstProcedure)) << "the QRH lists no " << firstProcedure.toStdString();
        QWidget* procedure = firstSectionTile();
        ASSERT_NE(procedure, nullptr);
        click(procedure);
        ASSERT_NE(findStartingWith(QStringLiteral("line-")), nullptr) << "the procedure shows no step";
    }

    // The duty's fields under a prefix ("hoist.", "cargo.").
    std::vector<JsonObject> entries(const char* prefix)
    {
        std::vector<JsonObject> out;
        if (const SyncRecord* duty = todaysDuty())
            for (const auto& member : duty->withPrefix(QString::fromLatin1(prefix)))
                if (member.value().is_object()) out.push_back(member.value().as_object());
        return out;
    }
};

} // namespace

TEST_P(TcmJourney, HisSeatOnTheDutyTheHoistTheCargoAndTheChecklists)
{
    const DevServer::DemoUser tom = company("tom.tcm");
    dutyNotStartedYet(tom);
    openProgram(tom);
    ASSERT_FALSE(HasFatalFailure());

    // The centre's mission to his crew greets him; he reads it.
    ASSERT_NE(find(QStringLiteral("mission-alert-read")), nullptr) << "no mission waits for the crew";
    screenshot(QStringLiteral("tcm-mission-alert"));
    click(QStringLiteral("mission-alert-read"));
    const QString readKey = QStringLiteral("read.") + QString::fromStdString(tom.userId);
    ASSERT_TRUE(waitFor([&] {
        for (const SyncRecord* m : records(QStringLiteral("chatMessage")))
            if (m->str(QStringLiteral("kind")) == QStringLiteral("mission") && m->field(readKey)) return true;
        return false;
    })) << "the mission is not marked read";

    // The roster's duty, from his seat.
    go(QStringLiteral("today"));
    QWidget* start = findStartingWith(QStringLiteral("assigned-start-"));
    ASSERT_NE(start, nullptr) << "the roster's duty is not offered to start";
    click(start);
    ASSERT_TRUE(waitFor([&] { return todaysDuty() != nullptr; })) << "no duty of his today";
    screenshot(QStringLiteral("tcm-duty"));
    afterFirstStep();

    // The hoist: a descent and an ascent, in that order in the log.
    go(QStringLiteral("mission"));
    click(QStringLiteral("add-hoist-descent"));
    ASSERT_TRUE(waitFor([&] { return entries("hoist.").size() == 1; })) << "the descent is not logged";
    click(QStringLiteral("add-hoist-ascent"));
    ASSERT_TRUE(waitFor([&] { return entries("hoist.").size() == 2; })) << "the ascent is not logged";
    std::map<std::int64_t, std::string> byPlace;
    for (const JsonObject& c : entries("hoist.")) byPlace[c.at("ord").to_number<std::int64_t>()] = std::string(c.at("dir").as_string());
    EXPECT_EQ(byPlace, (std::map<std::int64_t, std::string>{{1, "down"}, {2, "up"}}));
    ASSERT_NE(find(QStringLiteral("hoist-list")), nullptr);
    screenshot(QStringLiteral("tcm-hoist"));

    // The cargo: the rescue bag in the front hold.
    loadCargo(QStringLiteral("Rescue bag"), QStringLiteral("12"));
    ASSERT_FALSE(HasFatalFailure());
    screenshot(QStringLiteral("tcm-cargo"));

    // The rescue done, he closes the mission on the tab: it leaves the active ones and stays
    // listed as closed, for his crew to reopen.
    const auto closedMissions = [&] {
        QSet<QString> out;
        for (const SyncRecord* m : records(QStringLiteral("chatMessage")))
            if (m->str(QStringLiteral("kind")) == QStringLiteral("mission") && m->has(QStringLiteral("closedAt"))) out.insert(m->id);
        return out;
    };
    const QSet<QString> closedBefore = closedMissions();
    click(QStringLiteral("mission-close"));
    click(QStringLiteral("dialog-action"));
    QString closedId;
    ASSERT_TRUE(waitFor([&] {
        const QSet<QString> now = closedMissions() - closedBefore;
        if (!now.isEmpty()) closedId = *now.begin();
        return !closedId.isEmpty();
    })) << "the mission is not closed";
    ASSERT_NE(find(QStringLiteral("mission-closed-") + closedId), nullptr) << "the closed mission is not listed";
    EXPECT_TRUE(text(QStringLiteral("mission-closed-") + closedId + QStringLiteral("-title")).startsWith(QStringLiteral("Closed: ")));
    EXPECT_NE(find(QStringLiteral("mission-reopen-") + closedId), nullptr) << "his crew may not reopen it";
    screenshot(QStringLiteral("tcm-mission-closed"));

    midway();

    // The hoist checklist of the duty's helicopter, its first line ticked: hoist work carries
    // its caution, which he confirms.
    go(QStringLiteral("checklists"));
    tickFirstLine(QStringLiteral("aw169-hoist"), QStringLiteral("Use with extreme caution"));
    ASSERT_FALSE(HasFatalFailure());
    screenshot(QStringLiteral("tcm-checklist"));

    // The QRH: the abnormal procedures of the helicopter.
    openQrh(QStringLiteral("Engine fire in flight"));
    ASSERT_FALSE(HasFatalFailure());
    screenshot(QStringLiteral("tcm-qrh"));

    beforeLastStep();
    finish();
}

// The rescuer of the mountain base: his seat on the rescue duty, the hoist cycles he rides, the
// stretcher as cargo, the helicopter's checklist and its QRH.
TEST_P(TcmJourney, TheRescuersSeatTheHoistCyclesHeRidesTheCargoAndTheChecklists)
{
    seat_ = QStringLiteral("crew.") + key(CrewRole::alpineRescuer);
    const DevServer::DemoUser hans = company("hans.rescuer");
    dutyNotStartedYet(hans);
    openProgram(hans);
    ASSERT_FALSE(HasFatalFailure());
    go(QStringLiteral("today"));
    screenshot(QStringLiteral("rescuer-today"));
    QWidget* start = findStartingWith(QStringLiteral("assigned-start-"));
    ASSERT_NE(start, nullptr) << "the roster's duty is not offered to start";
    click(start);
    ASSERT_TRUE(waitFor([&] { return todaysDuty() != nullptr; })) << "no duty of his today";
    screenshot(QStringLiteral("rescuer-duty"));

    // His report of the rescue waits for his signature. He has none yet: the tile first asks
    // him to draw the one his profile keeps, then signs with it.
    const QString reportId = Ids::scopedForm(QStringLiteral("alpine_report"), todaysDuty()->id);
    openSection(QStringLiteral("my-tasks"));
    click(QStringLiteral("todo-") + reportId);
    QWidget* pad = nullptr;
    ASSERT_TRUE(waitFor([&] { return (pad = visible<QWidget>(QStringLiteral("signature-pad"))) != nullptr; }))
        << "the tile signs without a signature to place";
    EXPECT_FALSE(repo().get(reportId) && repo().get(reportId)->has(QStringLiteral("sig.alpine_rescuer"))) << "signed before he drew";
    drawStroke(pad->findChild<QWidget*>(QStringLiteral("signature-canvas")));
    click(QStringLiteral("dialog-action"));
    ASSERT_TRUE(waitForMessage(QStringLiteral("Signed: "))) << "no word that it is signed";
    const SyncRecord* me = repo().get(QString::fromStdString(hans.userId));
    ASSERT_TRUE(me && me->str(QStringLiteral("signature"))) << "his profile keeps no signature";
    ASSERT_TRUE(waitFor([&] { return repo().get(reportId) && repo().get(reportId)->has(QStringLiteral("sig.alpine_rescuer")); }))
        << "the report is not signed";
    screenshot(QStringLiteral("rescuer-signed"));
    afterFirstStep();

    go(QStringLiteral("mission"));
    click(QStringLiteral("add-hoist-descent"));
    ASSERT_TRUE(waitFor([&] { return entries("hoist.").size() == 1; })) << "the descent is not logged";
    midway();
    go(QStringLiteral("mission"));
    click(QStringLiteral("add-hoist-ascent"));
    ASSERT_TRUE(waitFor([&] { return entries("hoist.").size() == 2; })) << "the ascent is not logged";
    std::map<std::int64_t, std::string> byPlace;
    for (const JsonObject& c : entries("hoist.")) byPlace[c.at("ord").to_number<std::int64_t>()] = std::string(c.at("dir").as_string());
    EXPECT_EQ(byPlace, (std::map<std::int64_t, std::string>{{1, "down"}, {2, "up"}})) << "the log keeps its order across a restart";
    screenshot(QStringLiteral("rescuer-hoist"));

    // The stretcher he takes down, as cargo of the mission.
    loadCargo(QStringLiteral("Rescue stretcher"), QStringLiteral("18"));
    ASSERT_FALSE(HasFatalFailure());
    screenshot(QStringLiteral("rescuer-cargo"));

    // The exterior inspection of the rescue helicopter before flight, and its QRH at hand.
    go(QStringLiteral("checklists"));
    tickFirstLine(QStringLiteral("aw139-preflight"));
    ASSERT_FALSE(HasFatalFailure());
    screenshot(QStringLiteral("rescuer-checklist"));
    openQrh(QStringLiteral("Engine fire"));
    ASSERT_FALSE(HasFatalFailure());
    screenshot(QStringLiteral("rescuer-qrh"));

    beforeLastStep();
    finish();
}

INSTANTIATE_TEST_SUITE_P(Journeys, TcmJourney, ::testing::Values(JourneyMode::online, JourneyMode::offline), modeName);
