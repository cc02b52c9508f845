/*
 * Builds the Paychecks tab, the month view it shares with PaycheckScreen, and the tile that leads
 * to a person's folder. paycheckMonthView reads the paycheck, the rights and the pay once and
 * hands them to the functions that build the header, grid, figures and buttons. Those widgets are
 * made new on each build: their buttons call PaycheckActions or open another page, and a change of
 * month or tab is stored in the screen before a rebuild is scheduled. Reviewers get a second tab
 * with everybody's sent and checked months.
 */
#include "ui/paychecks/paychecks_screen.h"

#include "model/ids.h"
#include "model/lookups.h"
#include "model/person.h"
#include "personnel/pay.h"
#include "services/repo.h"
#include "travel/travel.h"
#include "travel/travel_totals.h"
#include "ui/paychecks/personal_calendar.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/built_page.h"
#include "ui/paychecks/pay_rates_screen.h"
#include "ui/paychecks/paycheck_actions.h"
#include "ui/paychecks/paycheck_cost_row.h"
#include "ui/paychecks/paycheck_day_screen.h"
#include "ui/paychecks/paycheck_folder_screen.h"
#include "ui/paychecks/paycheck_screen.h"
#include "ui/paychecks/paycheck_status_chip.h"
#include "ui/paychecks/paychecks_parts.h"
#include "ui/paychecks/service_types_screen.h"
#include "ui/paychecks/statino_card.h"
#include "ui/travel/travel_paycheck_card.h"
#include "ui/widgets/narrow_sync_badge.h"
#include "ui/theme/hud.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/scope_banner.h"
#include "ui/widgets/scope_chip.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/repo_builder.h"
#include "util/counted.h"
#include "util/dates.h"
#include "util/weekdays.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An invalid colour, which is the default, adds no style sheet here. With a valid one, a filled
// button takes it as background and gets a text colour that reads on it, while a plain button uses
// it for the text, adjusted by legibleText.
QPushButton* paychecksScreenButton(const QString& key, const QString& icon, const QString& text, bool filled,
                                   const QColor& colour = {})
{
    auto* b = new QPushButton(materialIcon(icon, colour), text);
    b->setObjectName(key);
    b->setProperty("filled", filled);
    if (colour.isValid() && !filled) b->setStyleSheet(QStringLiteral("color: %1;").arg(legibleText(colour).name()));
    if (colour.isValid() && filled) b->setStyleSheet(QStringLiteral("background: %1; color: %2;").arg(colour.name(), readableOn(colour).name()));
    return b;
}

// One key names three widgets: "paycheck-figure-travel" is the whole figure, and the same key with
// "-value" and "-label" names the number and the words below it.
QWidget* paychecksScreenFigure(const QString& icon, const QColor& colour, const QString& value, const QString& label,
                               const QString& key)
{
    auto* w = new QWidget;
    w->setObjectName(key);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new IconLabel(icon, 28, colour), 0, Qt::AlignHCenter);
    auto* v = new QLabel(value);
    v->setObjectName(key + QStringLiteral("-value"));
    // The icon carries the figure's colour; the number stays in the text colour, which reads in
    // every look (the blue of travel does not on a dark card).
    v->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 20px;"));
    v->setAlignment(Qt::AlignCenter);
    l->addWidget(v);
    auto* t = new QLabel(label);
    t->setObjectName(key + QStringLiteral("-label"));
    t->setAlignment(Qt::AlignCenter);
    l->addWidget(t);
    return w;
}

// One day of the grid. The fill tells service and travel apart, the small icons at the bottom tell
// what else the day holds, and a tap hands the date to open.
QWidget* paychecksScreenCell(const QString& date, const QStringList& labels, bool travel, const PaycheckDay& day,
                             bool today, std::function<void(const QString&)> open)
{
    auto* cell = new TapArea;
    cell->setObjectName(QStringLiteral("paycheck-day-") + date);
    cell->setMinimumHeight(58);
    QColor fill = Hud::s().surfaceContainerLow;
    const bool services = !labels.isEmpty();
    // Mixes a colour into the fill channel by channel and leaves it opaque. A channel of 1.0 at
    // alpha 0.22 over 0.1 becomes 0.22 + 0.078 = 0.298.
    auto over = [&fill](QColor c, double alpha) {
        fill = QColor::fromRgbF(c.redF() * alpha + fill.redF() * (1 - alpha), c.greenF() * alpha + fill.greenF() * (1 - alpha),
                                c.blueF() * alpha + fill.blueF() * (1 - alpha));
    };
    // Both has to be asked first: a day with service and travel would otherwise match the services
    // branch and lose its own colour.
    if (services && travel) over(ScreenColours::now().payBoth, 0.25);
    else if (services) over(ScreenColours::now().payServices, 0.22);
    else if (travel) over(ScreenColours::now().payTravel, 0.22);
    // Keeps the mixed colour readable from outside the cell, as "marks" does further down for the
    // icons.
    cell->setProperty("fill", fill.name());
    cell->setAutoFillBackground(true);
    // Today is marked by the border alone, so its fill still shows service or travel.
    cell->setStyleSheet(QStringLiteral("border-radius: 8px; %1").arg(today ? QStringLiteral("border: 2px solid ") + Hud::s().primary.name() : QString()));
    QPalette pal = cell->palette();
    pal.setColor(QPalette::Window, fill);
    cell->setPalette(pal);
    auto* l = new QVBoxLayout(cell);
    l->setContentsMargins(4, 4, 4, 4);
    l->setSpacing(2);
    // The last two characters of the ISO date, through a number to drop the leading zero: "07"
    // shows as 7.
    auto* number = new QLabel(QString::number(date.right(2).toInt()));
    number->setStyleSheet(QStringLiteral("font-weight: 700;"));
    l->addWidget(number);
    if (services) {
        // Only the part of the first label before " · " fits the cell, and further labels are just
        // counted. Three labels that begin with "Gate · north" show as "Gate +2".
        QString first = labels.first().section(QStringLiteral(" · "), 0, 0);
        if (labels.size() > 1) first += QStringLiteral(" +") + QString::number(labels.size() - 1);
        auto* text = new QLabel(first);
        text->setObjectName(QStringLiteral("paycheck-day-label"));
        text->setStyleSheet(QStringLiteral("font-size: 10px;"));
        text->setWordWrap(true);
        l->addWidget(text, 1);
    } else {
        // Takes the room the label would fill, so that the marks stay at the bottom on days
        // without service too.
        l->addStretch(1);
    }
    QStringList marks;
    auto* markRow = new QHBoxLayout;
    markRow->setSpacing(1);
    // Adds the name to marks and the icon to the row together, so marks can tell below whether the
    // row holds an icon.
    const auto mark = [&](const QString& icon, const QColor& c) {
        marks << icon;
        markRow->addWidget(new IconLabel(icon, 16, c));
    };
    if (services) mark(QStringLiteral("badge"), ScreenColours::now().payServices);
    if (travel) mark(QStringLiteral("flight"), ScreenColours::now().payTravel);
    if (!day.trips.isEmpty()) mark(QStringLiteral("directions_car"), ScreenColours::now().payTrips);
    if (!day.costs.isEmpty()) mark(QStringLiteral("euro"), ScreenColours::now().payCosts);
    if (!day.notes.trimmed().isEmpty()) mark(QStringLiteral("notes"), Hud::s().onSurfaceVariant);
    markRow->addStretch();
    // Until it is added the row has no parent, so an unused one must be deleted here. The test is
    // on marks because the row already holds its stretch.
    if (!marks.isEmpty()) l->addLayout(markRow);
    else delete markRow;
    cell->setProperty("marks", marks);
    QObject::connect(cell, &TapArea::tapped, cell, [open, date] { open(date); });
    return cell;
}

// Row 0 holds the weekday names, Monday first, and the days start in row 1. A month without a
// paycheck still gets its service labels and travel days, since these do not come from the
// paycheck alone.
QWidget* paychecksScreenGrid(const Repo& repo, const QString& userId, const QString& month, const std::optional<Paycheck>& paycheck,
                             const QStringList& travelDates, std::function<void(const QString&)> open)
{
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("paycheck-grid"));
    auto* g = new QGridLayout(grid);
    g->setSpacing(4);
    for (int i = 0; i < 7; ++i) {
        auto* h = new QLabel(shortWeekdayName(i + 1));
        h->setAlignment(Qt::AlignCenter);
        h->setFixedHeight(22);
        g->addWidget(h, 0, i);
        g->setColumnStretch(i, 1);
    }
    const QStringList dates = Paycheck::datesOf(month);
    // The first date is needed below to find the starting column; without dates only the weekday
    // names are shown.
    if (dates.isEmpty()) return grid;
    // Today follows the repo's clock, not the system's directly, as the month the tab opens with
    // does.
    const QString today = todayIso(QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC));
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so place counts cells from the first
    // Monday column. A month that starts on a Thursday has place 3: the 1st goes to row 1, column
    // 3, and the 5th, at place 7, to row 2, column 0.
    int place = QDate::fromString(dates.first(), Qt::ISODate).dayOfWeek() - 1;
    for (const QString& date : dates) {
        const QStringList labels = PaycheckLookups::dayServiceLabels(repo, paycheck, userId, date);
        // Without a paycheck the day is blank but for its key, so the cell finds no trips, costs
        // or notes to mark.
        const PaycheckDay day = paycheck ? paycheck->day(date) : PaycheckDay{.key = date};
        g->addWidget(paychecksScreenCell(date, labels, travelDates.contains(date), day, date == today, open), 1 + place / 7, place % 7);
        ++place;
    }
    return grid;
}

// Tells where a denied, sent or accepted month stands, in words that differ for the owner and for
// others. For any other status, such as a draft, it returns nullptr, which the caller must test
// before adding it. The second reference to the repo is there because opening the PDF needs one
// that is not const.
QWidget* paychecksScreenStatusCard(const Repo& repo, const Paycheck& paycheck, bool owner, QWidget* page, Repo& writable)
{
    const PaycheckStatus status = paycheck.status();
    const QString reviewer = paychecksScreenName(repo, paycheck.record().str("reviewedBy"));
    // An unknown reviewer leaves the title at "Denied" or "Accepted", without a dangling "by".
    const QString by = reviewer.isEmpty() ? QString() : QStringLiteral(" by ") + reviewer;
    QString icon, title, subtitle;
    QColor colour;
    QWidget* trailing = nullptr;
    if (status == PaycheckStatus::denied) {
        icon = QStringLiteral("cancel");
        colour = Hud::s().error;
        title = QStringLiteral("Denied") + by;
        // The reviewer's note comes first for everybody; only without one does the text depend on
        // who is looking.
        subtitle = !paycheck.reviewNote().isEmpty() ? QStringLiteral("Reason: ") + paycheck.reviewNote()
                   : owner                          ? QStringLiteral("Correct the month and sign and send it again.")
                                                    : QStringLiteral("Waiting for the person to correct it.");
    } else if (status == PaycheckStatus::sent) {
        icon = QStringLiteral("hourglass_top");
        colour = ScreenColours::now().orange;
        title = owner ? QStringLiteral("Sent - waiting for the office, management or a creator")
                      : QStringLiteral("Signed and sent - please check it");
        if (const std::optional<QString> at = paycheck.record().str("sentAt")) subtitle = QStringLiteral("Sent ") + paychecksScreenTime(at);
    } else if (status == PaycheckStatus::accepted) {
        icon = QStringLiteral("check_circle");
        colour = ScreenColours::now().green;
        title = QStringLiteral("Accepted") + by;
        QStringList parts;
        // A missing or unreadable time gives an empty text, which is left out so that the joined
        // line does not begin with a separator.
        if (const QString at = paychecksScreenTime(paycheck.record().str("reviewedAt")); !at.isEmpty()) parts << at;
        if (!paycheck.reviewNote().isEmpty()) parts << paycheck.reviewNote();
        parts << (paycheck.hasPdf() ? QStringLiteral("PDF in the Paychecks folder") : QStringLiteral("The PDF is being made..."));
        subtitle = parts.join(QStringLiteral(" · "));
        auto* open = iconButton(QStringLiteral("paycheck-open-pdf"), QStringLiteral("picture_as_pdf"), QStringLiteral("Open PDF"));
        // The id is copied into the click handler, since the paycheck is a reference that may not
        // outlive this call.
        QObject::connect(open, &QToolButton::clicked, page, [page, &writable, id = paycheck.id()] { PaycheckActions::openPdf(page, writable, id); });
        trailing = open;
    } else {
        return nullptr;
    }
    auto* entry = new ListEntry(title, {.icon = icon, .subtitle = subtitle, .trailing = trailing, .tappable = false});
    entry->setObjectName(QStringLiteral("paycheck-status-card"));
    // An entry may come without a leading icon, so the colour is set only if there is one.
    if (IconLabel* lead = entry->leading()) lead->setColour(colour);
    entry->setFrame(Hud::s().outlineVariant, 1, status == PaycheckStatus::denied ? Hud::s().errorContainer : Hud::s().surfaceContainerLow, 12);
    return entry;
}

// The reviewers' list: months waiting, then the 60 checked most recently.
QWidget* paychecksScreenReviewList(Repo& repo)
{
    auto* body = new PageBody(820);
    body->setObjectName(QStringLiteral("paycheck-review-list"));
    const QList<Paycheck> all = PaycheckLookups::paychecks(repo);
    QList<Paycheck> waiting, checked;
    for (const Paycheck& p : all) {
        // Drafts go into neither list. The cap applies to the checked months alone, so each
        // waiting month is shown; which 60 remain depends on the order of the lookup.
        if (p.status() == PaycheckStatus::sent) waiting.append(p);
        else if (p.status() != PaycheckStatus::draft && checked.size() < 60) checked.append(p);
    }
    // Makes the row for both lists, and only a waiting month adds when it was sent. A person who
    // is not found does not hide the paycheck: the row then reads "Unknown" with a plain person
    // icon.
    const auto tile = [&repo, body](const Paycheck& p) -> QWidget* {
        const std::optional<Person> person = Lookups::person(repo, p.userId());
        QStringList sub{Paycheck::formatEuro(p.costTotal().toDouble()), p.km().toText() + QStringLiteral(" km")};
        if (p.status() == PaycheckStatus::sent)
            if (const std::optional<QString> at = p.record().str("sentAt")) sub << QStringLiteral("sent ") + paychecksScreenTime(at);
        auto* entry = new ListEntry((person ? person->fullName() : QStringLiteral("Unknown")) + QStringLiteral(" · ") + Paycheck::monthLabel(p.month()),
                                    {.icon = person ? QString() : QStringLiteral("person"),
                                     .subtitle = sub.join(QStringLiteral(" · ")),
                                     .trailing = new PaycheckStatusChip(p.status())});
        entry->setObjectName(QStringLiteral("paycheck-review-") + p.id());
        // The user id and the month are copied because the lists end with this function, while the
        // tap comes later.
        QObject::connect(entry, &TapArea::tapped, body, [&repo, body, userId = p.userId(), month = p.month()] {
            pushPage(body, new PaycheckScreen(repo, userId, month));
        });
        return entry;
    };
    auto* waitCard = new SectionCard(QStringLiteral("Waiting for review"), {.icon = QStringLiteral("hourglass_top")});
    waitCard->setObjectName(QStringLiteral("paycheck-waiting"));
    if (waiting.isEmpty()) waitCard->addWidget(new QLabel(QStringLiteral("Nothing to check right now.")));
    for (const Paycheck& p : waiting) waitCard->addWidget(tile(p));
    body->addWidget(waitCard);
    if (!checked.isEmpty()) {
        auto* checkedCard = new SectionCard(QStringLiteral("Checked"), {.icon = QStringLiteral("history")});
        checkedCard->setObjectName(QStringLiteral("paycheck-checked"));
        for (const Paycheck& p : checked) checkedCard->addWidget(tile(p));
        body->addWidget(checkedCard);
    }
    return body;
}

// The month's costs that belong to no day. Adding, changing and removing each save the whole list,
// not a single cost, and editable decides whether the add button exists and is passed on to each
// row.
QWidget* paychecksScreenExtraCosts(Repo& repo, QWidget* page, const QString& userId, const QString& month,
                                   const std::optional<Paycheck>& paycheck, bool editable)
{
    const QList<PaycheckCost> costs = paycheck ? paycheck->extraCosts() : QList<PaycheckCost>();
    double total = 0;
    // A cost whose amount is not filled in yet counts as zero, so 12.50 and an empty row total
    // 12.50.
    for (const PaycheckCost& c : costs) total += c.amount ? c.amount->toDouble() : 0;
    QWidget* add = nullptr;
    if (editable) {
        auto* b = iconButton(QStringLiteral("paycheck-extra-add"), QStringLiteral("add"), QStringLiteral("Add a cost without a date"));
        QObject::connect(b, &QToolButton::clicked, page, [&repo, userId, month, costs] {
            QList<PaycheckCost> next = costs;
            // A new cost starts with nothing but its id, which is what the change and remove
            // handlers below find it by.
            next.append(PaycheckCost{.id = newId()});
            PaycheckActions::saveExtraCosts(repo, userId, month, next);
        });
        add = b;
    }
    auto* card = new SectionCard(QStringLiteral("Costs without a date"),
                                 {.subtitle = costs.isEmpty() ? QStringLiteral("For the month as a whole, e.g. something you had to order")
                                                              : QStringLiteral("Total ") + Paycheck::formatEuro(total),
                                  .icon = QStringLiteral("receipt_long"),
                                  .trailing = add});
    card->setObjectName(QStringLiteral("paycheck-extra-costs"));
    if (costs.isEmpty()) card->addWidget(new QLabel(QStringLiteral("None.")));
    for (const PaycheckCost& cost : costs) {
        card->addWidget(new PaycheckCostRow(repo, cost, editable, page,
                                            [&repo, userId, month](const PaycheckCost& changed) {
                                                // Reads the list again when a row changes instead of
                                                // using the one from the build, so that changes to
                                                // other costs made since then are kept.
                                                const std::optional<Paycheck> now = PaycheckLookups::paycheck(repo, userId, month);
                                                QList<PaycheckCost> list = now ? now->extraCosts() : QList<PaycheckCost>();
                                                // The changed cost replaces the one with its id. If
                                                // that one has been removed meanwhile nothing
                                                // matches, and it is not brought back.
                                                for (PaycheckCost& c : list)
                                                    if (c.id == changed.id) c = changed;
                                                PaycheckActions::saveExtraCosts(repo, userId, month, list);
                                            },
                                            [&repo, userId, month, id = cost.id]() -> QCoro::Task<> {
                                                // Read after the question: the list may have changed meanwhile.
                                                const std::optional<Paycheck> now = PaycheckLookups::paycheck(repo, userId, month);
                                                QList<PaycheckCost> list = now ? now->extraCosts() : QList<PaycheckCost>();
                                                // Removes by id and not by position, as the
                                                // positions may have shifted since the row was
                                                // built.
                                                list.removeIf([&id](const PaycheckCost& c) { return c.id == id; });
                                                PaycheckActions::saveExtraCosts(repo, userId, month, list);
                                                // Nothing is awaited here; this is what makes the
                                                // lambda a coroutine, so that it can return a
                                                // QCoro::Task.
                                                co_return;
                                            }));
    }
    return card;
}

} // namespace

// Goes through the first of the month, a day that each month has, so adding months never has to
// shorten the date. "2024-01" with -1 passes 2023-12-01 and gives December 2023. A text that is no
// month comes back unchanged.
QString paycheckShiftMonth(const QString& month, int delta)
{
    const QDate first = QDate::fromString(month + QStringLiteral("-01"), Qt::ISODate);
    if (!first.isValid()) return month;
    return Paycheck::monthOf(isoDate(first.addMonths(delta)));
}

namespace paycheckMonthParts {

// What the signed-in person may do with the month, decided once.
struct Rights {
    // Owner and reviewer do not exclude each other: a reviewer who looks at their own month has
    // both.
    bool owner = false;
    bool reviewer = false;
    // Comes from PaycheckActions::canEdit, which also looks at the paycheck, so it does not follow
    // from the two above.
    bool editable = false;
};

// The month shift around the month's name and its status.
QWidget* header(QWidget* page, const QString& month, std::optional<PaycheckStatus> status, const std::function<void(const QString&)>& onMonth)
{
    auto* header = new QWidget;
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(0, 0, 0, 0);
    auto* prev = iconButton(QStringLiteral("paycheck-prev-month"), QStringLiteral("chevron_left"), QStringLiteral("Previous month"));
    auto* next = iconButton(QStringLiteral("paycheck-next-month"), QStringLiteral("chevron_right"), QStringLiteral("Next month"));
    // The handlers copy onMonth and month, because both are references that may be gone when the
    // click comes. The neighbouring month is worked out at the click, and the screen that passed
    // onMonth stores it.
    QObject::connect(prev, &QToolButton::clicked, page, [onMonth, month] { onMonth(paycheckShiftMonth(month, -1)); });
    QObject::connect(next, &QToolButton::clicked, page, [onMonth, month] { onMonth(paycheckShiftMonth(month, +1)); });
    auto* middle = new QVBoxLayout;
    auto* label = new QLabel(Paycheck::monthLabel(month));
    label->setObjectName(QStringLiteral("paycheck-month-label"));
    label->setProperty("textStyle", QStringLiteral("titleLarge"));
    label->setAlignment(Qt::AlignCenter);
    middle->addWidget(label);
    // A month without a paycheck has no status, and the chip takes that too.
    middle->addWidget(new PaycheckStatusChip(status), 0, Qt::AlignHCenter);
    hl->addWidget(prev);
    hl->addLayout(middle, 1);
    hl->addWidget(next);
    return header;
}

// The days of service and travel, the expected amount, and how it adds up.
QWidget* figures(Repo& repo, const QString& userId, const QString& month, const std::optional<Paycheck>& paycheck, const PayMonth& pay,
                 const QStringList& travelDates)
{
    // Summed only to be named in the explanation; a trip without an allowance adds nothing.
    double allowances = 0;
    for (const Trip& t : TravelLookups::tripsForPaycheck(repo, userId, month)) allowances += t.record().real("allowance").value_or(0);
    const double costTotal = paycheck ? paycheck->costTotal().toDouble() : 0;
    // With pay of 1200 and costs of 80 the figure is 1280. Travel allowances of 150 would leave it
    // there and only add the closing sentence.
    const double expected = pay.total() + costTotal;
    const int serviceDays = pay.count(PayItem::service);
    const int dutyDays = pay.count(PayItem::duty);
    auto* figures = new SectionCard(QString());
    figures->setObjectName(QStringLiteral("paycheck-figures"));
    auto* row = new QWidget;
    auto* rl = new QHBoxLayout(row);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(paychecksScreenFigure(QStringLiteral("badge"), ScreenColours::now().payServices, QString::number(serviceDays),
                                        oneOrMany(serviceDays, "day of service", "days of service"), "paycheck-figure-service"), 1);
    // Counts the same list of dates the grid colours by.
    rl->addWidget(paychecksScreenFigure(QStringLiteral("flight"), ScreenColours::now().payTravel, QString::number(travelDates.size()),
                                        oneOrMany(travelDates.size(), "day of travel", "days of travel"),
                                        "paycheck-figure-travel"), 1);
    rl->addWidget(paychecksScreenFigure(QStringLiteral("euro"), ScreenColours::now().payCosts, Paycheck::formatEuro(expected), "expected",
                                        "paycheck-figure-expected"), 1);
    figures->addWidget(row);
    // Spells out the sum so that it can be checked by hand. Duty has no figure of its own above,
    // so its number of days is given here.
    QString explain = QStringLiteral("Expected = service ") + Paycheck::formatEuro(pay.sum(PayItem::service)) + QStringLiteral(" + duty (") +
                      counted(dutyDays, "day") + QStringLiteral(") ") +
                      Paycheck::formatEuro(pay.sum(PayItem::duty)) + QStringLiteral(" + travel ") +
                      Paycheck::formatEuro(pay.sum(PayItem::travel)) + QStringLiteral(" + costs ") + Paycheck::formatEuro(costTotal);
    const double km = paycheck ? paycheck->km().toDouble() : 0;
    // Kilometres are information only and no part of the expected sum, so a month without any
    // leaves them out.
    if (km > 0) explain += QStringLiteral(" · driven ") + Number(km).toText() + QStringLiteral(" km");
    explain += u'.';
    if (allowances > 0) explain += QStringLiteral(" Travel-tab allowances (") + Paycheck::formatEuro(allowances) + QStringLiteral(") are not added.");
    auto* explanation = new QLabel(explain);
    explanation->setObjectName(QStringLiteral("paycheck-explanation"));
    explanation->setWordWrap(true);
    explanation->setProperty("textStyle", QStringLiteral("bodySmall"));
    figures->addWidget(explanation);
    return figures;
}

// The buttons that move the paycheck on: send, reset, take back, accept or deny.
QWidget* workflow(Repo& repo, QWidget* page, const QString& userId, const QString& month, const std::optional<Paycheck>& paycheck,
                  std::optional<PaycheckStatus> status, const Rights& rights)
{
    auto* buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("paycheck-workflow"));
    auto* flow = new FlowLayout(buttons, 8, 8);
    // No paycheck at all counts as fresh, so a month in which nothing was changed can be signed as
    // well. The empty status must be tested first, as the other two read its value.
    const bool fresh = !status || *status == PaycheckStatus::draft || *status == PaycheckStatus::denied;
    if (rights.owner && fresh) {
        auto* b = paychecksScreenButton(QStringLiteral("paycheck-send"), QStringLiteral("draw"),
                                        status == PaycheckStatus::denied ? QStringLiteral("Sign and send again") : QStringLiteral("Sign and send"), true);
        // Sending and taking back pass no user id, unlike the reset: their buttons exist only for
        // the owner.
        QObject::connect(b, &QPushButton::clicked, page, [page, &repo, month] { PaycheckActions::signAndSend(page, repo, month); });
        flow->addWidget(b);
    }
    if (rights.editable) {
        auto* b = paychecksScreenButton(QStringLiteral("paycheck-reset"), QStringLiteral("restart_alt"), QStringLiteral("Reset to roster"), false,
                                        ScreenColours::now().red);
        QObject::connect(b, &QPushButton::clicked, page, [page, &repo, userId, month] { PaycheckActions::resetToRoster(page, repo, userId, month); });
        flow->addWidget(b);
    }
    if (rights.owner && status == PaycheckStatus::sent) {
        auto* b = paychecksScreenButton(QStringLiteral("paycheck-take-back"), QStringLiteral("undo"), QStringLiteral("Take back"), false);
        QObject::connect(b, &QPushButton::clicked, page, [page, &repo, month] { PaycheckActions::takeBack(page, repo, month); });
        flow->addWidget(b);
    }
    // The test of paycheck guards the id read below; comparing an empty status with a value is
    // simply false.
    if (rights.reviewer && paycheck && status == PaycheckStatus::accepted) {
        auto* b = paychecksScreenButton(QStringLiteral("paycheck-deny-again"), QStringLiteral("close"), QStringLiteral("Deny after all"), false,
                                        ScreenColours::now().red);
        QObject::connect(b, &QPushButton::clicked, page, [page, &repo, id = paycheck->id()] { PaycheckActions::deny(page, repo, id); });
        flow->addWidget(b);
    }
    if (rights.reviewer && paycheck && status == PaycheckStatus::sent) {
        auto* ok = paychecksScreenButton(QStringLiteral("paycheck-accept"), QStringLiteral("check"), QStringLiteral("Accept"), true,
                                         ScreenColours::now().green);
        QObject::connect(ok, &QPushButton::clicked, page, [page, &repo, id = paycheck->id()] {
            // The record is fetched by id at the click, so what is accepted is its present content
            // and not that of the build. If it is gone by then, nothing happens.
            if (const SyncRecord* r = repo.get(id)) PaycheckActions::accept(page, repo, Paycheck(*r));
        });
        flow->addWidget(ok);
        auto* no = paychecksScreenButton(QStringLiteral("paycheck-deny"), QStringLiteral("close"), QStringLiteral("Deny"), false, ScreenColours::now().red);
        QObject::connect(no, &QPushButton::clicked, page, [page, &repo, id = paycheck->id()] { PaycheckActions::deny(page, repo, id); });
        flow->addWidget(no);
    }
    return buttons;
}

} // namespace paycheckMonthParts

// Puts together a whole month for one person, for the tab and for PaycheckScreen alike. It does
// not hold the month itself: the header calls onMonth with the new one, and the caller has to
// store it and rebuild. Pages and dialogs are opened from page, which has to outlive the view.
QWidget* paycheckMonthView(Repo& repo, QWidget* page, const QString& userId, const QString& month,
                           std::function<void(const QString&)> onMonth)
{
    namespace parts = paycheckMonthParts;
    const std::optional<Person> me = repo.signedInPerson();
    const std::optional<Paycheck> paycheck = PaycheckLookups::paycheck(repo, userId, month);
    const std::optional<PaycheckStatus> status = paycheck ? std::optional(paycheck->status()) : std::nullopt;
    // With nobody signed in owner is false, and me is not read for its id.
    const parts::Rights rights{.owner = me && me->id() == userId,
                               .reviewer = PaycheckRules::isReviewer(me),
                               .editable = PaycheckActions::canEdit(me, userId, paycheck)};
    const PayMonth pay = PayLookups::pay(repo, userId, month);
    // Shared by the grid and the figures, so the coloured days and the number of travel days
    // agree.
    const QStringList travelDates = pay.travelDates();

    auto* body = new PageBody(820);
    body->setObjectName(QStringLiteral("paycheck-month-view"));
    body->addWidget(parts::header(page, month, status, onMonth));

    if (paycheck)
        if (QWidget* card = paychecksScreenStatusCard(repo, *paycheck, rights.owner, page, repo)) body->addWidget(card);

    // Copies the user id, since the day cells keep this callback after the function has returned.
    const auto openDay = [&repo, page, userId](const QString& date) { pushPage(page, new PaycheckDayScreen(repo, userId, date)); };
    auto* gridCard = new SectionCard(QString());
    gridCard->addWidget(paychecksScreenGrid(repo, userId, month, paycheck, travelDates, openDay));
    body->addWidget(gridCard);
    body->addWidget(parts::figures(repo, userId, month, paycheck, pay, travelDates));

    body->addWidget(paychecksScreenExtraCosts(repo, page, userId, month, paycheck, rights.editable));
    body->addWidget(new TravelPaycheckCard(repo, userId, month));
    body->addWidget(parts::workflow(repo, page, userId, month, paycheck, status, rights));

    body->addWidget(new StatinoCard(repo, userId, month));

    auto* rosterCard = new SectionCard(QStringLiteral("Roster this month"), {.icon = QStringLiteral("calendar_month")});
    // The calendar takes a date, so the month is given as its first day.
    rosterCard->addWidget(new PersonalCalendar(repo, userId, QDate::fromString(month + QStringLiteral("-01"), Qt::ISODate)));
    body->addWidget(rosterCard);
    return body;
}

// Starts at the current month by the repo's clock. The month and the chosen tab are members
// because the content is thrown away and made anew on each rebuild.
PaychecksScreen::PaychecksScreen(Repo& repo, QWidget* parent)
    : QWidget(parent), repo_(repo), month_(Paycheck::monthOf(todayIso(QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC))))
{
    setObjectName(QStringLiteral("paychecks-screen"));
    page_ = new BuiltPage(repo, QStringLiteral("Paychecks"), [this](BuiltPage* p) { return build(p); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
}

// Sets the page's actions before anything else, so they are there even when the profile is missing
// and the content is only a hint.
QWidget* PaychecksScreen::build(BuiltPage* page)
{
    const std::optional<Person> me = repo_.signedInPerson();
    const bool reviewer = PaycheckRules::isReviewer(me);
    QList<QWidget*> actions;
    auto* mine = iconButton(QStringLiteral("paychecks-folder"), QStringLiteral("folder"), QStringLiteral("My paychecks"));
    mine->setEnabled(me.has_value());
    connect(mine, &QToolButton::clicked, this, [this] {
        // The id is asked for at the click and tested before it is read, as the button's state
        // dates from the build.
        if (repo_.userId()) pushPage(this, new PaycheckFolderScreen(repo_, *repo_.userId()));
    });
    actions << mine;
    // Pay rates and service types are offered to reviewers alone; the pages themselves open on top
    // of this one.
    if (reviewer) {
        auto* rates = iconButton(QStringLiteral("paychecks-rates"), QStringLiteral("payments"), QStringLiteral("Pay per day"));
        connect(rates, &QToolButton::clicked, this, [this] { pushPage(this, new PayRatesScreen(repo_)); });
        auto* types = iconButton(QStringLiteral("paychecks-types"), QStringLiteral("category"), QStringLiteral("Service types"));
        connect(types, &QToolButton::clicked, this, [this] { pushPage(this, new ServiceTypesScreen(repo_)); });
        actions << rates << types;
    }
    actions << new NarrowSyncBadge(this);
    page->setActions(actions);

    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    if (reviewer) {
        int waiting = static_cast<int>(PaycheckLookups::paychecks(repo_, {.status = PaycheckStatus::sent}).size());
        auto* seg = new QWidget;
        auto* sl = new QHBoxLayout(seg);
        auto* a = new QPushButton(materialIcon(QStringLiteral("person")), QStringLiteral("Mine"));
        a->setObjectName(QStringLiteral("paychecks-mine"));
        auto* b = new QPushButton(materialIcon(QStringLiteral("checklist")),
                                  waiting ? QStringLiteral("Review (%1)").arg(waiting) : QStringLiteral("Review"));
        b->setObjectName(QStringLiteral("paychecks-review"));
        for (QPushButton* s : {a, b}) s->setCheckable(true);
        // The buttons are new on each build, so which one is pressed comes from review_ and not
        // from the click.
        a->setChecked(!review_);
        b->setChecked(review_);
        connect(a, &QPushButton::clicked, this, [this] { review_ = false; page_->builder()->scheduleRebuild(); });
        connect(b, &QPushButton::clicked, this, [this] { review_ = true; page_->builder()->scheduleRebuild(); });
        sl->addWidget(a);
        sl->addWidget(b);
        sl->addStretch();
        layout->addWidget(seg);
    }
    // Returns before the month view, which needs the id of the signed-in person.
    if (!me) {
        layout->addWidget(new EmptyHint(QStringLiteral("person_off"), QStringLiteral("Profile not loaded yet - syncing...")));
        return holder;
    }
    // review_ alone is not enough: it stays set if the person stops being a reviewer, and the
    // content then falls back to their own month.
    if (review_ && reviewer) {
        layout->addWidget(new ScopeBanner(DataScope::company, QStringLiteral("Everybody's paychecks, for review")));
        layout->addWidget(paychecksScreenReviewList(repo_), 1);
    } else {
        layout->addWidget(new ScopeBanner(DataScope::mine, QStringLiteral("Your own paycheck")));
        layout->addWidget(paycheckMonthView(repo_, this, me->id(), month_, [this](const QString& m) {
                              month_ = m;
                              page_->builder()->scheduleRebuild();
                          }),
                          1);
    }
    return holder;
}

// The entry to a person's folder, for a page that shows that person. It sums up the months that
// are past the draft stage.
QWidget* paycheckFolderTile(Repo& repo, const SyncRecord& personRecord)
{
    const Person person(personRecord);
    const std::optional<Person> me = repo.signedInPerson();
    // Somebody who may not see the paychecks gets an empty widget and not nullptr, so the result
    // can go into a layout without a test.
    if (!PaycheckRules::canSee(me, person.id())) return new QWidget;
    QList<Paycheck> signedMonths;
    int accepted = 0;
    for (const Paycheck& p : PaycheckLookups::paychecks(repo, {.userId = person.id()})) {
        // Skips drafts, so the first entry of signedMonths is the first month in lookup order that
        // has left the draft stage, and the subtitle takes its name and status. With three such
        // months, two of them accepted, the subtitle begins "2 accepted · " and goes on with that
        // first month.
        if (p.status() == PaycheckStatus::draft) continue;
        signedMonths.append(p);
        if (p.status() == PaycheckStatus::accepted) ++accepted;
    }
    const QString subtitle = signedMonths.isEmpty() ? QStringLiteral("Signed months and their PDFs")
                                                    : QString::number(accepted) + QStringLiteral(" accepted · ") +
                                                          Paycheck::monthLabel(signedMonths.first().month()) + QStringLiteral(": ") +
                                                          label(signedMonths.first().status());
    auto* entry = new ListEntry(QStringLiteral("Paychecks"), {.icon = QStringLiteral("folder"), .subtitle = subtitle,
                                                              .trailing = new IconLabel(QStringLiteral("chevron_right"), 20)});
    entry->setObjectName(QStringLiteral("paycheck-folder-tile"));
    // The entry is both the sender and the context, so the connection ends with it; the id is
    // copied because person is local.
    QObject::connect(entry, &TapArea::tapped, entry, [&repo, entry, id = person.id()] { pushPage(entry, new PaycheckFolderScreen(repo, id)); });
    return entry;
}
