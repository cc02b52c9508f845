#pragma once

// The people a course is assigned to, written at once, and the dialog that assigns more.

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class Repo;

// The "Assigned" section of the editor.
class CourseAssignments : public QWidget {
    Q_OBJECT
public:
    CourseAssignments(Repo& repo, QString courseId, QWidget* parent = nullptr);

    QCoro::Task<> assign();

private:
    QWidget* build();
    Repo& repo_;
    QString courseId_;
};

// The assign dialog's picking, apart from its look.
struct CourseAssignPick {
    QStringList selected;
    std::optional<QString> due;
    bool authorizeNow = false;
};
QCoro::Task<std::optional<CourseAssignPick>> pickCourseAssignees(QWidget* context, Repo& repo, QString courseId);
