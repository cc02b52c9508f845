#pragma once

// The list over the big map, while it edits a mission, of the patients still to place and the
// marks already placed.

#include <QFrame>
#include <QPointer>
#include <QString>

class MissionMapController;

class MissionPeopleList : public QFrame {
    Q_OBJECT
public:
    MissionPeopleList(MissionMapController& controller, int patientCount, QWidget* parent = nullptr);
    // "People to place · 1 of 3".
    static QString heading(const MissionMapController& controller, int patientCount);

private:
    void rebuild();
    QPointer<MissionMapController> controller_;
    int patientCount_;
};
