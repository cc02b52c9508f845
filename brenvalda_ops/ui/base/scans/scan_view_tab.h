#pragma once

// The "3D" tab of a finished scan: room chips, the model view and a hint. It changes the rooms
// only through the screen's room edit controller and follows it.

#include <QString>
#include <QWidget>

class RoomEditController;
class ScanViewer;
struct ScanModel;
class QHBoxLayout;
class QLabel;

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
