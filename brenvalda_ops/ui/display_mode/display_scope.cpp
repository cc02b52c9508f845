#include "ui/display_mode/display_scope.h"

DisplayScope::DisplayScope(Sources sources, QObject* parent)
    : QObject(parent), sources_(std::move(sources))
{
    timer_.setInterval(sources_.interval);
    connect(&timer_, &QTimer::timeout, this, &DisplayScope::refresh);
    timer_.start();
    resolved_ = compute();
}

ResolvedDisplay DisplayScope::compute() const
{
    const DisplayMode mode = sources_.mode ? sources_.mode() : DisplayMode::automatic;
    const GeoPoint place = sources_.place ? sources_.place() : kDefaultDisplayPlace;
    const QDateTime now = sources_.now ? sources_.now() : QDateTime::currentDateTimeUtc();
    return DisplayModes::resolve(mode, place, now);
}

void DisplayScope::refresh()
{
    const ResolvedDisplay next = compute();
    if (next == resolved_) return;
    resolved_ = next;
    Q_EMIT resolvedChanged(next);
}
