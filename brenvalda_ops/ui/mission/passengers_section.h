#pragma once

// Who travels on the flights of a duty besides the flight crew: the medical crew, the patients
// and the travellers (people added on the duty and the line passengers of the duty's line
// flights), each with where they get on and off, and the actions that add, retype, weigh,
// remove and bring people back on board. Also the boarding panel of the patient card.

#include "line/boarding_list.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

class QColor;
class QWidget;
class Repo;

namespace PaxNames {
class Cache;
}

namespace Passengers {

struct Row {
    BoardPax pax;
    std::optional<int> boardIdx;
    std::optional<int> leaveIdx;
    std::optional<int> firstIdx;
    std::optional<int> lastIdx;
    bool off = false;
    // The sort place: positions of the first boarding and the last exit.
    std::optional<int> board;
    std::optional<int> exit;
};

// The people of the list, sorted by where they board, then where they leave.
QList<Row> rows(const BoardList& list, const Duty& duty);
// The flight position of a boarding point; "flight:<n>" gives n − 1 even beyond the list.
std::optional<int> indexOf(const BoardList& list, const std::optional<QString>& point);
// "Adult male", "Child", "Infant female".
QString codeText(const QString& code);
// "78 kg", "72.5 kg", or "weight missing".
QString massText(const std::optional<double>& kg);
// The boarding point of "Add passenger": the first flight not started, else "flight:<N + 1>".
QString addPoint(const BoardList& list);
// The standard mass of a kind of passenger.
double kgOf(const Repo& repo, GenericPax kind);
// The boarding changes the duty makes by itself (passengers and patients onto the flight in
// the air, waiting ones onto the next flight); none when there is nothing to write.
std::optional<FieldChanges> automaticPatch(const Repo& repo, const Duty& duty, const QDateTime& now);

// The colour of each place of the duty's flights (by its name in lower case), in order of
// first appearance.
QHash<QString, QColor> placeColours(const BoardList& list);

// The "Passengers" card of the duty (empty when the duty is unknown). With a names cache, line
// passengers show their booked names once fetched; the cache outlives the card's rebuilds.
QWidget* section(Repo& repo, const QString& dutyId, std::function<QDateTime()> clock, PaxNames::Cache* names = nullptr);

// The type choice of the "Who" sheet: a kind counted by standard mass, or a slot.
struct TypeChoice {
    std::optional<GenericPax> generic;
    CrewSlot slot;
};
QCoro::Task<std::optional<TypeChoice>> askType(QWidget* context, Repo& repo);

// The "Add patient" row of the patient card: the host's action returns the new patient's
// boarding key; the patient then boards the flight in the air, when there is one.
QWidget* boardingPanel(Repo& repo, const QString& dutyId, std::function<QString()> addPatient, std::function<QDateTime()> clock);

} // namespace Passengers
