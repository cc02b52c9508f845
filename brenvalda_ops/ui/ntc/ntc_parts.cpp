/*
 * Makes the clock texts and the read tick; both times start from the store's wall clock as a UTC
 * date and time.
 */
#include "ui/ntc/ntc_parts.h"

#include "services/repo.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "util/dates.h"

#include <QDateTime>

QString NtcParts::today(const Repo& repo) { return todayIso(QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC)); }
// Gives text such as 2024-03-05T13:07:00.000Z, the format that NtcTexts::when() parses.
QString NtcParts::nowIso(const Repo& repo) { return QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC).toString(Qt::ISODateWithMs); }

IconLabel* NtcParts::readTick(bool read)
{
    auto* tick = new IconLabel(read ? QStringLiteral("done_all") : QStringLiteral("done"), 18, read ? ScreenColours::now().cyan : ScreenColours::now().hint);
    tick->setObjectName(QStringLiteral("ntc-tick"));
    tick->setToolTip(read ? QStringLiteral("Read") : QStringLiteral("Not read yet"));
    return tick;
}
