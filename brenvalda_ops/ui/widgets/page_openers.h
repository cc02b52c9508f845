#pragma once

// How a screen opens a page of another feature without including that feature: it calls the
// opener here, and ui/shell/page_openers.cpp fills them all in, in one place, when the program's
// library loads. An opener left empty opens nothing; a screen hides what would call it.

#include <QCoroTask>
#include <QString>

#include <functional>

class Procedure;
class QWidget;
class Repo;

struct PageOpeners {
    // The navigation entry with this id, in the shell around the widget.
    std::function<void(QWidget* from, const QString& sectionId)> section;
    // The map replaying a recorded flight, under a title.
    std::function<void(QWidget* from, const QString& flightLogId, const QString& title)> flightOnMap;
    // The read-only view of one procedure.
    std::function<void(QWidget* from, Repo* repo, const Procedure& procedure)> procedure;
    // The flight plan page of a planned flight; completes when the page is closed.
    std::function<QCoro::Task<>(QWidget* from, Repo* repo, QString taskingId)> aroFlightPlan;
};

PageOpeners& pageOpeners();
