/*
 * Adapts an AlarmDevice to the source interface the readiness card asks: checks are copied out of
 * the device's map, a failed sound check is put in front, and fixes are passed straight on.
 */
#include "ui/today/alarm_device_readiness.h"

#include "services/alarm_device.h"
#include "services/app_services.h"

#include <QApplication>

AlarmDeviceReadiness::AlarmDeviceReadiness(std::unique_ptr<AlarmDevice> device) : device_(std::move(device)) {}

// Defined here because the header only forward-declares AlarmDevice, and unique_ptr needs the
// complete type to delete it.
AlarmDeviceReadiness::~AlarmDeviceReadiness() = default;

std::unique_ptr<AlarmDeviceReadiness> AlarmDeviceReadiness::forApp(const AppServices& services)
{
    return std::make_unique<AlarmDeviceReadiness>(std::make_unique<AlarmDevice>(
        AlarmDeviceOptions{.sink = makeQtAlarmSink(), .raiseWindow = {}, .alertSound = [] { QApplication::beep(); },
                           .clock = &services.clock()}));
}

QCoro::Task<std::optional<AlarmReadinessSource::Readiness>> AlarmDeviceReadiness::readiness()
{
    Readiness answer;
    const QMap<QString, bool> platform = device_->readiness();
    // QMap iterates by key, so the checks arrive sorted by name.
    for (auto it = platform.begin(); it != platform.end(); ++it) answer.append({it.key(), it.value()});
    // Without a sound output an alarm cannot ring here: the card says so, by its own name.
    if (!device_->readinessInfo().canPlay) answer.prepend({QStringLiteral("sound"), false});
    co_return answer;
}

void AlarmDeviceReadiness::fix(const QString& check) { device_->fix(check); }
