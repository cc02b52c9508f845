/*
 * Helpers that round a weight for display, look up a duty and remove a piece from it.
 */
#include "ui/mission/cargo_parts.h"

#include "model/lookups.h"

#include <cmath>

// Halves round away from zero: 12.5 gives "13", 12.4 gives "12".
QString CargoParts::kgText(double kg) { return QString::number(static_cast<qint64>(std::round(kg))); }

std::optional<Duty> CargoParts::duty(const Repo& repo, const QString& id) { return Lookups::duty(repo, id); }

void CargoParts::remove(Repo& repo, const QString& dutyId, const QString& key)
{
    // A piece is removed by patching its key on the duty with an empty Json value.
    repo.patch(QStringLiteral("duty"), dutyId, {{key, Json()}});
}
