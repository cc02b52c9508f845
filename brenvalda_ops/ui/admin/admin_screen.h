#pragma once

// The entry to the administration on narrow windows: "Admin" with its one tab "Hangar", whose
// body is the fleet view (helicopters_admin_body.h). On wide windows the shell opens the hangar body itself.

#include <QWidget>

class QTabBar;
class Repo;

class AdminScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdminScreen(Repo& repo, QWidget* parent = nullptr);

    QTabBar* tabs() const { return tabs_; }

private:
    QTabBar* tabs_;
    class PageScaffold* scaffold_;
};
