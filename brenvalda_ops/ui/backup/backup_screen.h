#pragma once

// The Backup page of the company server's full backups (backup_body.h), and whether the
// shell's backup entry glows.

#include "ui/widgets/people_services.h"

#include <QDateTime>
#include <QWidget>

class BackupBody;
class Repo;

class BackupScreen : public QWidget {
    Q_OBJECT
public:
    explicit BackupScreen(PeopleServices services, QWidget* parent = nullptr);

    BackupBody* body() const { return body_; }

    // Whether the shell's backup entry glows: a creator whose last saved copy is overdue.
    static bool attention(const Repo& repo, const QDateTime& now);
    static bool attention(const Repo& repo);

private:
    BackupBody* body_;
};
