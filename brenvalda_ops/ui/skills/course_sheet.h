#pragma once

// The sheet about one skill or course of one person: where it sits in the tree, the person's
// standing (status, dates, days left, certificate files), the licence, course and partner
// cards, and the access details of the course platform. Editors switch the skill on and off,
// set its dates and add or remove files. Everything written goes to the person's record.

#include "skills/skills.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class Repo;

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

// Opens the sheet for the person and node; completes when it closes.
QCoro::Task<> showCourse(QWidget* context, Repo& repo, QString personId, SkillNode node);
