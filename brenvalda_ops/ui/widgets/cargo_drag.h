#pragma once

// The payload of a dragged piece of cargo: the key of the piece's record field.

#include <QString>

#include <optional>

class QMimeData;

struct CargoDrag {
    QString cargoKey;

    static QString mimeType();
    // Owned by the caller (a QDrag takes it).
    QMimeData* toMimeData() const;
    // The payload a drag carries, or none when it carries no cargo.
    static std::optional<CargoDrag> from(const QMimeData* data);
};
