#pragma once

#include <QWidget>

#include <QCoroTask>

class IconLabel;
class MyLocation;
class QLabel;
class Repo;
class ToggleSwitch;

// The switch of the settings sheet that starts sharing after two confirmations and stops it
// at once.
class ShareLocationTile : public QWidget {
    Q_OBJECT
public:
    ShareLocationTile(MyLocation& location, Repo& store, QWidget* parent = nullptr);
    void refresh();

private:
    QCoro::Task<> switched(bool on);

    MyLocation& location_;
    IconLabel* icon_;
    QLabel* subtitle_;
    ToggleSwitch* toggle_;
    bool asking_ = false;
};

// Both questions confirmed; false as soon as one is not, or when the context went away.
QCoro::Task<bool> confirmShareLocation(QWidget* context);
