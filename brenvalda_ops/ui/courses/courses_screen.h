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
class PageBody;
class SyncRecord;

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
    struct CoursesFacts;
    struct CourseGroup;
    QWidget* build(BuiltPage* page);
    CoursesFacts coursesFacts(const SyncRecord& meRecord) const;
    QWidget* coursesSegments(const CoursesFacts& f);
    QWidget* coursesPersonBar(const CoursesFacts& f);
    QWidget* coursesTodoCard(const CoursesFacts& f);
    QWidget* coursesTodoRow(const CoursesFacts& f, const CourseTask& t);
    QWidget* coursesTodoAction(const CoursesFacts& f, const CourseTask& t, const CourseBlueprint& b, const SkillNode& listNode);
    QList<CourseGroup> courseGroups(const CoursesFacts& f) const;
    void addCourseGroup(PageBody* body, const CoursesFacts& f, const CourseGroup& g);
    QWidget* courseGroupHeader(const CoursesFacts& f, const CourseGroup& g);
    QWidget* courseRow(const CoursesFacts& f, const CourseGroup& g, qsizetype i);
    QWidget* courseMenuButton(const SkillNode& listNode, bool canMoveUp, bool canMoveDown);
    void save(const SkillTree& list);
    Repo& repo_;
    BuiltPage* page_;
    std::optional<QString> shownId_;
    bool manage_ = false;
    QSet<QString> open_;
    bool wide_ = true;
};
