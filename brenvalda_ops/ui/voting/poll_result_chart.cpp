/*
 * Builds the result of a poll once, from the Poll given to the constructor, and keeps no reference
 * to it. Counts are lined up with the poll's options by id, then the same list feeds the pie and
 * the legend, so index i means the same answer and colour in both. After that only the layout
 * changes: a resize passes the new width to arrange(), which sizes the pie and moves the legend
 * beside or under it.
 */
#include "ui/voting/poll_result_chart.h"

#include "ui/theme/screen_colours.h"
#include "ui/voting/poll_pie.h"
#include "util/counted.h"

#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// Wraps around after the eighth colour: index 8 gives series1 again. The colours are read from the
// current ScreenColours at each call.
QColor pollAnswerColour(int index)
{
    static constexpr QColor ScreenColours::* series[] = {&ScreenColours::series1, &ScreenColours::series2, &ScreenColours::series3,
                                                          &ScreenColours::series4, &ScreenColours::series5, &ScreenColours::series6,
                                                          &ScreenColours::series7, &ScreenColours::series8};
    return ScreenColours::now().*series[static_cast<std::size_t>(index) % std::size(series)];
}

PollResultChart::PollResultChart(const Poll& poll, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("poll-result"));
    const QList<PollOption> options = poll.options();
    const QList<std::pair<QString, qint64>> tally = poll.tally();
    QList<qint64> counts;
    qint64 total = 0;
    // The tally is searched by id for each option, so an option missing from it counts 0, and
    // votes for an id that is no longer an option stay out of the total.
    for (const PollOption& o : options) {
        qint64 n = 0;
        for (const auto& [id, c] : tally)
            if (id == o.id) n = c;
        counts << n;
        total += n;
    }
    auto* l = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Final result"));
    heading->setProperty("textStyle", QStringLiteral("titleMedium"));
    heading->setStyleSheet(QStringLiteral("font-weight: 700;"));
    l->addWidget(heading);
    const qint64 voters = poll.voterCount();
    QString line = counted(voters, QStringLiteral("person"), QStringLiteral("people")) + QStringLiteral(" voted");
    if (poll.multiple()) line += QStringLiteral(" · shares of all ") + QString::number(total) + QStringLiteral(" answers picked");
    auto* summary = new QLabel(line);
    summary->setObjectName(QStringLiteral("poll-result-summary"));
    summary->setProperty("muted", true);
    summary->setProperty("textStyle", QStringLiteral("bodySmall"));
    l->addWidget(summary);
    // Returning here leaves pie_, legend_ and body_ null, and spares the legend a division by
    // zero. arrange() relies on body_ being null to do nothing later.
    if (total == 0) {
        auto* none = new QLabel(QStringLiteral("Nobody voted."));
        none->setObjectName(QStringLiteral("poll-result-none"));
        none->setProperty("muted", true);
        none->setAlignment(Qt::AlignCenter);
        l->addWidget(none);
        return;
    }
    pie_ = new PollPie(counts);
    legend_ = new QWidget;
    legend_->setObjectName(QStringLiteral("poll-legend"));
    auto* grid = new QGridLayout(legend_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    for (int i = 0; i < options.size(); ++i) {
        auto* dot = new QLabel;
        dot->setFixedSize(14, 14);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 7px;").arg(pollAnswerColour(i).name()));
        grid->addWidget(dot, i, 0);
        grid->addWidget(new QLabel(options[i].text.isEmpty() ? QStringLiteral("Answer ") + QString::number(i + 1) : options[i].text), i, 1);
        // Halves up: shares of all answers picked.
        const qint64 pct = static_cast<qint64>(std::floor(static_cast<double>(counts[i]) * 100.0 / static_cast<double>(total) + 0.5));
        auto* figure = new QLabel(QString::number(counts[i]) + QStringLiteral(" · ") + QString::number(pct) + u'%');
        figure->setObjectName(QStringLiteral("poll-legend-") + options[i].id);
        figure->setStyleSheet(QStringLiteral("font-weight: 700;"));
        grid->addWidget(figure, i, 2);
    }
    grid->setColumnStretch(1, 1);
    body_ = new QBoxLayout(QBoxLayout::TopToBottom);
    l->addLayout(body_);
    // The pie and legend are not in any layout until this first call places them.
    arrange(width());
}

void PollResultChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

void PollResultChart::arrange(int width)
{
    // Resizes also arrive when nobody voted and there is no pie to arrange.
    if (!body_) return;
    const int content = std::max(0, width - layout()->contentsMargins().left() - layout()->contentsMargins().right());
    const bool side = content >= sideBySideFrom;
    // The pie shrinks with a narrow content width but never to zero, and stops growing at 200.
    const int pie = std::clamp(content, 1, 200);
    if (pie_->width() != pie) pie_->setFixedSize(pie, pie);
    // Rebuilding is needed only when the direction flips, at 479 against 480 for instance. The
    // count test lets the first call through, since sideBySide_ already starts as false.
    if (side == sideBySide_ && body_->count() > 0) return;
    // Deleting the layout items below frees the placements and the spacer, not the widgets, so
    // pie_ and legend_ can be added again.
    sideBySide_ = side;
    while (body_->count() > 0) delete body_->takeAt(0);
    body_->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    body_->setSpacing(0);
    body_->addWidget(pie_, 0, side ? Qt::AlignTop : Qt::AlignHCenter);
    body_->addSpacing(side ? 24 : 14);
    body_->addWidget(legend_, 1, side ? Qt::AlignVCenter : Qt::Alignment());
}
