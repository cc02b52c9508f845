#pragma once

#include "ui/logbook/logbook.h"

#include <QString>
#include <QWidget>

class Repo;
class RepoBuilder;

// Everyone's logbook: the people with a seat, each with the last seven days.
class LogbookPeopleScreen : public QWidget {
    Q_OBJECT
public:
    explicit LogbookPeopleScreen(Repo& repo, LogbookScreenOptions options = {}, QWidget* parent = nullptr);

private:
    Repo& repo_;
    LogbookScreenOptions options_;
    QString search_;
    RepoBuilder* builder_;
};
