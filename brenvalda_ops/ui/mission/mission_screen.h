#pragma once

// The Mission tab: for the duty the signed-in person works, its patients, the medical sheets
// still to fill and the hoist cycles.

#include "ui/widgets/page_stack.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class Repo;
class QVBoxLayout;

namespace MedicalNeeds {
QString noPatientKey(const QString& scope);
// Medical sheets a mission owes.
int due(bool noPatientSaid, std::optional<int> announced, int recorded);
} // namespace MedicalNeeds

class MissionScreen : public PageScaffold {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    explicit MissionScreen(Repo& repo, Clock clock = {}, QWidget* parent = nullptr);

    std::optional<QString> dutyId() const;
    // The mission message id, or the duty id without a mission.
    QString scope() const;

private:
    void rebuild();
    QWidget* patientsCard(const QString& dutyId);
    QWidget* stillToFill(const QString& dutyId);
    QWidget* hoistCard(const QString& dutyId);
    void openSheet(const QString& scope, const QString& dutyId, int patientNo);
    QDateTime now() const;

    Repo& repo_;
    Clock clock_;
    QVBoxLayout* hostLayout_;
    bool queued_ = false;
};
