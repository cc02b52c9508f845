#pragma once

// Staged roster editing: while it is on, roster, team roster, event and day-status writes stay
// on this device; accepting publishes them and tells each person whose roster changed,
// discarding drops them.

#include <QWidget>

#include <QCoroTask>

class Repo;
class QHBoxLayout;

namespace RosterEditing {

void start(Repo& repo);
// Publishes the staged changes; the number of people told.
int accept(Repo& repo);
// False when the user chose to keep editing.
QCoro::Task<bool> discard(QWidget* context, Repo* repo);

} // namespace RosterEditing

// "Edit roster", or the count of changes with "Discard" and "Accept"; nothing for a person who
// may not manage bases.
class RosterEditButtons : public QWidget {
    Q_OBJECT
public:
    explicit RosterEditButtons(Repo* repo, QWidget* parent = nullptr);

private:
    void refresh();
    QCoro::Task<> runDiscard();
    void runAccept();

    Repo* repo_;
    QHBoxLayout* layout_;
};
