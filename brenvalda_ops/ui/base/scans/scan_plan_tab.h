#pragma once

// The "Rooms" tab of a finished scan: the toolbar, the floor-plan editor and the card of the
// selected room. It changes the rooms only through the screen's room edit controller and
// follows it.

#include <QWidget>

class RoomEditController;
class RoomPlanEditor;
class ScanDetailScreen;
class QPushButton;
class QToolButton;
class QVBoxLayout;

class ScanPlanTab : public QWidget {
    Q_OBJECT
public:
    explicit ScanPlanTab(ScanDetailScreen* screen, QWidget* parent = nullptr);
    ~ScanPlanTab() override;

    RoomPlanEditor* editor() const { return editor_; }
    // Follows the controller and the screen's save state.
    void refresh();

private:
    QWidget* roomCard();
    void renameRoom();
    void heights();
    void join();

    ScanDetailScreen* screen_;
    RoomEditController* controller_;
    int listener_ = 0;
    QToolButton* undo_ = nullptr;
    QToolButton* redo_ = nullptr;
    QPushButton* saveState_ = nullptr;
    RoomPlanEditor* editor_;
    QVBoxLayout* column_;
    QWidget* card_ = nullptr;
};
