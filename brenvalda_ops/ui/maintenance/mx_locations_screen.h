#pragma once

// The maintenance places, and the dialog that edits one.

#include "maintenance/maintenance_plan.h"

#include <QString>
#include <QWidget>

#include <optional>

class Repo;
class MxScreen;

class MxLocationsScreen : public QWidget {
    Q_OBJECT
public:
    explicit MxLocationsScreen(Repo& repo, QWidget* parent = nullptr);
    MxScreen* screen() const { return screen_; }
    static void edit(QWidget* context, Repo& repo, const std::optional<MxSite>& site);

private:
    MxScreen* screen_;
};
