#pragma once

// The two tabs of a finished scan: "3D" (room chips, the model view, a hint) and "Rooms" (the
// toolbar, the floor-plan editor and the card of the selected room). Both change the rooms
// only through the screen's room edit controller and follow it.

#include <QWidget>

class RoomEditController;
class RoomPlanEditor;
class ScanDetailScreen;
class ScanViewer;
struct ScanModel;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

class ScanViewTab : public QWidget {
    Q_OBJECT
public:
    ScanViewTab(const ScanModel* model, RoomEditController* controller, QWidget* parent = nullptr);
    ~ScanViewTab() override;

    QString hint() const;
    ScanViewer* viewer() const { return viewer_; }

private:
    void refresh();

    const ScanModel* model_;
    RoomEditController* controller_;
    int listener_ = 0;
    QWidget* chips_;
    QHBoxLayout* chipRow_;
    QLabel* hint_;
    ScanViewer* viewer_ = nullptr;
};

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
