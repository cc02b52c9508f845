#pragma once

// One course of the company's list: name, how it is taken, description, duration, place,
// online link, how to join and files, saved together; and the people it is assigned to, who
// are written at once.

#include "skills/skills.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class Repo;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

class CourseEditorScreen : public QWidget {
    Q_OBJECT
public:
    CourseEditorScreen(Repo& repo, QString courseId, QWidget* parent = nullptr);

    void save();
    QCoro::Task<> remove();

private:
    void refreshMode();
    void refreshFiles();
    QCoro::Task<> addFile();

    Repo& repo_;
    QString courseId_;
    QLineEdit* name_;
    QComboBox* mode_;
    QPlainTextEdit* description_;
    QLineEdit* minutes_;
    QLineEdit* location_;
    QLineEdit* link_;
    QPlainTextEdit* instructions_;
    QWidget* locationBox_;
    QWidget* onlineBox_;
    QVBoxLayout* filesLayout_;
    QList<SkillFile> files_;
};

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
