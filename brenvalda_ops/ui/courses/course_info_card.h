#pragma once

// The read-only card of what the company wrote about a course.

#include <QString>
#include <QWidget>

class Repo;

class CourseInfoCard : public QWidget {
    Q_OBJECT
public:
    CourseInfoCard(Repo& repo, QString courseId, QWidget* parent = nullptr);
};
