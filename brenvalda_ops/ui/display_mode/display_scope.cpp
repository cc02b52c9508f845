/*
 * Resolves the display mode from replaceable sources and signals when the result changes. A timer
 * and outside callers drive refresh(), while install() and of() let a widget find its scope
 * through a property on itself or an ancestor.
 */
#include "ui/display_mode/display_scope.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* displayScopeKScopeProperty = "brenvaldaDisplayScope";
} // namespace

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
    // The new value is stored before the signal goes out, so a slot that calls resolved() already
    // gets it.
    resolved_ = next;
    Q_EMIT resolvedChanged(next);
}

ResolvedDisplay DisplayScope::automaticNow() const
{
    const GeoPoint place = sources_.place ? sources_.place() : kDefaultDisplayPlace;
    const QDateTime now = sources_.now ? sources_.now() : QDateTime::currentDateTimeUtc();
    return DisplayModes::resolve(DisplayMode::automatic, place, now);
}

void DisplayScope::install(QWidget* root, DisplayScope* scope)
{
    // The QPointer turns null when the scope is deleted, so the property cannot lead to a dead
    // object.
    root->setProperty(displayScopeKScopeProperty, QVariant::fromValue(QPointer<QObject>(scope)));
}

DisplayScope* DisplayScope::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant mark = w->property(displayScopeKScopeProperty);
        // A mark ends the search even when its scope is gone: the result is then nullptr, and
        // widgets further up are not asked.
        if (mark.isValid()) return qobject_cast<DisplayScope*>(mark.value<QPointer<QObject>>().data());
    }
    return nullptr;
}
