#pragma once

// Staged roster editing: while it is on, roster, team roster, event and day-status writes stay
// on this device; accepting publishes them and tells each person whose roster changed,
// discarding drops them.

#include <QWidget>

#include <QCoroTask>

#include <QDate>
#include <QStringList>

#include <optional>

class Repo;
class QHBoxLayout;

namespace RosterEditing {

void start(Repo& repo);
// Publishes the staged changes; the number of people told.
int accept(Repo& repo);
// False when the user chose to keep editing.
QCoro::Task<bool> discard(QWidget* context, Repo& repo);

} // namespace RosterEditing

// The stay brush: asks for the nights (a range around the month on show) and writes the place
// (none clears) for the people on each of them; nothing for no people, a dismissed picker or a
// screen closed meanwhile.
QCoro::Task<> stayForBrush(QWidget* context, Repo& repo, QStringList people, QDate month, std::optional<QString> placeId);

// "Edit roster", or the count of changes with "Discard" and "Accept"; nothing for a person who
// may not manage bases.
class RosterEditButtons : public QWidget {
    Q_OBJECT
public:
    explicit RosterEditButtons(Repo& repo, QWidget* parent = nullptr);

private:
    void refresh();
    QCoro::Task<> runDiscard();
    void runAccept();

    Repo& repo_;
    QHBoxLayout* layout_;
};
