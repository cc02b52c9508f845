/*
 * Frames the backup body as a titled page and decides from the repo alone, without a server call,
 * whether the signed-in person should be reminded of an overdue backup.
 */
#include "ui/backup/backup_screen.h"

#include "model/backup_status.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/backup/backup_body.h"
#include "ui/widgets/page_scaffold.h"

#include <QVBoxLayout>

BackupScreen::BackupScreen(PeopleServices services, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("backup-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    body_ = new BackupBody(services);
    layout->addWidget(new PageScaffold(QStringLiteral("Backup"), body_));
}

bool BackupScreen::attention(const Repo& repo, const QDateTime& now)
{
    const std::optional<Person> me = repo.signedInPerson();
    // The person is tested first, so the status is read only for somebody who gets warnings.
    return BackupStatus::isWarned(me) && BackupStatus::overdueFor(BackupLookups::backupStatus(repo), now);
}

bool BackupScreen::attention(const Repo& repo) { return attention(repo, QDateTime::currentDateTimeUtc()); }
