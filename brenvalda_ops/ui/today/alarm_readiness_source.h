#pragma once

// What the alarm readiness card needs of the device's alarm service: which of its settings let
// an alarm ring outside the application, and a way to open one of them. The alarm device
// implements it; tests give a fake.

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class AlarmReadinessSource {
public:
    // Check name ("notifications", "fullScreen", "battery") and whether the setting is right,
    // in the device's order.
    using Readiness = QList<std::pair<QString, bool>>;

    virtual ~AlarmReadinessSource() = default;
    // nullopt where the platform reports no checks (Windows).
    virtual QCoro::Task<std::optional<Readiness>> readiness() = 0;
    // Opens the setting of the check; failures are the device's to swallow.
    virtual void fix(const QString& check) = 0;
};
