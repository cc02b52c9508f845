#pragma once

// The line timetable's card summing up the stored seasons; its button opens the editor.

#include <QWidget>

class QVBoxLayout;
class Repo;

class TimetableCard : public QWidget {
    Q_OBJECT
public:
    explicit TimetableCard(Repo& repo, QWidget* parent = nullptr);
    // Reads the stored timetable again.
    void refresh();

private:
    Repo& repo_;
    QVBoxLayout* body_;
};
