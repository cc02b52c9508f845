#pragma once

// The maintenance flights listed for the maintenance staff.

#include <QWidget>

class Repo;
class MxScreen;

class MxFlightsScreen : public QWidget {
    Q_OBJECT
public:
    explicit MxFlightsScreen(Repo& repo, QWidget* parent = nullptr);
    MxScreen* screen() const { return screen_; }

private:
    MxScreen* screen_;
};
