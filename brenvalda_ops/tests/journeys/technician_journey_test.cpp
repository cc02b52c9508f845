// The technician's morning: the daily check of the helicopter the pilot flies today, a defect
// found on it and deferred under the MEL, his certifying-staff code read in his Skills, the
// daily release signed with it; then the pilot sees her helicopter released.
#include "journey_harness.h"

#include "click_as_seen.h"
#include "maintenance/daily_check.h"
#include "maintenance/gear.h"
#include "maintenance/maintenance_plan.h"
#include "maintenance/mel.h"
#include "model/lookups.h"
#include "ui/skills/skill_tree_view.h"
#include "util/dates.h"

#include <QComboBox>

using namespace Journey;

namespace {

class TechnicianJourney : public JourneyTest {
protected:
    QString today() { return todayIso(QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC)); }

    // Another person of the demo company the journey runs on.
    static DevServer::DemoUser demoUser(const std::string& username)
    {
        for (const DevServer::DemoUser& u : seededCompany().users)
            if (u.username == username) return u;
        ADD_FAILURE() << "no demo user " << username;
        return {};
    }

    // The text of the control of that name while it is shown; empty otherwise.
    QString shown(const QString& name)
    {
        const QWidget* w = visible(name);
        return w ? UiTest::shownText(w) : QString();
    }

    // The helicopter of the pilot's duty today, else of her place on today's roster.
    QString pilotsHelicopter(const std::string& pilotId)
    {
        const QString day = today();
        for (const SyncRecord* d : records(QStringLiteral("duty"))) {
            const JsonObject seat = d->map(QStringLiteral("crew.commander"));
            if (d->str(QStringLiteral("date")) == day && seat.contains("userId") && seat.at("userId") == boost::json::value(pilotId))
                if (const QString heli = d->str(QStringLiteral("helicopterId")).value_or(QString()); !heli.isEmpty()) return heli;
        }
        for (const SyncRecord* r : records(QStringLiteral("roster")))
            if (r->str(QStringLiteral("date")) == day && r->has(QStringLiteral("p.") + QString::fromStdString(pilotId)))
                if (const QString heli = r->str(QStringLiteral("helicopterId")).value_or(QString()); !heli.isEmpty()) return heli;
        return {};
    }

    // Opens the branches of the skill tree and then the node, each clicked where it is seen.
    void openSkillNode(const QStringList& branches, const QString& node)
    {
        auto* tree = find<SkillTreeView>(QStringLiteral("skill-tree"));
        ASSERT_NE(tree, nullptr);
        for (const QString& id : branches) {
            if (tree->expanded().contains(id)) continue;
            ASSERT_NE(tree->item(id), nullptr) << id.toStdString() << " is not on the tree";
            UiTest::clickAsSeen(tree->item(id), QPoint(70, 27));
            ASSERT_TRUE(waitFor([&] { return tree->expanded().contains(id); })) << id.toStdString() << " does not open";
        }
        ASSERT_TRUE(waitFor([&] { return tree->item(node) != nullptr; })) << node.toStdString() << " is not on the tree";
        UiTest::clickAsSeen(tree->item(node), QPoint(70, 27));
        UiTest::pump();
    }

    // Closes the sheet on top by a tap beside it.
    void dismissSheet()
    {
        QWidget* sheet = find(QStringLiteral("bottom-sheet"));
        ASSERT_NE(sheet, nullptr);
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(4, 4));
        ASSERT_TRUE(waitFor([&] { return visible(QStringLiteral("bottom-sheet")) == nullptr; })) << "the sheet stays";
    }

    // Chooses the entry of the list box that begins so.
    void chooseEntry(const QString& name, const QString& begins)
    {
        auto* box = find<QComboBox>(name);
        ASSERT_NE(box, nullptr);
        const int at = box->findText(begins, Qt::MatchStartsWith);
        QStringList offered;
        for (int i = 0; i < box->count(); ++i) offered << box->itemText(i);
        ASSERT_GE(at, 0) << name.toStdString() << " offers no " << begins.toStdString() << " but " << offered.join(", ").toStdString();
        box->setCurrentIndex(at);
        UiTest::pump();
    }

    // The record of that type whose field reads so; none when there is none.
    const SyncRecord* recordReading(const QString& type, const QString& field, const QString& value)
    {
        for (const SyncRecord* r : records(type))
            if (!r->isDeleted() && r->str(field) == value) return r;
        return nullptr;
    }

    const Defect* defectReading(const QString& description)
    {
        for (const SyncRecord* r : records(Defect::recordType))
            if (Defect(*r).description() == description) {
                defect_.emplace(*r);
                return &*defect_;
            }
        return nullptr;
    }

private:
    std::optional<Defect> defect_;
};

} // namespace

TEST_P(TechnicianJourney, TheDailyCheckADeferredDefectAndTheReleaseTheCrewFliesOn)
{
    const DevServer::DemoUser fritz = company("fritz.technician");
    const DevServer::DemoUser anna = demoUser("anna.pilot");
    openProgram(fritz);
    ASSERT_FALSE(HasFatalFailure());
    const QString heli = pilotsHelicopter(anna.userId);
    ASSERT_FALSE(heli.isEmpty()) << "the pilot flies no helicopter today";

    // The daily check of the pilot's helicopter.
    go(QStringLiteral("maintenance"));
    ASSERT_NE(find(QStringLiteral("daily-") + heli), nullptr);
    screenshot(QStringLiteral("technician-daily-board"));
    // Looked up again: the board may have been built anew while the picture was taken.
    QWidget* card = find(QStringLiteral("daily-") + heli);
    ASSERT_NE(card, nullptr);
    auto* confirm = card->findChild<QWidget*>(QStringLiteral("daily-confirm"));
    ASSERT_NE(confirm, nullptr) << "the check is not open today";
    click(confirm);
    type(QStringLiteral("daily-notes"), QStringLiteral("Tyre pressures corrected."));
    click(QStringLiteral("dialog-action"));
    ASSERT_TRUE(waitFor([&] { return MaintenanceLookups::dailyCheckDone(repo(), heli, today()); })) << "the check was not recorded";
    afterFirstStep();

    // A defect found on the walk-round: the passenger address is silent. Compared with the MEL,
    // the helicopter may fly with it.
    const QString description = QStringLiteral("Passenger address speaker in the cabin silent");
    click(find(QStringLiteral("report-defect:") + heli));
    type(QStringLiteral("defect-text"), description);
    type(QStringLiteral("defect-ata"), QStringLiteral("23")); // Return answers the dialog
    ASSERT_TRUE(waitFor([&] { return defectReading(description) != nullptr; })) << "the defect was not reported";
    const QString defectId = defectReading(description)->id();
    click(find(QStringLiteral("link-defect:") + defectId));
    chooseEntry(QStringLiteral("mel-item-pick"), QStringLiteral("23-30-01"));
    type(QStringLiteral("defect-measure"), QStringLiteral("Briefings given in person."));
    click(QStringLiteral("dialog-action"));
    ASSERT_TRUE(waitFor([&] {
        const Defect* d = defectReading(description);
        return d && d->melItemId().has_value();
    })) << "the defect was not compared with the MEL";
    ASSERT_TRUE(waitFor([&] {
        auto* tile = visible(QStringLiteral("defect-tile:") + defectId);
        auto* state = tile ? tile->findChild<QLabel*>(QStringLiteral("defect-state")) : nullptr;
        return state && state->text().startsWith(QStringLiteral("Dispatch with MEL: MEL 23-30-01"));
    })) << "the defect does not read as deferred";
    screenshot(QStringLiteral("technician-defect-deferred"));

    midway();

    // His certifying-staff code, on the company certification of his Skills.
    go(QStringLiteral("skills"));
    openSkillNode({QStringLiteral("addons"), QStringLiteral("courses-brenvalda")}, QStringLiteral("ca"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(find(QStringLiteral("course-sheet")), nullptr) << "the node does not open";
    const QString code = text(QStringLiteral("course-row-code-value"));
    EXPECT_FALSE(code.isEmpty());
    EXPECT_NE(code, QStringLiteral("Not entered"));
    screenshot(QStringLiteral("technician-ca-code"));
    dismissSheet();

    // The daily release lists the defect as open and is signed with his code.
    go(QStringLiteral("maintenance"));
    click(find(QStringLiteral("mx-release-") + heli));
    EXPECT_EQ(text(QStringLiteral("mx-rel-ca-code")), code);
    ASSERT_NE(find(QStringLiteral("mx-rel-defect-") + defectId), nullptr) << "the release does not list the defect";
    screenshot(QStringLiteral("technician-release"));
    click(QStringLiteral("mx-release-sign"));
    ASSERT_TRUE(waitFor([&] {
        const auto release = MaintenancePlanLookups::mxRelease(repo(), heli, today());
        return release && release->isSigned();
    })) << "the release was not signed";
    const auto release = MaintenancePlanLookups::mxRelease(repo(), heli, today());
    EXPECT_EQ(release->caCode(), code);
    const QString signedAt = release->time();
    ASSERT_TRUE(waitFor([&] { return shown(QStringLiteral("mx-release-") + heli).startsWith(QStringLiteral("Release signed ")); }));

    beforeLastStep();
    finish();

    // The pilot, on her own device, sees her helicopter checked and released, the defect deferred.
    closeProgram();
    openProgram(anna);
    ASSERT_FALSE(HasFatalFailure());
    go(QStringLiteral("maintenance"));
    ASSERT_TRUE(waitFor([&] { return shown(QStringLiteral("mx-release-") + heli) == QStringLiteral("Release signed ") + signedAt; }))
        << "the pilot does not see the release";
    QWidget* hers = find(QStringLiteral("daily-") + heli);
    ASSERT_NE(hers, nullptr);
    auto* status = hers->findChild<QLabel*>(QStringLiteral("daily-status"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Daily check · "))) << status->text().toStdString();
    auto* tile = hers->findChild<QWidget*>(QStringLiteral("defect-tile:") + defectId);
    ASSERT_NE(tile, nullptr) << "the pilot does not see the deferred defect";
    EXPECT_TRUE(tile->findChild<QLabel*>(QStringLiteral("defect-state"))->text().startsWith(QStringLiteral("Dispatch with MEL")));
    screenshot(QStringLiteral("technician-pilot-sees-release"));
}

// The rest of the technician's week: the CAMO's parts requested and ordered, his own planned work
// done and listed as repaired, the expiries, the MEL and the gear looked over, the test flight a
// pilot reported read.
TEST_P(TechnicianJourney, ThePartsOrderThePlannedWorkAndTheTestFlight)
{
    const DevServer::DemoUser fritz = company("fritz.technician");
    openProgram(fritz);
    ASSERT_FALSE(HasFatalFailure());

    // The CAMO needs two rotor dampers on the lake base's helicopter: he requests them.
    const SyncRecord* damper = recordReading(MxPart::recordType, QStringLiteral("name"), QStringLiteral("Main rotor damper"));
    ASSERT_NE(damper, nullptr) << "the demo company has no damper to order";
    const QString partId = damper->id;
    const QString lakeHeli = MxPart(*damper).helicopterId();
    go(QStringLiteral("mx-camo"));
    click(QStringLiteral("mx-heli-") + lakeHeli);
    ASSERT_NE(find(QStringLiteral("mx-camo-part-") + partId), nullptr) << "the CAMO screen does not list the damper";
    screenshot(QStringLiteral("technician-camo"));
    click(QStringLiteral("mx-camo-request-all"));
    const auto statusOf = [&](const QString& id) {
        const SyncRecord* r = repo().get(id);
        return r ? MxPart(*r).status() : MxPartStatus::needed;
    };
    ASSERT_TRUE(waitFor([&] { return statusOf(partId) == MxPartStatus::toOrder; })) << "the damper was not requested";
    afterFirstStep();

    // In the parts order it waits to be ordered; he orders it.
    go(QStringLiteral("mx-parts"));
    ASSERT_NE(find(QStringLiteral("mx-part-") + partId), nullptr) << "the requested damper is not in the parts order";
    EXPECT_EQ(text(QStringLiteral("mx-part-next-") + partId), QStringLiteral("Mark ordered"));
    click(QStringLiteral("mx-part-next-") + partId);
    ASSERT_TRUE(waitFor([&] { return statusOf(partId) == MxPartStatus::ordered; })) << "the damper was not ordered";
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("mx-part-next-") + partId) == QStringLiteral("Mark arrived"); }));
    screenshot(QStringLiteral("technician-parts-order"));

    midway();

    // The search light motor has arrived: he fits it and marks the planned work done.
    const SyncRecord* motor = recordReading(MxItem::recordType, QStringLiteral("title"), QStringLiteral("Replace the search light motor"));
    ASSERT_NE(motor, nullptr) << "the demo company plans no motor replacement";
    const QString itemId = motor->id;
    go(QStringLiteral("mx-programmed"));
    ASSERT_NE(find(QStringLiteral("mx-prog-") + itemId), nullptr) << "the planned work is not listed";
    click(QStringLiteral("mx-done-") + itemId);
    ASSERT_TRUE(waitFor([&] {
        const SyncRecord* r = repo().get(itemId);
        return r && MxItem(*r).isDone();
    })) << "the work was not marked done";
    ASSERT_TRUE(waitFor([&] { return visible(QStringLiteral("mx-prog-") + itemId) == nullptr; })) << "done work stays planned";
    go(QStringLiteral("mx-repaired"));
    ASSERT_TRUE(waitForText(QStringLiteral("Replace the search light motor"))) << "the work done is not listed as repaired";
    EXPECT_TRUE(seesText(QStringLiteral(" · work done by ")));
    screenshot(QStringLiteral("technician-repaired"));

    // The expiries of the fleet, each helicopter with its airframe hours.
    go(QStringLiteral("mx-expiries"));
    ASSERT_NE(findStartingWith(QStringLiteral("mx-exp-")), nullptr) << "no helicopter's expiries are listed";
    EXPECT_TRUE(text(QStringLiteral("mx-usage")).startsWith(QStringLiteral("Airframe "))) << text(QStringLiteral("mx-usage")).toStdString();
    screenshot(QStringLiteral("technician-expiries"));

    // The MEL of the fleet, searched for the passenger address, and the gear register.
    go(QStringLiteral("mel"));
    typeWithoutEnter(QStringLiteral("mel-search"), QStringLiteral("23-30"));
    ASSERT_TRUE(waitForText(QStringLiteral("23-30-01 Passenger address system"))) << "the MEL search does not find the item";
    EXPECT_FALSE(seesText(QStringLiteral("Nothing matches.")));
    go(QStringLiteral("gear"));
    const SyncRecord* type = nullptr;
    for (const SyncRecord* r : records(GearType::recordType))
        if (!r->isDeleted()) type = r;
    ASSERT_NE(type, nullptr) << "the demo company keeps no gear";
    click(QStringLiteral("gear-type-") + type->id);
    ASSERT_NE(find(QStringLiteral("gear-type-page")), nullptr) << "the gear type does not open";
    screenshot(QStringLiteral("technician-gear-type"));
    click(QStringLiteral("page-back"));
    ASSERT_TRUE(waitFor([&] { return visible(QStringLiteral("gear-type-page")) == nullptr; })) << "the gear type page stays";

    // The test flight after the damper change on the north base's helicopter, as its crew reported it.
    go(QStringLiteral("mx-flights"));
    QWidget* flight = findStartingWith(QStringLiteral("mx-flight-duty:"));
    ASSERT_NE(flight, nullptr) << "no maintenance flight is listed";
    EXPECT_TRUE(seesText(QStringLiteral("Serviceable · LIBF → LIBF"))) << "the row lacks the outcome and the route";
    click(flight);
    ASSERT_TRUE(waitForText(QStringLiteral("Check flight after the main rotor damper was replaced."))) << "the report does not open";
    EXPECT_TRUE(seesText(QStringLiteral("LIBF → LIBF")));
    screenshot(QStringLiteral("technician-maintenance-flight"));

    beforeLastStep();
    finish();
}

INSTANTIATE_TEST_SUITE_P(Journeys, TechnicianJourney, ::testing::Values(JourneyMode::online, JourneyMode::offline), modeName);
