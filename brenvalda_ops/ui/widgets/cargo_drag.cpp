/*
 * Carries a cargo key through a drag as UTF-8 under its own format; null data or a drag without
 * that format gives none.
 */
#include "ui/widgets/cargo_drag.h"

#include <QMimeData>

QString CargoDrag::mimeType() { return QStringLiteral("application/x-brenvalda-cargo"); }

QMimeData* CargoDrag::toMimeData() const
{
    auto* data = new QMimeData;
    data->setData(mimeType(), cargoKey.toUtf8());
    return data;
}

std::optional<CargoDrag> CargoDrag::from(const QMimeData* data)
{
    if (!data || !data->hasFormat(mimeType())) return std::nullopt;
    return CargoDrag{QString::fromUtf8(data->data(mimeType()))};
}
