#pragma once

// The sheet about one skill or course of one person: where it sits in the tree, the person's
// standing (status, dates, days left, certificate files), the licence, course and partner
// cards, and the access details of the course platform. Editors switch the skill on and off,
// set its dates and add or remove files. Everything written goes to the person's record.

#include "skills/skills.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class Repo;
class QLabel;
class QVBoxLayout;

// The device's protected storage of platform passwords: the system keychain where the host
// installs one, memory only otherwise.
namespace CoursePasswordStore {
CoursePasswords& current();
// Not owned; nullptr restores the memory store.
void install(CoursePasswords* passwords);
} // namespace CoursePasswordStore

class CourseSheet : public QWidget {
    Q_OBJECT
public:
    CourseSheet(Repo& repo, QString personId, SkillNode node, QWidget* parent = nullptr);

private:
    QWidget* build();
    QWidget* fileLine(const SkillFile& f, int index, bool edit);
    QWidget* actions(bool held, SkillStatus status);
    bool canEdit() const;
    QCoro::Task<> editDates();
    QCoro::Task<> addFile();
    QCoro::Task<> removeFile(SkillFile file);
    QCoro::Task<> switchOff();
    void save(const std::optional<SkillHolding>& holding);

    Repo& repo_;
    QString personId_;
    SkillNode node_;
};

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

// Opens the sheet for the person and node; completes when it closes.
QCoro::Task<> showCourse(QWidget* context, Repo& repo, QString personId, SkillNode node);
