/*
 * Draws vote counts as a pie, wedge after wedge clockwise from the top. One pass fills the wedges
 * and writes their percentages while noting where they start; a second pass rules the dividing
 * lines from those angles, on top of the fills. Colours come from pollAnswerColour() by answer
 * index, so a wedge matches its dot in the result legend.
 */
#include "ui/voting/poll_pie.h"

#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/voting/poll_result_chart.h"
#include "ui/widgets/paint_kit.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

PollPie::PollPie(QList<qint64> counts, QWidget* parent) : QWidget(parent), counts_(std::move(counts))
{
    setObjectName(QStringLiteral("poll-pie"));
    setFixedSize(200, 200);
}

void PollPie::paintEvent(QPaintEvent*)
{
    qint64 total = 0;
    for (qint64 c : counts_) total += c;
    // Without votes the shares below would divide by zero, so the widget stays blank.
    if (total == 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double radius = side / 2;
    const QRectF square(centre.x() - radius, centre.y() - radius, side, side);
    // Angles in degrees, clockwise from the top; Qt's run counter-clockwise from three o'clock.
    const auto at = [&](double degrees, double distance) {
        const double rad = qDegreesToRadians(degrees - 90);
        return centre + QPointF(std::cos(rad), std::sin(rad)) * distance;
    };
    QList<double> starts;
    double start = 0;
    QFont font = sizedFont(this->font(), 13, 800);
    for (int i = 0; i < counts_.size(); ++i) {
        // An answer without votes is skipped but keeps its index, so later answers do not shift
        // colour.
        if (counts_[i] <= 0) continue;
        const double share = static_cast<double>(counts_[i]) / static_cast<double>(total);
        // Counts 1 and 3 sweep 90 and 270 degrees. The second wedge starts at 90, Qt's angle 0;
        // drawPie takes sixteenths of a degree, negative for clockwise.
        const double sweep = 360.0 * share;
        p.setPen(Qt::NoPen);
        p.setBrush(pollAnswerColour(i));
        if (sweep >= 360.0 - 1e-9) p.drawEllipse(square);
        else p.drawPie(square, static_cast<int>(std::lround((90.0 - start) * 16)), static_cast<int>(std::lround(-sweep * 16)));
        starts << start;
        // Wedges under 21.6 degrees are left without a figure.
        if (share >= 0.06) {
            const QPointF middle = share > 0.99 ? centre : at(start + sweep / 2, radius * 0.62);
            const QString text = QString::number(std::lround(share * 100)) + u'%';
            p.setFont(font);
            p.setPen(ScreenColours::now().onFill);
            const QRectF box(middle - QPointF(40, 12), QSizeF(80, 24));
            paintHaloLabel(p, box, Qt::AlignCenter, text, withOpacity(ScreenColours::now().ink, 0.54));
        }
        start += sweep;
    }
    // Lines in the card's colour keep the wedges apart; one wedge is a whole disc.
    if (starts.size() >= 2) {
        p.setPen(QPen(displayThemeOf(this).scheme.surfaceContainerLow, 2));
        for (double a : starts) p.drawLine(centre, at(a, radius));
    }
}
