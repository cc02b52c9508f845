#pragma once

// The readiness card's view of an alarm device: the platform's own checks where it has any,
// and "sound" off while the device has no sound output that could ring an alarm.

#include "ui/today/alarm_readiness_source.h"

#include <memory>

class AlarmDevice;
class AppServices;

class AlarmDeviceReadiness final : public AlarmReadinessSource {
public:
    explicit AlarmDeviceReadiness(std::unique_ptr<AlarmDevice> device);
    ~AlarmDeviceReadiness() override;

    // A device of its own on the program's sound output and clock.
    static std::unique_ptr<AlarmDeviceReadiness> forApp(const AppServices& services);

    AlarmDevice& device() const { return *device_; }
    QCoro::Task<std::optional<Readiness>> readiness() override;
    void fix(const QString& check) override;

private:
    std::unique_ptr<AlarmDevice> device_;
};
