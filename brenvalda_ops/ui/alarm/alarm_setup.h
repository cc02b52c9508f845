#pragma once

// The alarm overlay of the running program: its service rings through Qt Multimedia and
// raises the main window through the host's window plug-in.

#include <functional>

class AlarmOverlay;
class AppServices;
class QWidget;

AlarmOverlay* makeAlarmOverlay(AppServices& services, QWidget* page, std::function<void()> raiseWindow);
