#pragma once

// The Mission tab: for the duty the signed-in person works, its patients, the medical sheets
// still to fill and the hoist cycles.

#include "medical/medical_needs.h"
#include "ui/widgets/page_stack.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AlpineReportCard;
class Duty;
class PageBody;
class RebuildGate;
class FlightRecorder;
class Repo;
class Session;
class QVBoxLayout;
class UiPrefs;
struct MissionLinks;

namespace PaxNames {
class Cache;
}

namespace MissionStill {
// A missing item as its chip reads: after the section's ": ", cut to 36 characters and "…"
// beyond 38.
QString shortItem(const QString& item);
} // namespace MissionStill

class MissionScreen : public PageScaffold {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // Without prefs or recorder the screen takes those of the window's services (its own
    // in-memory preferences when there are none).
    explicit MissionScreen(Repo& repo, Clock clock = {}, QWidget* parent = nullptr, UiPrefs* prefs = nullptr,
                           FlightRecorder* recorder = nullptr);
    ~MissionScreen() override;

    std::optional<QString> dutyId() const;
    // The first active mission's message id, or the duty id without one.
    QString scope() const;
    MissionLinks links() const;
    UiPrefs& prefs() const;
    // The server session asked for passenger names; without one, the window's.
    void useSession(Session* session);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void scheduleRebuild();
    FlightRecorder* recorder() const;
    QWidget* patientsCard(const QString& dutyId);
    void createAnnouncedPatients(const QString& missionId, const QString& dutyId);
    QWidget* stillToFill(const QString& dutyId);
    QWidget* hoistCard(const QString& dutyId);
    void addDemoHoistCycles(const Duty& duty);
    void addDemoPatient(const QString& scope, const QString& dutyId);
    void openSheet(const QString& scope, const QString& dutyId, int patientNo);
    QDateTime now() const;

    Repo& repo_;
    Clock clock_;
    QVBoxLayout* hostLayout_;
    RebuildGate* gate_ = nullptr;
    mutable UiPrefs* prefs_;
    mutable std::unique_ptr<UiPrefs> ownPrefs_;
    mutable bool prefsWatched_ = false;
    FlightRecorder* recorder_;
    // Kept over rebuilds so that typing in its text is never cut off.
    AlpineReportCard* alpine_ = nullptr;
    PageBody* page_ = nullptr;
    Session* session_ = nullptr;
    // Booked names of line passengers, kept over rebuilds.
    PaxNames::Cache* paxNames_ = nullptr;
};
