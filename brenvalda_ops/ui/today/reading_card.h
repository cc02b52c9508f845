#pragma once

// One short text a day for whoever looks at an open duty, chosen for the duty's helicopter
// type, confirmed with a shared record. Folded at first; closing hides it while it is shown.

#include "model/duty.h"
#include "skills/reading.h"

#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;
class Repo;

class ReadingCard : public QWidget {
    Q_OBJECT
public:
    // Without excerpts the card uses the reading collection that ships with the program.
    ReadingCard(Repo& repo, const Duty& duty, std::optional<QList<ReadingExcerpt>> excerpts = std::nullopt,
                QWidget* parent = nullptr);
    // The excerpt of the day; nullopt when the card takes no room.
    std::optional<ReadingExcerpt> reading() const { return reading_; }

private:
    Repo& repo_;
    std::optional<ReadingExcerpt> reading_;
    QWidget* body_ = nullptr;
};
