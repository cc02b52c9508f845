/*
 * Builds the alarm overlay with the program's clock and a factory for its sound device.
 */
#include "ui/alarm/alarm_setup.h"

#include "services/app_services.h"
#include "ui/alarm/alarm_overlay.h"

#include <QApplication>

AlarmOverlay* makeAlarmOverlay(AppServices& services, QWidget* page, std::function<void()> raiseWindow)
{
    AlarmServiceOptions options;
    options.clock = &services.clock();
    // raiseWindow is copied because the factory can run after this function has returned. services
    // is held by reference, so it must outlive the overlay.
    options.makeDevice = [&services, raiseWindow] {
        return std::make_unique<AlarmDevice>(AlarmDeviceOptions{.sink = makeQtAlarmSink(),
                                                                .raiseWindow = raiseWindow,
                                                                .alertSound = [] { QApplication::beep(); },
                                                                .clock = &services.clock()});
    };
    return new AlarmOverlay(services.session(), services.repo(), page, std::move(options));
}
