/*
 * Collects screenshots and lays them out as one captioned picture. Shots are scaled when added,
 * and composing places them row by row in that order, in cells as large as the widest and the
 * tallest shot. Saving composes anew each time and returns an empty path if there is nothing to
 * save or writing fails.
 */
#include "screen_walk/contact_sheet.h"

#include <QPainter>

namespace ScreenWalkSheet {

namespace {
constexpr int kGap = 12;
constexpr int kCaption = 22;
} // namespace

void ContactSheet::add(const QString& name, const QImage& shot)
{
    if (shot.isNull()) return;
    shots_.append({name, shot.scaled(shot.size() * scale_, Qt::KeepAspectRatio, Qt::SmoothTransformation)});
}

QImage ContactSheet::compose() const
{
    if (shots_.isEmpty()) return {};
    int cellWidth = 0, cellHeight = 0;
    for (const Shot& s : shots_) {
        cellWidth = std::max(cellWidth, s.image.width());
        cellHeight = std::max(cellHeight, s.image.height());
    }
    // With fewer shots than columns the sheet gets narrower instead of leaving empty cells.
    const int columns = std::min(columns_, static_cast<int>(shots_.size()));
    // Rounds up: 7 shots in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = (static_cast<int>(shots_.size()) + columns - 1) / columns;
    QImage sheet(columns * (cellWidth + kGap) + kGap, rows * (cellHeight + kCaption + kGap) + kGap, QImage::Format_RGB32);
    sheet.fill(QColor(0x80, 0x80, 0x80));
    QPainter p(&sheet);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(14);
    p.setFont(font);
    for (int i = 0; i < shots_.size(); ++i) {
        const int x = kGap + (i % columns) * (cellWidth + kGap);
        const int y = kGap + (i / columns) * (cellHeight + kCaption + kGap);
        p.drawImage(x, y, shots_[i].image);
        p.setPen(Qt::white);
        p.drawText(QRect(x, y + cellHeight + 2, cellWidth, kCaption - 2), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(font).elidedText(shots_[i].name, Qt::ElideRight, cellWidth));
    }
    return sheet;
}

QString ContactSheet::save(const QString& path) const
{
    const QImage sheet = compose();
    return !sheet.isNull() && sheet.save(path) ? path : QString();
}

} // namespace ScreenWalkSheet
