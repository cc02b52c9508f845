#pragma once

// One course of the company's list: name, how it is taken, description, duration, place,
// online link, how to join and files, saved together; with the people it is assigned to below
// (course_assignments.h).

#include "skills/skills.h"

#include <QCoro/QCoroTask>
#include <QWidget>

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
