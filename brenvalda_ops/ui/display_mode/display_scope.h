#pragma once

// Keeps the look in force current: resolves the chosen display mode again every 60 seconds
// (automatic mode follows the sun) and whenever the preferences say so.

#include "services/display_mode.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class QWidget;

class DisplayScope : public QObject {
    Q_OBJECT
public:
    struct Sources {
        std::function<DisplayMode()> mode;     // the chosen mode (preferences)
        std::function<GeoPoint()> place;    // where automatic mode is resolved
        std::function<QDateTime()> now;        // the clock; the system clock when empty
        std::chrono::milliseconds interval{60000};
    };

    explicit DisplayScope(Sources sources, QObject* parent = nullptr);

    ResolvedDisplay resolved() const { return resolved_; }
    // What automatic mode gives now, whatever mode is chosen.
    ResolvedDisplay automaticNow() const;
    const QTimer& timer() const { return timer_; }

    // Makes the scope reachable from the widget and everything inside it.
    static void install(QWidget* root, DisplayScope* scope);
    // The scope of the nearest widget up the parent chain that has one; nullptr when none.
    static DisplayScope* of(const QWidget* widget);

public Q_SLOTS:
    // Resolves again now (the timer and preference changes call it).
    void refresh();

Q_SIGNALS:
    void resolvedChanged(ResolvedDisplay resolved);

private:
    ResolvedDisplay compute() const;

    Sources sources_;
    QTimer timer_;
    ResolvedDisplay resolved_ = ResolvedDisplay::day;
};
