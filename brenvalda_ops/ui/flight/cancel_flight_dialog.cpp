/*
 * Asks why a planned flight is cancelled and writes the answer into its tasking record.
 * plannedFlightsBar() lists a helicopter's planned flights and starts cancelFlight() from a
 * button; that coroutine opens the dialog, waits for its choice, reads the record again and
 * patches it. Inside the dialog, choose() and confirm() change reason_ and missing_, and refresh()
 * brings the chips, the warning and the weather block in line with them. The dialog itself writes
 * nothing to the store.
 */
#include "ui/flight/cancel_flight_dialog.h"

#include "ui/flight/wx_brief_view.h"

#include "model/helicopter.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/modal_result.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel* cancelFlightSmall(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size: 9pt;"));
    return label;
}

} // namespace

QString CancelFlightDialog::titleLine(const RecordLookup& lookup, const Tasking& tasking)
{
    const auto heli = Lookups::helicopter(lookup, tasking.helicopterId());
    // A helicopter that cannot be found leaves a general word, so the line still has its first
    // part.
    const QString heliPart = heli ? heli->registration() : QStringLiteral("Helicopter");
    QString datePart;
    if (const auto planned = tasking.plannedAt()) {
        const QDateTime local = toLocal(*planned);
        datePart = formDate(isoDate(local));
        // A tasking for any time shows the date alone.
        if (!tasking.anyTime()) datePart += u' ' + hhmm(local);
        // The separator belongs to the date part, so without a planned time both vanish together:
        // "I-ABCD · Base → Hospital".
        datePart += QStringLiteral(" · ");
    }
    return heliPart + QStringLiteral(" · ") + datePart + tasking.routeLabel();
}

// The dialog is parented to the window and not to the widget that opened it, so it outlives that
// widget if only the widget is rebuilt. The theme still comes from the opening widget. A reason
// passed in is preselected but must still be confirmed.
CancelFlightDialog::CancelFlightDialog(QWidget* parent, const RecordLookup& lookup, const Tasking& tasking,
                                       const QString& hint, std::optional<CancelReason> reason)
    : QDialog(parent ? parent->window() : nullptr), brief_(FlightOpsTasking::wxBrief(tasking)), reason_(reason)
{
    setObjectName(QStringLiteral("cancel-flight-dialog"));
    setWindowTitle(QStringLiteral("Cancel the flight"));
    setWindowModality(Qt::WindowModal);
    const DisplayTheme& theme = displayThemeOf(parent ? parent : this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 16);
    auto* heading = new QLabel(QStringLiteral("Cancel the flight"), this);
    heading->setProperty("textStyle", QStringLiteral("titleLarge"));
    outer->addWidget(heading);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    content->setFixedWidth(460);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* title = new QLabel(titleLine(lookup, tasking), content);
    title->setObjectName(QStringLiteral("cancel-flight-title"));
    title->setWordWrap(true);
    column->addWidget(title);
    if (!hint.isEmpty()) {
        auto* hintLabel = cancelFlightSmall(hint, content);
        hintLabel->setObjectName(QStringLiteral("cancel-flight-hint"));
        column->addWidget(hintLabel);
    }
    // These calls create the chips, the missing label, the note and the weather block. refresh()
    // uses the last three without null checks, so they must come before it.
    addReasons(column, content, theme);
    addDetails(column, content);
    addWeather(column, content, theme);
    column->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    outer->addLayout(buttonRow());

    // The width is the 460 pixel content plus the 24 pixel margins on both sides. The height stops
    // at 640, and longer content scrolls.
    resize(460 + 48, qMin(sizeHint().height(), 640));
    refresh();
}

// A chip for each reason, and the line that asks for one.
void CancelFlightDialog::addReasons(QVBoxLayout* column, QWidget* content, const DisplayTheme& theme)
{
    auto* reasonHeading = new QLabel(QStringLiteral("Reason"), content);
    reasonHeading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(reasonHeading);
    auto* chips = new QHBoxLayout;
    for (const CancelReason r : allCancelReasons) {
        auto* chip = new QPushButton(label(r), content);
        // refresh() finds the chip again by this name, so both places must build it the same way.
        chip->setObjectName(QStringLiteral("cancel-reason-") + key(r));
        chip->setCheckable(true);
        // Push buttons in a dialog are auto-default, so Enter could press one. It is turned off
        // here and on the two bottom buttons, so that Enter alone neither picks a reason nor
        // cancels the flight.
        chip->setAutoDefault(false);
        // Connected to clicked and not to toggled, because refresh() sets the checked state itself
        // and would otherwise call choose() again.
        connect(chip, &QPushButton::clicked, this, [this, r] { choose(r); });
        chips->addWidget(chip);
    }
    chips->addStretch();
    column->addLayout(chips);

    missingLabel_ = new QLabel(QStringLiteral("Pick a reason first"), content);
    missingLabel_->setObjectName(QStringLiteral("cancel-reason-missing"));
    missingLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.look.bad.name()));
    column->addWidget(missingLabel_);
}

void CancelFlightDialog::addDetails(QVBoxLayout* column, QWidget* content)
{
    auto* detailsLabel = new QLabel(QStringLiteral("Details"), content);
    column->addWidget(detailsLabel);
    note_ = new QPlainTextEdit(content);
    note_->setObjectName(QStringLiteral("cancel-note"));
    // Tab moves on to the next control and is not typed into the note.
    note_->setTabChangesFocus(true);
    const int line = note_->fontMetrics().lineSpacing();
    // Room for two lines at least and five at most, plus 12 pixels: a line spacing of 15 gives 42
    // to 87.
    note_->setMinimumHeight(2 * line + 12);
    note_->setMaximumHeight(5 * line + 12);
    detailsLabel->setBuddy(note_);
    column->addWidget(note_);
}

// The flight's weather brief attached with its reasons, or a word that there is none yet.
void CancelFlightDialog::addWeather(QVBoxLayout* column, QWidget* content, const DisplayTheme& theme)
{
    // The block is built once from the brief read at construction; afterwards refresh() only shows
    // it for the weather reason and hides it for the others.
    weather_ = new QWidget(content);
    weather_->setObjectName(QStringLiteral("cancel-weather"));
    weatherLayout_ = new QVBoxLayout(weather_);
    weatherLayout_->setContentsMargins(0, 0, 0, 0);
    if (!brief_) {
        auto* none = new QLabel(QStringLiteral("No weather brief for this flight yet: write the weather in the details."), weather_);
        none->setObjectName(QStringLiteral("cancel-wx-none"));
        none->setWordWrap(true);
        none->setStyleSheet(QStringLiteral("color: %1;").arg(theme.look.warn.name()));
        weatherLayout_->addWidget(none);
    } else {
        auto* attached = new QHBoxLayout;
        auto* caption = new QLabel(QStringLiteral("Attached: "), weather_);
        caption->setStyleSheet(QStringLiteral("font-weight: bold;"));
        attached->addWidget(caption);
        attached->addWidget(new WxVerdictBadge(*brief_, QStringLiteral("Weather"), {}, weather_));
        attached->addStretch();
        weatherLayout_->addLayout(attached);
        const QStringList lines = brief_->reasonLines();
        if (lines.isEmpty())
            weatherLayout_->addWidget(cancelFlightSmall(QStringLiteral("The brief found nothing against the minima."), weather_));
        // Only the first six findings are listed; with nine, the last three do not appear here.
        for (const QString& l : lines.mid(0, 6)) weatherLayout_->addWidget(cancelFlightSmall(QStringLiteral("• ") + l, weather_));
    }
    column->addWidget(weather_);
}

QHBoxLayout* CancelFlightDialog::buttonRow()
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* keep = new QPushButton(QStringLiteral("Keep the flight"), this);
    keep->setObjectName(QStringLiteral("cancel-flight-keep"));
    keep->setAutoDefault(false);
    connect(keep, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(keep);
    auto* ok = new QPushButton(QStringLiteral("Cancel flight"), this);
    ok->setObjectName(QStringLiteral("cancel-flight-ok"));
    ok->setProperty("filled", true);
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CancelFlightDialog::confirm);
    buttons->addWidget(ok);
    return buttons;
}

void CancelFlightDialog::choose(CancelReason reason)
{
    reason_ = reason;
    // Any choice answers the warning, so it goes away at once.
    missing_ = false;
    refresh();
}

void CancelFlightDialog::confirm()
{
    // The dialog stays open without a reason, and choice_ stays empty.
    if (!reason_) {
        missing_ = true;
        refresh();
        return;
    }
    // Must be set before accept(), which emits finished; the handler in cancelFlight() reads
    // choice() at that moment.
    choice_ = CancelFlightChoice{note_->toPlainText(), *reason_};
    accept();
}

void CancelFlightDialog::refresh()
{
    for (const CancelReason r : allCancelReasons)
        if (auto* chip = findChild<QPushButton*>(QStringLiteral("cancel-reason-") + key(r))) chip->setChecked(reason_ == r);
    missingLabel_->setVisible(missing_);
    const bool weather = reason_ == CancelReason::weather;
    note_->setPlaceholderText(weather && brief_ ? QStringLiteral("Empty: the weather findings below")
                                                : QStringLiteral("What happened"));
    weather_->setVisible(weather);
}

// The tasking and the hint are taken by value because the coroutine is suspended while the dialog
// is open, and a caller's reference could be gone by then.
QCoro::Task<bool> cancelFlight(QWidget* context, Repo& repo, Tasking tasking, QString hint, std::optional<CancelReason> reason)
{
    // The tasking is read again after the dialog: the store may have replaced it meanwhile.
    const QString id = tasking.id();
    // The repository may be destroyed during the wait, so it is reached through a guarded pointer
    // afterwards.
    QPointer<Repo> store(&repo);
    auto* dialog = new CancelFlightDialog(context, repo, tasking, hint, reason);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    ModalResult<CancelFlightChoice> result;
    // finished comes for both buttons. After "Keep the flight" choice() is empty, since only
    // confirm() fills it.
    QObject::connect(dialog, &QDialog::finished, dialog, [result, dialog](int) { result.complete(dialog->choice()); });
    // Covers a dialog destroyed without finishing, for instance together with its window;
    // otherwise the coroutine would wait forever.
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    dialog->open();
    const std::optional<CancelFlightChoice> choice = co_await result;
    if (!choice || !store) co_return false;
    // A record that has gone, or whose type is no longer a tasking, ends the call with false and
    // no write.
    const SyncRecord* stored = store->get(id);
    if (!stored || stored->type != Tasking::recordType) co_return false;
    const Tasking current(*stored);
    // The weather brief comes from the record as it is now, not from the copy the dialog showed.
    store->patch(Tasking::recordType, id,
                 FlightOpsTasking::cancelFields(choice->reason, choice->note, FlightOpsTasking::wxBrief(current)));
    co_return true;
}

QWidget* plannedFlightsBar(QWidget* parent, Repo& repo, const QString& helicopterId)
{
    QList<Tasking> planned;
    for (const Tasking& t : TaskingLookups::plannedTaskings(repo))
        if (t.helicopterId() == helicopterId) planned.append(t);
    // The caller gets a null pointer, not an empty bar, and must check for it.
    if (planned.isEmpty()) return nullptr;
    const SyncRecord* me = repo.me();
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("flight-planned"));
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    QPointer<Repo> store(&repo);
    for (const Tasking& t : planned) {
        auto* row = new QHBoxLayout;
        auto* text = new QLabel(QStringLiteral("Planned: ") + CancelFlightDialog::titleLine(repo, t), bar);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        // The server checks the same right.
        if (me && TaskingRules::canClose(Person(*me), t, repo)) {
            auto* cancel = new QPushButton(QStringLiteral("Cancel flight"), bar);
            cancel->setObjectName(QStringLiteral("flight-planned-cancel-") + t.id());
            const QString id = t.id();
            // Only the id is captured, and the tasking is looked up at the click, so the dialog
            // starts from the current record. If it is gone, the click does nothing. The returned
            // task is dropped: a QCoro task starts at once and carries on without being awaited.
            QObject::connect(cancel, &QPushButton::clicked, bar, [bar, store, id] {
                if (!store) return;
                if (const SyncRecord* rec = store->get(id)) cancelFlight(bar, *store, Tasking(*rec));
            });
            row->addWidget(cancel);
        }
        column->addLayout(row);
    }
    return bar;
}
