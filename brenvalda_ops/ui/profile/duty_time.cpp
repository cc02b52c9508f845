/*
 * Shows one person's duty and flight figures for one calendar year, with controls to move between
 * years. year_ is the state that changes: the arrows and the year menu go through setYear(), which
 * has the RepoBuilder call build() again. build() computes a fresh PersonalYear and creates the
 * page's widgets from it, so nothing on the page is updated in place. The helpers above the class
 * lay out the large figures and the small chips that the cards share.
 */
#include "ui/profile/duty_time.h"

#include "roster/personal_hours.h"
#include "services/repo.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Each pair is the value first and its caption second; swapped, the caption would be printed large
// and the value would become the object name.
QWidget* dutyFigures(std::initializer_list<std::pair<QString, QString>> figures, const QString& key)
{
    auto* row = new QWidget;
    row->setObjectName(key);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    for (const auto& [value, caption] : figures) {
        auto* box = new QWidget;
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(0, 0, 0, 0);
        auto* v = new QLabel(value);
        v->setObjectName(caption);
        v->setProperty("textStyle", QStringLiteral("headline"));
        v->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 22px;"));
        v->setAlignment(Qt::AlignHCenter);
        auto* c = new QLabel(caption);
        c->setAlignment(Qt::AlignHCenter);
        col->addWidget(v);
        col->addWidget(c);
        // Equal stretch gives the boxes equal shares of the width, so the figures line up however
        // long their values are.
        h->addWidget(box, 1);
    }
    return row;
}

QWidget* dutyChips(const QStringList& texts, const QString& key)
{
    auto* w = new QWidget;
    w->setObjectName(key);
    auto* flow = new FlowLayout(w, 6, 6);
    for (const QString& t : texts) {
        auto* l = new QLabel(t);
        // The name is taken from the text before the first space: "Night 3" gives chip-Night and
        // "Extra duties 2" gives chip-Extra. Rewording the start of a chip therefore changes the
        // name it is found by.
        l->setObjectName(QStringLiteral("chip-") + t.section(u' ', 0, 0));
        l->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 8px; padding: 2px 8px;").arg(cssColour(withOpacity(ScreenColours::now().neutral, 0.5))));
        flow->addWidget(l);
    }
    return w;
}

// The key names the card and, with an ending, its parts: duty-heli gives duty-heli-figures and
// duty-heli-chips.
SectionCard* flightCard(const QString& title, const QString& icon, const LogTotals& t, const QString& key)
{
    auto* card = new SectionCard(title, {.subtitle = QStringLiteral("From your logbook"), .icon = icon});
    card->setObjectName(key);
    card->addWidget(dutyFigures({{formatDuration(t[LogColumn::total]), QStringLiteral("Flight time")},
                                 {QString::number(t.flights), QStringLiteral("Flights")},
                                 {QString::number(t.landings()), QStringLiteral("Landings")}},
                                key + QStringLiteral("-figures")));
    QStringList chips;
    // Chips follow the order of this list, and a column with no time gets none. With 90 minutes of
    // night and nothing else, a single chip appears.
    for (LogColumn c : {LogColumn::pic, LogColumn::copilot, LogColumn::dual, LogColumn::instructor, LogColumn::night, LogColumn::ifr})
        if (t[c] > 0) chips << label(c) + u' ' + formatDuration(t[c]);
    card->addWidget(dutyChips(chips, key + QStringLiteral("-chips")));
    return card;
}

} // namespace

// An invalid date, which is the default, means the current local day. year_ is worked out from
// today_, so today_ must stay declared before it in the class.
DutyTimeScreen::DutyTimeScreen(Repo& repo, QString userId, QDate today, QWidget* parent)
    : QWidget(parent), repo_(repo), userId_(std::move(userId)), today_(today.isValid() ? today : localNow().date()),
      year_(today_.year())
{
    setObjectName(QStringLiteral("duty-time"));
    builder_ = new RepoBuilder(repo_, [this] { return build(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(QStringLiteral("Duty and flight time"), builder_));
}

// Takes the year as given; the upper limit is kept by the state of the next button, not here.
void DutyTimeScreen::setYear(int year)
{
    year_ = year;
    builder_->rebuild();
}

QWidget* DutyTimeScreen::build()
{
    QList<int> years = PersonalYear::years(repo_, userId_, today_.year());
    // The arrow can lead to a year that is not in the list. With 2024 and 2023 listed and 2021
    // chosen, the menu reads 2024, 2023, 2021 once sorted, so the year on show can be picked
    // again.
    if (!years.contains(year_)) years << year_;
    std::sort(years.begin(), years.end(), std::greater<>());
    const PersonalYear figures(repo_, userId_, year_);
    auto* body = new PageBody(720);

    auto* chooser = new QWidget;
    auto* row = new QHBoxLayout(chooser);
    row->setContentsMargins(0, 0, 0, 0);
    auto* prev = new QToolButton;
    prev->setObjectName(QStringLiteral("duty-year-previous"));
    prev->setToolTip(QStringLiteral("Previous year"));
    prev->setIcon(materialIcon(QStringLiteral("chevron_left")));
    connect(prev, &QToolButton::clicked, this, [this] { setYear(year_ - 1); });
    auto* chip = new QPushButton(materialIcon(QStringLiteral("calendar_today")), QString::number(year_));
    chip->setObjectName(QStringLiteral("duty-year"));
    auto* menu = new QMenu(chip);
    // The year is captured by value, since each menu entry must keep its own after the loop moves
    // on.
    for (int y : years) menu->addAction(QString::number(y), this, [this, y] { setYear(y); });
    chip->setMenu(menu);
    auto* next = new QToolButton;
    next->setObjectName(QStringLiteral("duty-year-next"));
    next->setToolTip(QStringLiteral("Next year"));
    next->setIcon(materialIcon(QStringLiteral("chevron_right")));
    // Stops at the year of today_: with today in 2025 the button works at 2024 and is disabled at
    // 2025. Going back has no such limit.
    next->setEnabled(year_ < today_.year());
    connect(next, &QToolButton::clicked, this, [this] { setYear(year_ + 1); });
    row->addStretch(1);
    row->addWidget(prev);
    row->addWidget(chip);
    row->addWidget(next);
    row->addStretch(1);
    body->addWidget(chooser);

    auto* duty = new SectionCard(QStringLiteral("Duty"),
                                 {.subtitle = QStringLiteral("The duties you were on in Duty; hours from the shift times of each activity."),
                                  .icon = QStringLiteral("badge")});
    duty->setObjectName(QStringLiteral("duty-card"));
    duty->addWidget(dutyFigures({{formatDuration(figures.dutyMinutes()), QStringLiteral("Duty time")},
                                 {QString::number(figures.dutyDays()), QStringLiteral("Duty days")},
                                 {QString::number(figures.duties().size()), QStringLiteral("Duties")}},
                                QStringLiteral("duty-figures")));
    // Counts of zero are left out: 4 day shifts, no night shifts and 1 extra duty give "Day 4" and
    // "Extra duties 1".
    QStringList chips;
    if (figures.dayShifts() > 0) chips << QStringLiteral("Day ") + QString::number(figures.dayShifts());
    if (figures.nightShifts() > 0) chips << QStringLiteral("Night ") + QString::number(figures.nightShifts());
    if (figures.extraDuties() > 0) chips << QStringLiteral("Extra duties ") + QString::number(figures.extraDuties());
    duty->addWidget(dutyChips(chips, QStringLiteral("duty-chips")));
    body->addWidget(duty);
    // The helicopter card is shown even when its totals are zero, whereas the aeroplane card below
    // needs a logbook entry to appear.
    body->addWidget(flightCard(QStringLiteral("Flight time · helicopters"), QStringLiteral("flight"),
                               figures.flight(LogCategory::helicopter), QStringLiteral("duty-heli")));
    if (const LogTotals aero = figures.flight(LogCategory::aeroplane); !aero.isEmpty())
        body->addWidget(flightCard(QStringLiteral("Flight time · aeroplanes"), QStringLiteral("airplanemode_active"), aero, QStringLiteral("duty-aero")));
    return body;
}
