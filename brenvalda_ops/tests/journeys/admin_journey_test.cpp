// The administrator's day: a backup of the company, a new base with its name and telephone
// made while the server is away, and the activity log that shows both.
#include "journey_harness.h"

using namespace Journey;

namespace {
class AdminJourney : public JourneyTest {};
} // namespace

TEST_P(AdminJourney, ABackupANewBaseAndTheActivityLog)
{
    const DevServer::DemoUser ada = company("ada.creator");
    openProgram(ada);
    ASSERT_FALSE(HasFatalFailure());

    // A backup of the whole company on the server, before the day's changes.
    go(QStringLiteral("backup"));
    std::set<QString> tilesBefore;
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QWidget* w : top->findChildren<QWidget*>())
            if (w->objectName().startsWith(u"backup-tile-")) tilesBefore.insert(w->objectName());
    clickWhenEnabled(QStringLiteral("backup-make"));
    QWidget* made = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QWidget* w : top->findChildren<QWidget*>())
                if (w->isVisible() && w->objectName().startsWith(u"backup-tile-") && !tilesBefore.contains(w->objectName())) return (made = w) != nullptr;
        return false;
    }, 20'000)) << "no new backup is listed";
    const QString backupName = made->objectName().mid(QStringLiteral("backup-tile-").size());
    screenshot(QStringLiteral("admin-backup"));
    afterFirstStep();

    // A new base, named and with its telephone.
    go(QStringLiteral("base"));
    std::set<QString> basesBefore;
    for (const SyncRecord* b : records(QStringLiteral("base"))) basesBefore.insert(b->id);
    click(QStringLiteral("add-base-tile"));
    type(QStringLiteral("base-name-field"), QStringLiteral("Val Gardena"));
    type(QStringLiteral("base-phone-field"), QStringLiteral("+39 0471 794 000"));
    const SyncRecord* base = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (const SyncRecord* b : records(QStringLiteral("base")))
            if (!basesBefore.contains(b->id) && b->str(QStringLiteral("name")) == QStringLiteral("Val Gardena")) base = b;
        return base != nullptr;
    })) << "the new base is not kept";
    const QString baseId = base->id;
    screenshot(QStringLiteral("admin-base"));
    click(QStringLiteral("page-back"));

    midway();
    beforeLastStep();

    // The activity log shows her backup and the new base, under her name.
    go(QStringLiteral("activity"));
    clickWhenEnabled(QStringLiteral("activity-refresh"));
    ASSERT_TRUE(waitForText(QStringLiteral("Made the full backup ") + backupName, 15'000)) << "the activity log does not show the backup";
    type(QStringLiteral("activity-search"), baseId);
    ASSERT_TRUE(waitForText(QStringLiteral("Added base ") + baseId, 15'000)) << "the activity log does not show the new base";
    screenshot(QStringLiteral("admin-activity"));
    EXPECT_NE(repo().get(baseId), nullptr);

    finish();
}

INSTANTIATE_TEST_SUITE_P(Journeys, AdminJourney, ::testing::Values(JourneyMode::online, JourneyMode::offline), modeName);
