#pragma once

// The Mission tab: for the duty the signed-in person works, its patients, the medical sheets
// still to fill and the hoist cycles.

#include "medical/medical_needs.h"
#include "ui/widgets/page_scaffold.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AlpineReportCard;
class Duty;
class FlowLayout;
class MedicalSummary;
class QFrame;
class QHBoxLayout;
class QPushButton;
class TapArea;
struct HoistCycle;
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
    // The recorder and the preferences of the window the page lives in; true when one was new.
    bool takeWindowServices();
    void rebuild();
    void scheduleRebuild();
    FlightRecorder* recorder() const;
    struct PatientFacts;
    struct PatientFixed;
    PatientFacts patientFacts(const QString& dutyId) const;
    QWidget* patientsCard(const QString& dutyId);
    QWidget* noPatientLine(const PatientFacts& f);
    QFrame* patientBox(const PatientFacts& f, const MedicalSummary& s);
    QHBoxLayout* patientHead(const PatientFacts& f, const MedicalSummary& s);
    void addRecoveryChips(FlowLayout* flow, const MedicalSummary& s, const PatientFixed& fixed);
    void addWeightChips(FlowLayout* flow, const MedicalSummary& s, const PatientFixed& fixed);
    void createAnnouncedPatients(const QString& missionId, const QString& dutyId);
    struct StillForm;
    QWidget* stillToFill(const QString& dutyId);
    QList<std::pair<QString, int>> stillSheets(const QString& dutyId) const;
    QList<StillForm> stillForms(const QString& dutyId) const;
    QPushButton* stillSheetLine(const QString& missionId, const QString& dutyId, int n);
    TapArea* stillFormBlock(const StillForm& form);
    QWidget* hoistCard(const QString& dutyId);
    QWidget* hoistButtons(const QString& dutyId);
    void addHoistLine(QHBoxLayout* h, const std::optional<Duty>& duty, const QString& dutyId, QWidget* list, int i, const HoistCycle& c,
                      const std::function<void(int, int)>& dropped);
    QPushButton* hoistWhoChip(const std::optional<Duty>& duty, const QString& dutyId, const HoistCycle& c);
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
