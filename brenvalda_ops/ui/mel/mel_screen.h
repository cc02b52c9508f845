#pragma once

// The MEL section: may each machine be dispatched today, with its open defects, and the
// searchable list of MEL items that technicians edit.

#include "maintenance/mel.h"

#include <QWidget>

#include <optional>

class Repo;
class MxScreen;

class MelScreen : public QWidget {
    Q_OBJECT
public:
    explicit MelScreen(Repo& repo, QWidget* parent = nullptr);
    // Machines that are not assessed or no-go today.
    static int badge(const Repo& repo);
    MxScreen* screen() const { return screen_; }

private:
    MxScreen* screen_;
    QString query_;
};

// New item without one.
void editMelItem(QWidget* context, Repo& repo, const std::optional<MelItem>& item);
