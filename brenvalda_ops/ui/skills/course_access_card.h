#pragma once

// The access details of a course platform on a person's course sheet: link, user name,
// password and notes, with the dialog that edits them. The passwords stay on the device.

#include "skills/skills.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;
class Repo;

// The device's protected storage of platform passwords: the system keychain where the host
// installs one, memory only otherwise; one per program, kept with its store.
namespace CoursePasswordStore {
CoursePasswords& current(const Repo& store);
// Not owned; nullptr restores the memory store.
void install(const Repo& store, CoursePasswords* passwords);
} // namespace CoursePasswordStore

class CourseAccessCard : public QWidget {
    Q_OBJECT
public:
    CourseAccessCard(Repo& repo, QString personId, SkillNode node, bool canEdit, QWidget* parent = nullptr);

private:
    void rebuild();
    void addCopyLine(QVBoxLayout* l, const QString& icon, const QString& value, const QString& copied, const QString& caption,
                     const QString& key, QWidget* extra);
    QCoro::Task<> edit();

    Repo& repo_;
    QString personId_;
    SkillNode node_;
    bool canEdit_;
    bool showPassword_ = false;
};

// The access dialog: link, user name, password and notes, as typed.
QCoro::Task<std::optional<SkillAccess>> editSkillAccess(QWidget* context, SkillNode node, std::optional<SkillAccess> access);
