#pragma once

// The drop-down over the big map, while it edits a mission, of what the next tap does. The list
// of the patients still to place beside it is mission_people_list.

#include <QComboBox>
#include <QPointer>
#include <QStringList>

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
