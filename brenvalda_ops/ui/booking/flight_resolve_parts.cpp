/*
 * Gives the flight dialogs their styled labels, a visibility test, the current UTC time by the
 * repo's clock and one way to run a modal.
 */
#include "ui/booking/flight_resolve_parts.h"

#include "services/repo.h"
#include "ui/widgets/desk_parts.h"

#include <QDialog>
#include <QLabel>
#include <QTimeZone>

QLabel* FlightResolveParts::text(const QString& text, const QColor& colour, const QString& name, bool bold)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    if (!name.isEmpty()) label->setObjectName(name);
    QString style;
    if (colour.isValid()) style += QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb));
    if (bold) style += QStringLiteral("font-weight: 700;");
    if (!style.isEmpty()) label->setStyleSheet(style);
    return label;
}

// The pointer is null once the widget is destroyed; isVisible() is also false while a parent is
// hidden.
bool FlightResolveParts::shown(const QPointer<QWidget>& w) { return w && w->isVisible(); }

QDateTime FlightResolveParts::now(const Repo& repo) { return QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), QTimeZone::utc()); }

ModalResult<bool> FlightResolveParts::run(QDialog* dialog) { return TerminalUi::run(dialog); }
