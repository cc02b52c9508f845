#pragma once

// Two cards of the Mission tab: "Linked duty and flight" (what the tab works on, and linking
// it by hand to another open duty or recorded flight) and the alpine rescuer's "Alpine Rescue
// Report" text.

#include "model/duty.h"

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>

#include <optional>

class AutoField;
class Repo;
class UiPrefs;
struct MissionLinks;

namespace MissionLinked {

// "<activity> · <label>", or "No open duty".
QString dutyText(const Repo& repo, const std::optional<Duty>& duty);
QWidget* card(Repo& repo, UiPrefs& prefs, const MissionLinks& links, const QDateTime& now);

// The duty chosen in the sheet: an id, the empty text for automatic, none when dismissed.
QCoro::Task<std::optional<QString>> pickDuty(QWidget* context, Repo& repo, std::optional<QString> current, QDateTime now);
QCoro::Task<std::optional<QString>> pickFlight(QWidget* context, Repo& repo, std::optional<Duty> duty, std::optional<QString> current);

} // namespace MissionLinked

// The alpine rescue report's free text; its counter makes a fresh text field after the card's
// own writes, so that the field shows what was written.
class AlpineReportCard : public QWidget {
    Q_OBJECT
public:
    AlpineReportCard(Repo& repo, const QString& dutyId, QWidget* parent = nullptr);
    // "Not written yet", "No report" or "Written".
    static QString subtitleFor(const QString& text);

    const QString& dutyId() const { return dutyId_; }

private:
    void rebuild();
    // Follows the stored text without disturbing typing in progress.
    void refresh();
    void write(const QString& text);

    Repo& repo_;
    QString dutyId_;
    int counter_ = 0;
    int shownCounter_ = 0;
    QWidget* inner_ = nullptr;
    AutoField* field_ = nullptr;
};
