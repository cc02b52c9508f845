#pragma once

// One PDF of page images: an A4 portrait page without margins per image, the image centred
// and scaled to fit with its proportions kept.

#include <QByteArray>
#include <QList>

namespace AtoPages {

// Throws std::runtime_error for bytes that are no image.
QByteArray merge(const QList<QByteArray>& images);

} // namespace AtoPages
