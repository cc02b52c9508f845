/*
 * Builds the board of daily checks for one day: day navigation with a count, then cards for the
 * helicopters and the hangar aircraft. The page is made by a function handed to MxScreen and made
 * again on rebuild(), so a change of day first sets the shown day and then asks for a rebuild. The
 * cards read their state from the repo while they are built. Confirming and withdrawing patch the
 * same record, whose id is formed from helicopter and day.
 */
#include "ui/maintenance/maintenance_screen.h"

#include "duty/current_duty.h"
#include "maintenance/mx_rules.h"
#include "model/hangar.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/maintenance/mx_common.h"
#include "ui/maintenance/mx_screen.h"
#include "ui/maintenance/wrap_grid.h"
#include "ui/maintenance/mx_release_button.h"
#include "ui/maintenance/defects_panel.h"
#include "ui/maintenance/mel_badge.h"
#include "ui/maintenance/report_defect_button.h"
#include "ui/widgets/empty_hint.h"
#include "ui/shared/fleet/helicopter_picture.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/scope_banner.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The status line with its button at the end, or the button under it, at the right, when a
// narrow card leaves no room for both on one line.
class EndOfLine : public QWidget {
public:
    // The layout makes both widgets children of this one, so Qt deletes them with it and the plain
    // pointers need no care. The fixed policy holds the button at its size hint, while the stretch
    // of 1 gives spare width to the lead.
    EndOfLine(QWidget* lead, QWidget* end) : end_(end)
    {
        end->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->addWidget(lead, 1);
        layout_->addWidget(end, 0, Qt::AlignRight | Qt::AlignVCenter);
        lead_ = lead;
    }
    // Asks for the width of the wider widget and the height of both stacked. With a lead of 90 by
    // 20, a button of 70 by 28 and a spacing of 6 that is 90 by 54. The layout's own hint, side by
    // side, would ask for 166 in width and could keep the widget from ever getting narrow enough
    // to switch.
    QSize minimumSizeHint() const override
    {
        const QSize lead = lead_->minimumSizeHint();
        const QSize end = end_->sizeHint();
        return {std::max(lead.width(), end.width()), lead.height() + layout_->spacing() + end.height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Compares with the lead's full size hint, not its minimum, so the button moves down
        // before the lead is squeezed. A lead of 180, a spacing of 6 and a button of 90 need 276;
        // at 275 the button goes below.
        const bool oneLine = width() >= lead_->sizeHint().width() + layout_->spacing() + end_->sizeHint().width();
        const auto direction = oneLine ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (layout_->direction() != direction) layout_->setDirection(direction);
    }

private:
    QBoxLayout* layout_ = nullptr;
    QWidget* lead_ = nullptr;
    QWidget* end_ = nullptr;
};

// Opens the confirmation dialog with its optional notes. The record is written only in the
// function run on Confirm, and without a signed-in person the dialog does not open at all.
void dailyConfirm(QWidget* context, Repo& repo, const Helicopter& heli, const QString& date)
{
    if (!repo.signedInPerson()) return;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(QStringLiteral("I confirm that the daily check of ") + heli.label() + QStringLiteral(" on ") + formDate(date) +
                            QStringLiteral(" was performed."));
    text->setWordWrap(true);
    column->addWidget(text);
    column->addWidget(new QLabel(QStringLiteral("Notes (optional)")));
    auto* notes = new QPlainTextEdit;
    notes->setObjectName(QStringLiteral("daily-notes"));
    notes->setTabChangesFocus(true);
    notes->setFixedHeight(notes->fontMetrics().lineSpacing() * 3 + 16);
    column->addWidget(notes);
    const QString id = heli.id();
    auto* dialog = openMxDialog(context, QStringLiteral("Daily check of ") + heli.registration(), QStringLiteral("Confirm"), body,
                                [&repo, id, date, notes] {
        // Read again because the sign-in may have changed while the dialog was open. The check is
        // made out by whoever is signed in now, and nothing is written if nobody is.
        const auto me = repo.signedInPerson();
        if (!me) return;
        const QString typed = notes->toPlainText().trimmed();
        // The id comes from helicopter and day, so confirming again after a withdrawal patches the
        // same record. Notes of blanks alone are passed as nullopt, not as an empty text.
        repo.patch(DailyCheck::recordType, DailyCheck::idOf(id, date),
                    DailyCheck::confirm(*me, id, date, typed.isEmpty() ? std::nullopt : std::optional(typed), MxRepo::now(repo)));
    });
    dialog->setObjectName(QStringLiteral("daily-confirm-dialog"));
}

// The helicopter's picture with its MEL badge.
QWidget* dailyHeliPicture(Repo& repo, const Helicopter& heli, bool featured)
{
    // Picture and badge are placed by hand, without a layout, so that they can overlap. For that
    // reason each needs an explicit size, and so does the container. The badge is created after
    // the picture and is therefore drawn on top of it.
    auto* picture = new QWidget;
    const int picWidth = featured ? 150 : 76;
    const int picHeight = featured ? 96 : 50;
    auto* pic = new HelicopterPicture(repo, heli, {.width = picWidth, .height = picHeight}, picture);
    pic->setGeometry(0, 0, picWidth, picHeight);
    // The badge sits on the picture's lower left corner and may reach past its right edge.
    auto* badge = new MelBadge(MelLookups::melStatus(repo, heli.id(), MxRepo::today(repo)).level(), picture);
    badge->setFixedSize(badge->sizeHint());
    badge->move(0, picHeight - 10);
    // The container must cover the part of the badge that sticks out, as a child is clipped to its
    // parent. For the small picture, 50 high, the badge of height 20 runs from 40 to 60, which is
    // 50 + 10; a badge 110 wide widens the container from 76 to 110.
    picture->setFixedSize(std::max(picWidth, badge->width()), picHeight + 10);
    return picture;
}

// For one who may confirm: the confirm button, or once confirmed the withdraw button.
QWidget* dailyCheckAction(Repo& repo, const Helicopter& heli, const QString& date, bool done)
{
    if (!done) {
        auto* confirm = new QPushButton(materialIcon(QStringLiteral("check")), QStringLiteral("Confirm"));
        confirm->setObjectName(QStringLiteral("daily-confirm"));
        // The helicopter and the date are captured by value because the click comes long after
        // this function has returned. The repo is held by reference and must outlive the button.
        QObject::connect(confirm, &QPushButton::clicked, confirm, [confirm, &repo, heli, date] { dailyConfirm(confirm, repo, heli, date); });
        return confirm;
    }
    auto* withdraw = new QToolButton;
    withdraw->setObjectName(QStringLiteral("daily-withdraw"));
    withdraw->setIcon(materialIcon(QStringLiteral("undo"), MxColours::critical()));
    withdraw->setToolTip(QStringLiteral("Withdraw"));
    const QString id = DailyCheck::idOf(heli.id(), date);
    QObject::connect(withdraw, &QToolButton::clicked, withdraw, [withdraw, &repo, id, reg = heli.registration()] {
        // Asks first, then sets done to false and touches no other field. The record stays, and
        // the card treats it like a day without a check.
        askMx(withdraw, QStringLiteral("Withdraw the daily check of ") + reg + u'?',
              QStringLiteral("Documents that need it show it as missing until it is confirmed again."), QStringLiteral("Withdraw"),
              [&repo, id] { repo.patch(DailyCheck::recordType, id, FieldChanges().set(QStringLiteral("done"), Json(false))); });
    });
    return withdraw;
}

// Puts together one helicopter's card: picture beside name, base and check status, with the
// defects and the release button below. mayConfirm only decides whether a confirm or withdraw
// button stands at the status line; the rest does not depend on it. The check, the base and the
// release follow the given date.
QWidget* dailyHeliCard(Repo& repo, const Helicopter& heli, const QString& date, bool mayConfirm, bool featured = false)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("daily-") + heli.id());
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    const QColor accent = card->palette().color(QPalette::Highlight);
    if (featured) {
        // The selector names this one frame by the object name set above. A bare QFrame rule would
        // also put the border on the labels inside, since QLabel is a QFrame.
        card->setStyleSheet(QStringLiteral("QFrame#daily-%1 { border: 2px solid %2; border-radius: 12px; }").arg(heli.id(), accent.name()));
        column->setContentsMargins(14, 14, 14, 14);
    }
    auto* top = new QHBoxLayout;
    const Machine machine{heli.id(), heli.label(), heli.typeId().value_or(QString())};
    top->addWidget(dailyHeliPicture(repo, heli, featured), 0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    auto* head = new QHBoxLayout;
    auto* name = new QLabel(heli.label());
    name->setStyleSheet(QStringLiteral("font-weight: 700;"));
    head->addWidget(name, 1);
    head->addWidget(new ReportDefectButton(repo, machine));
    right->addLayout(head);
    std::optional<Base> base;
    // The base is the one for the shown date. When the id is empty, base stays unset and the card
    // leaves the name out.
    if (const QString baseId = HelicopterLocation::heliBaseId(repo, heli, {.date = date}); !baseId.isEmpty())
        base = Lookups::base(repo, baseId);
    if (featured) {
        auto* yours = mxColoured(QStringLiteral("Your helicopter") + (base ? QStringLiteral(" · ") + base->name() : QString()), accent);
        yours->setObjectName(QStringLiteral("daily-yours"));
        right->addWidget(yours);
    } else if (base) {
        right->addWidget(mxSmall(base->name()));
    }
    const auto check = MaintenanceLookups::dailyCheck(repo, heli.id(), date);
    // A withdrawn check still has a record, so its existence is not enough. The code below reads
    // check only where done is true, which also ensures that there is one.
    const bool done = check && check->done();
    auto* lead = new QWidget;
    auto* status = new QHBoxLayout(lead);
    status->setContentsMargins(0, 0, 0, 0);
    const QColor colour = done ? MxColours::ok() : MxColours::soon();
    status->addWidget(new IconLabel(done ? QStringLiteral("check_circle") : QStringLiteral("pending"), 18, colour));
    QString text = QStringLiteral("Daily check not confirmed");
    // Name and time are added independently, so a check that lacks one of them still gives a
    // readable line: the bare words, the words with a name, with a time, or with both.
    if (done) {
        text = QStringLiteral("Daily check");
        if (!check->doneByName().isEmpty()) text += QStringLiteral(" · ") + check->doneByName();
        if (const auto at = check->doneTime()) text += u' ' + hhmm(*at);
    }
    auto* statusText = mxColoured(text, colour);
    statusText->setObjectName(QStringLiteral("daily-status"));
    status->addWidget(statusText, 1);
    QWidget* end = mayConfirm ? dailyCheckAction(repo, heli, date, done) : nullptr;
    // EndOfLine uses both of its widgets without testing them, so a card without a button takes
    // the status line as it is.
    right->addWidget(end ? new EndOfLine(lead, end) : lead);
    if (done && !check->notes().isEmpty()) {
        auto* notes = mxSmall(check->notes());
        // Limits the label to the height of two text lines plus 2 pixels; longer notes are cut off
        // there.
        notes->setMaximumHeight(notes->fontMetrics().lineSpacing() * 2 + 2);
        right->addWidget(notes);
    }
    top->addLayout(right, 1);
    column->addLayout(top);
    column->addWidget(new DefectsPanel(repo, machine));
    column->addWidget(new MxReleaseButton(repo, heli.id(), date), 0, Qt::AlignLeft);
    return card;
}

// The shorter card of a hangar aircraft. It has no daily check, base or release button, and these
// machines do not enter the count in the board's title.
QWidget* dailyAircraftCard(Repo& repo, const Machine& machine)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("daily-") + machine.id);
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    auto* head = new QHBoxLayout;
    auto* name = new QLabel(machine.label);
    name->setStyleSheet(QStringLiteral("font-weight: 700;"));
    head->addWidget(name, 1);
    head->addWidget(new MelBadge(MelLookups::melStatus(repo, machine.id, MxRepo::today(repo)).level()));
    head->addWidget(new ReportDefectButton(repo, machine));
    column->addLayout(head);
    column->addWidget(new DefectsPanel(repo, machine));
    return card;
}

} // namespace

// Looks at the repo's today, whatever day an open board shows. The search stops at the first
// helicopter without a done check, and with no helicopters at all the answer is false.
bool MaintenanceScreen::attention(const Repo& repo)
{
    const auto me = repo.signedInPerson();
    if (!me || !me->hasRole(UserRole::technician)) return false;
    const QString today = MxRepo::today(repo);
    const QList<Helicopter> helicopters = Lookups::helicopters(repo);
    return std::any_of(helicopters.begin(), helicopters.end(),
                       [&](const Helicopter& h) { return !MaintenanceLookups::dailyCheckDone(repo, h.id(), today); });
}

QString MaintenanceScreen::shownDate() const { return isoDate(shown_); }

// The day must change before the rebuild, because the page function reads it while it runs.
void MaintenanceScreen::shift(int days)
{
    shown_ = shown_.addDays(days);
    screen_->rebuild();
}

MaintenanceScreen::MaintenanceScreen(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("maintenance-screen"));
    // Set before MxScreen is created, since the page function handed to it reads the day. It is
    // taken once, in local time: a board left open past midnight stays on its day until someone
    // moves it.
    shown_ = toLocal(MxRepo::now(repo)).date();
    // This function may run many times, so it reads person, rights and helicopters afresh on each
    // run and keeps nothing but the shown day from one run to the next.
    screen_ = new MxScreen(repo, QStringLiteral("Maintenance"), [this, &repo](MxScreen*, QVBoxLayout* page) {
        const auto me = repo.signedInPerson();
        const bool mayConfirm = me && MaintenanceRules::canConfirm(*me);
        const QString date = shownDate();
        QList<Helicopter> helicopters = Lookups::helicopters(repo);
        // Counts done checks on the shown day, with the same test that attention() applies to
        // today. With three done out of five helicopters the title says 3 of 5.
        const int confirmed = int(std::count_if(helicopters.begin(), helicopters.end(), [&](const Helicopter& h) {
            return MaintenanceLookups::dailyCheckDone(repo, h.id(), date);
        }));
        auto* day = new QHBoxLayout;
        auto* previous = new QToolButton;
        previous->setObjectName(QStringLiteral("daily-previous"));
        previous->setIcon(materialIcon(QStringLiteral("chevron_left")));
        previous->setToolTip(QStringLiteral("Previous day"));
        connect(previous, &QToolButton::clicked, this, [this] { shift(-1); });
        auto* next = new QToolButton;
        next->setObjectName(QStringLiteral("daily-next"));
        next->setIcon(materialIcon(QStringLiteral("chevron_right")));
        next->setToolTip(QStringLiteral("Next day"));
        connect(next, &QToolButton::clicked, this, [this] { shift(1); });
        auto* title = new QPushButton(QStringLiteral("Daily checks · ") + formDate(date) +
                                      (date == MxRepo::today(repo) ? QStringLiteral(" (today)") : QString()) + QStringLiteral(" · ") +
                                      QString::number(confirmed) + QStringLiteral(" of ") + QString::number(helicopters.size()) +
                                      QStringLiteral(" confirmed"));
        title->setObjectName(QStringLiteral("daily-day"));
        // An answer that does not parse as an ISO day leaves the day as it was and causes no
        // rebuild. The last argument is worked out at the click and lies 365 days after the local
        // date.
        connect(title, &QPushButton::clicked, this, [this, &repo] {
            pickIsoDate(this, shownDate(), [this](const QString& picked) {
                if (const auto d = tryParseIsoDay(picked)) {
                    shown_ = *d;
                    screen_->rebuild();
                }
            }, toLocal(MxRepo::now(repo)).date().addDays(365));
        });
        day->addWidget(previous);
        day->addWidget(title, 1);
        day->addWidget(next);
        page->addLayout(day);
        if (helicopters.isEmpty()) page->addWidget(new EmptyHint(QStringLiteral("flight"), QStringLiteral("No helicopters in service")));
        // Ignores case, so "alpha" comes before "Bravo", where a plain comparison would put the
        // capital first. Being stable, the sort keeps the lookup's order among equal labels.
        std::stable_sort(helicopters.begin(), helicopters.end(),
                         [](const Helicopter& a, const Helicopter& b) { return a.label().toLower() < b.label().toLower(); });
        // The helicopter of the signed-in user's current duty comes first, on a card of its own.
        std::optional<QString> featuredId;
        // Stays empty without a signed-in user, a current duty or a helicopter on that duty. It
        // follows the duty of this moment, so paging to another day does not change which
        // helicopter is featured.
        if (const auto user = repo.userId())
            if (const auto duty = CurrentDuty::of(repo, *user, MxRepo::now(repo))) featuredId = duty->helicopterId();
        QList<QWidget*> cards;
        for (const Helicopter& h : helicopters) {
            // The featured card goes straight onto the page and so stands above the grid, which is
            // added only after the loop. If the duty's helicopter is not in the list, there is no
            // featured card and the others are unaffected.
            if (featuredId && h.id() == *featuredId) {
                page->addWidget(dailyHeliCard(repo, h, date, mayConfirm, true));
                page->addSpacing(8);
            } else {
                cards.append(dailyHeliCard(repo, h, date, mayConfirm));
            }
        }
        // Added after the helicopters and outside the sort, in the order of the lookup. The type
        // id is left empty.
        for (const Aircraft& a : HangarLookups::aircraftList(repo)) cards.append(dailyAircraftCard(repo, {a.id(), a.label(), QString()}));
        page->addWidget(new WrapGrid(300, 6, cards));
        if (!mayConfirm) page->addWidget(mxSmall(QStringLiteral("Technicians sign the daily checks.")));
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen_);
}
