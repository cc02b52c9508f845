#pragma once

// A training flight: a duty of the generic training mission, with the crew's training roles
// and the kind of training or check.

#include "model/duty.h"

#include <QString>
#include <QStringList>

#include <optional>

class TrainingFlight
{
public:
    explicit TrainingFlight(const Duty& duty) : duty_(duty) {}

    // The duty's generic mission is the training mission.
    static bool isTraining(const Duty& duty);

    const Duty& duty() const { return duty_; }
    // "training.kind"; "" when absent.
    QString kind() const;
    // "instructor", "examiner" or "trainee"; nullopt for anything else.
    std::optional<QString> roleOf(const QString& personId) const;
    // The people whose role field holds the role, in field order.
    QStringList withRole(const QString& role) const;
    bool hasInstructor() const { return !withRole(QStringLiteral("instructor")).isEmpty(); }

    // "training.role." + person id.
    static QString roleKey(const QString& personId) { return QStringLiteral("training.role.") + personId; }
    // "Instructor", "Examiner"; "Trainee" for anything else.
    static QString roleLabel(const QString& role);

private:
    Duty duty_;
};
