#pragma once

// The two panels over the big map while it edits a mission: the drop-down of what the next tap
// does, and the list of the patients still to place and the marks already placed.

#include <QComboBox>
#include <QFrame>
#include <QPointer>

class MissionMapController;

class MissionToolMenu : public QComboBox {
    Q_OBJECT
public:
    explicit MissionToolMenu(MissionMapController& controller, QWidget* parent = nullptr);
    // The values in order: "pan", "position" and the nine mark kinds.
    static QStringList values();

private:
    void follow();
    QPointer<MissionMapController> controller_;
};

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
