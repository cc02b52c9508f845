#include "ui/voting/poll_result_chart.h"

#include "ui/theme/hud.h"
#include "util/counted.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

QColor pollAnswerColour(int index)
{
    static const QList<QRgb> colours{0xFF3B82F6, 0xFFF59E0B, 0xFF10B981, 0xFFEF4444, 0xFF8B5CF6, 0xFF06B6D4, 0xFFEC4899, 0xFF84CC16};
    return QColor::fromRgba(colours[index % colours.size()]);
}

PollPie::PollPie(QList<qint64> counts, QWidget* parent) : QWidget(parent), counts_(std::move(counts))
{
    setObjectName(QStringLiteral("poll-pie"));
    setFixedSize(200, 200);
}

void PollPie::paintEvent(QPaintEvent*)
{
    qint64 total = 0;
    for (qint64 c : counts_) total += c;
    if (total == 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = std::min(width(), height());
    const QRectF square((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    // Qt's angles run counter-clockwise from three o'clock in sixteenths of a degree.
    double start = 90.0;
    for (int i = 0; i < counts_.size(); ++i) {
        if (counts_[i] <= 0) continue;
        const double sweep = 360.0 * static_cast<double>(counts_[i]) / static_cast<double>(total);
        p.setPen(QPen(Hud::s().surfaceContainerLow, 2));
        p.setBrush(pollAnswerColour(i));
        p.drawPie(square, static_cast<int>(std::lround(start * 16)), static_cast<int>(std::lround(-sweep * 16)));
        start -= sweep;
    }
}

PollResultChart::PollResultChart(const Poll& poll, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("poll-result"));
    const QList<PollOption> options = poll.options();
    const QList<std::pair<QString, qint64>> tally = poll.tally();
    QList<qint64> counts;
    qint64 total = 0;
    for (const PollOption& o : options) {
        qint64 n = 0;
        for (const auto& [id, c] : tally)
            if (id == o.id) n = c;
        counts << n;
        total += n;
    }
    auto* l = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Final result"));
    heading->setStyleSheet(QStringLiteral("font-weight: 700;"));
    l->addWidget(heading);
    const qint64 voters = poll.voterCount();
    QString line = counted(voters, QStringLiteral("person"), QStringLiteral("people")) + QStringLiteral(" voted");
    if (poll.multiple()) line += QStringLiteral(" · shares of all ") + QString::number(total) + QStringLiteral(" answers picked");
    auto* summary = new QLabel(line);
    summary->setObjectName(QStringLiteral("poll-result-summary"));
    l->addWidget(summary);
    if (total == 0) {
        auto* none = new QLabel(QStringLiteral("Nobody voted."));
        none->setObjectName(QStringLiteral("poll-result-none"));
        none->setAlignment(Qt::AlignCenter);
        l->addWidget(none);
        return;
    }
    l->addWidget(new PollPie(counts), 0, Qt::AlignHCenter);
    auto* legend = new QGridLayout;
    for (int i = 0; i < options.size(); ++i) {
        auto* dot = new QLabel;
        dot->setFixedSize(14, 14);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 7px;").arg(pollAnswerColour(i).name()));
        legend->addWidget(dot, i, 0);
        legend->addWidget(new QLabel(options[i].text.isEmpty() ? QStringLiteral("Answer ") + QString::number(i + 1) : options[i].text), i, 1);
        // Halves up: shares of all answers picked.
        const qint64 pct = static_cast<qint64>(std::floor(static_cast<double>(counts[i]) * 100.0 / static_cast<double>(total) + 0.5));
        auto* figure = new QLabel(QString::number(counts[i]) + QStringLiteral(" · ") + QString::number(pct) + u'%');
        figure->setObjectName(QStringLiteral("poll-legend-") + options[i].id);
        figure->setStyleSheet(QStringLiteral("font-weight: 700;"));
        legend->addWidget(figure, i, 2);
    }
    legend->setColumnStretch(1, 1);
    l->addLayout(legend);
}
