/*
 * Draws the stages of an authority request as a row of columns that scrolls sideways, joined by
 * arrows and closed by a repeat sign. The constructor finds the current status in a fixed table,
 * then has stepColumn() build each column in turn. With a current status the badges show what is
 * done and what is to come; without one they stay plain. Along the way it records which steps are
 * reached and which counts are shown, so both can be read back in step order.
 */
#include "ui/authority/authority_loop.h"

#include "ui/theme/hud.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

// A step without a status stands for work done before a request has one; it never shows a count.
struct AuthorityLoop::Step {
    std::optional<AuthorityStatus> status;
    const char* icon;
    const char* title;
    const char* subtitle;
};

AuthorityLoop::AuthorityLoop(std::optional<AuthorityStatus> current, std::optional<QMap<AuthorityStatus, int>> counts,
                             bool compact, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("authority-loop"));
    // The loops below run to 5, so a step added or removed here must change them too. The texts
    // are read with fromLatin1, so other characters would come out garbled.
    static const Step steps[] = {
        {std::nullopt, "rule", "Requirements", "Logbook, courses and licences in Skills"},
        {AuthorityStatus::draft, "edit_note", "Filled by the app", "Profile, logbook, Skills, check flight; what is missing is typed"},
        {AuthorityStatus::ready, "draw", "Confirmed and checked", "The pilot signs, the office marks it ready"},
        {AuthorityStatus::sent, "send", "Sent by PEC", "One PDF with every form and attachment"},
        {AuthorityStatus::received, "card_membership", "Licence back in Skills",
         "New dates and scan; renewal starts again before expiry"},
    };
    // Stays at -1 when there is no current status or the table doesn't hold it, and then no step
    // is done. With the status ready it becomes 2, so steps 0 to 2 are done and 3 and 4 are not.
    int currentIndex = -1;
    for (int i = 0; i < 5; ++i)
        if (current && steps[i].status == current) currentIndex = i;
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* rowWidget = new QWidget;
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(8, 8, 8, 8);
    const ColorScheme& s = Hud::s();
    for (int i = 0; i < 5; ++i) {
        if (i > 0) row->addWidget(new IconLabel(QStringLiteral("arrow_forward"), 14, s.outline), 0, Qt::AlignTop);
        const bool done = current && i <= currentIndex;
        reached_.append(done);
        row->addWidget(stepColumn(steps[i], done, current.has_value(), counts, compact), 0, Qt::AlignTop);
    }
    row->addWidget(new IconLabel(QStringLiteral("replay"), 14, s.outline), 0, Qt::AlignTop);
    row->addStretch();
    scroll->setWidget(rowWidget);
    // The vertical scroll bar is switched off, so the strip must be at least as high as its row,
    // or the columns would be cut with no way to reach the rest.
    scroll->setMinimumHeight(rowWidget->sizeHint().height() + 4);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(scroll);
    setFrameShape(QFrame::StyledPanel);
}

// One step: its badge (done, still to come, or plain on the list), title, count and line.
QWidget* AuthorityLoop::stepColumn(const Step& step, bool done, bool marked, const std::optional<QMap<AuthorityStatus, int>>& counts,
                                   bool compact)
{
    const ColorScheme& s = Hud::s();
    QColor badge = s.primaryContainer, iconColour = s.onPrimaryContainer;
    // Only a strip with a current status colours its badges by progress; otherwise the container
    // colours set above remain.
    if (marked) {
        badge = done ? Hud::green() : s.surfaceContainerHighest;
        if (done) {
            badge.setAlphaF(0.85);
            // Picked from the badge's colour, so that the icon stands out on the green.
            iconColour = readableOn(badge);
        }
    }
    auto* column = new QWidget;
    column->setFixedWidth(compact ? 118 : 132);
    auto* cl = new QVBoxLayout(column);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(3);
    auto* circle = new QLabel;
    circle->setFixedSize(36, 36);
    circle->setStyleSheet(QStringLiteral("background:%1; border-radius:18px;").arg(badge.name(QColor::HexArgb)));
    auto* il = new QHBoxLayout(circle);
    il->setContentsMargins(0, 0, 0, 0);
    il->addWidget(new IconLabel(QString::fromLatin1(step.icon), 20, iconColour), 0, Qt::AlignCenter);
    cl->addWidget(circle, 0, Qt::AlignHCenter);
    auto* title = new QLabel(QString::fromLatin1(step.title));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-size:12px; font-weight:600;"));
    cl->addWidget(title);
    QString countText;
    // A status missing from the map is shown as 0; without a map no label is made at all.
    if (step.status && counts) {
        countText = QString::number(counts->value(*step.status, 0));
        auto* count = new QLabel(countText);
        count->setAlignment(Qt::AlignCenter);
        count->setStyleSheet(QStringLiteral("color:%1; font-weight:bold;").arg(s.primary.name()));
        cl->addWidget(count);
    }
    // Appended even when empty, which keeps the list at one entry per step and in line with
    // reached_.
    countTexts_.append(countText);
    if (!compact) {
        auto* sub = new QLabel(QString::fromLatin1(step.subtitle));
        sub->setAlignment(Qt::AlignCenter);
        sub->setWordWrap(true);
        sub->setStyleSheet(QStringLiteral("font-size:11px;"));
        cl->addWidget(sub);
    }
    cl->addStretch();
    return column;
}
