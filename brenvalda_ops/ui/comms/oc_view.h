#pragma once

// The operation centre whose view a people manager has taken (none: acting for himself). One
// value for the whole program; the comms screens listen to it.

#include "model/person.h"

#include <QObject>
#include <QString>

#include <optional>

class RecordLookup;
class Repo;

class OcViewHolder : public QObject {
    Q_OBJECT
public:
    // The program's, kept with its store.
    static OcViewHolder& of(const Repo& repo);
    const std::optional<QString>& centreId() const { return centreId_; }
    void setCentre(const std::optional<QString>& userId);

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> centreId_;
};

namespace OcView {
// The centre of the view when the signed-in person may act for it.
std::optional<Person> centre(const Repo& repo, const std::optional<QString>& signedInId);
// The active operation centres a people manager may view: those of every region first, then
// by full name; none for anybody else.
QList<Person> centres(const RecordLookup& lookup, const std::optional<QString>& signedInId);
} // namespace OcView
