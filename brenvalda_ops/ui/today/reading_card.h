#pragma once

// One short text a day for whoever looks at an open duty, chosen for the duty's helicopter
// type, confirmed with a shared record. Folded at first; closing hides it while it is shown.
// The card follows the store (a confirmation made on another device shows) and keeps its own
// open and closed state through every redraw.

#include "model/duty.h"
#include "skills/reading.h"
#include "ui/widgets/repo_builder.h"

#include <optional>

class Repo;

class ReadingCard : public RepoBuilder {
    Q_OBJECT
public:
    // Without excerpts the card uses the reading collection that ships with the program.
    ReadingCard(Repo& repo, const Duty& duty, std::optional<QList<ReadingExcerpt>> excerpts = std::nullopt,
                QWidget* parent = nullptr);
    // The excerpt of the day; nullopt when the card takes no room.
    std::optional<ReadingExcerpt> reading() const { return reading_; }

private:
    QWidget* draw();

    Repo& repo_;
    QString dutyId_;
    std::optional<QList<ReadingExcerpt>> excerpts_;
    std::optional<ReadingExcerpt> reading_;
    bool open_ = false;
    bool closed_ = false;
};
