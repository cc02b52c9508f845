#pragma once

// The courses section: the courses assigned to a person ("To do") and every course grouped by
// the partner firm that gives it, with the person's standing; managers switch to a view where
// they create, rename, order, target and remove courses and open the course editor.

#include "skills/skills.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QWidget>

#include <optional>

class Repo;
class BuiltPage;

class CoursesScreen : public QWidget {
    Q_OBJECT
public:
    explicit CoursesScreen(Repo& repo, QWidget* parent = nullptr);

    void setManage(bool manage);
    void choosePerson(const QString& id);
    void toggleGroup(const QString& key);
    // A row menu action on a course of the course list.
    QCoro::Task<> act(QString courseId, QString action);
    QCoro::Task<> newCourse();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* build(BuiltPage* page);
    void save(const SkillTree& list);
    Repo& repo_;
    BuiltPage* page_;
    std::optional<QString> shownId_;
    bool manage_ = false;
    QSet<QString> open_;
    bool wide_ = true;
};
