#pragma once

// The cargo of a duty on the Mission tab: the "Cargo" section with the weight per hold, the
// pieces (or the cabin view of the leg in progress), adding a piece and the sample pieces. The
// panel beside the cabin is cargo_panel, its draggable pieces cargo_piece_row.

#include "flight/cargo_items.h"
#include "mb/mb_definition.h"
#include "model/duty.h"
#include "ui/shared/fleet/helicopter_top_view.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class Repo;
class QVBoxLayout;

namespace CargoCardRules {
// "Nothing added", or "3 pieces: front 36 kg, rear 18 kg" (only pieces on no seat count).
QString summary(const Duty& duty);
// "Seat " + the station's label, else the bay of the hold.
QString whereIs(const CargoLine& piece, const std::optional<MbDefinition>& definition);
// The weight as typed ("," for "."), none unless a number above 0.
std::optional<double> weightOf(const QString& text);
// The sample pieces not yet present, each its own patch.
QList<FieldChanges> samplePatches(const Duty& duty, const QDateTime& now);
} // namespace CargoCardRules

class CargoCard : public QWidget {
    Q_OBJECT
public:
    CargoCard(Repo& repo, QString dutyId, QWidget* parent = nullptr);

    // Copies the activity's presets once per duty, after the frame, re-checking the flag on a
    // fresh record so that a second scheduled copy cannot undo a move made in between.
    static void applyPresets(Repo& repo, const QString& dutyId);
    // The add dialog; at most one piece.
    static QCoro::Task<> add(QWidget* context, Repo& repo, QString dutyId);
    // Records where a piece was dropped: "bay.front", "bay.rear" or a seat's station id.
    static void drop(Repo& repo, const QString& dutyId, const QString& cargoKey, const QString& target);
    // How the cabin view shows a place of the duty: a bay named by its hold with the pieces in
    // that hold, a seat with the pieces put on it.
    static TopViewPlace placeLook(const Duty& duty, const QString& place);
    // The leg in progress's mass-and-balance definition, none without a leg or a loadsheet.
    static std::optional<MbDefinition> cabinDefinition(const Repo& repo, const QString& dutyId);

    void rebuild();

private:
    Repo& repo_;
    QString dutyId_;
    QVBoxLayout* host_;
};
