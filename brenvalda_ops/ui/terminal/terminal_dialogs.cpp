/*
 * Builds the dialogs of the terminal desk and waits for them in coroutines, which give back the
 * user's answer, or nothing when the dialog is dismissed. The dialogs built here delete themselves
 * on closing, so an answer is kept in a record that outlives the dialog or copied out by a signal
 * while it closes. Check-in and cargo gather edits in such a shared record. PassengerDialog keeps
 * its choices in members instead: a change of kind, category, person or search result goes through
 * redraw(), which rebuilds the upper part, and result() turns the members into JSON once the
 * dialog is accepted.
 */
#include "ui/terminal/terminal_dialogs.h"

#include "services/api_client.h"
#include "services/repo.h"
#include "services/terminal_api.h"
#include "ui/widgets/desk_parts.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/person_picker.h"
#include "ui/widgets/server_call.h"
#include "util/dates.h"
#include "model/number.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

#include <cmath>

namespace {

// A row of checkable buttons of which one (or, when allowed, none) is chosen.
QWidget* terminalDialogSegments(const QStringList& labels, int checked, const QString& name, std::function<void(int)> onChoose,
                                bool mayClear = false)
{
    // The row has no parent yet; the layout the caller adds it to takes it over. The group belongs
    // to the row, so buttons, group and connection go away together. A checked value of -1 leaves
    // every button up.
    auto* row = new QWidget;
    row->setObjectName(name);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    auto* group = new QButtonGroup(row);
    // An exclusive group refuses to release its chosen button, so a row that may be cleared turns
    // this off and keeps to one choice in the handler below.
    group->setExclusive(!mayClear);
    for (int i = 0; i < labels.size(); ++i) {
        auto* b = new QToolButton;
        b->setObjectName(name + QLatin1Char('-') + QString::number(i));
        b->setText(labels[i]);
        b->setCheckable(true);
        b->setChecked(i == checked);
        group->addButton(b, i);
        h->addWidget(b);
    }
    h->addStretch(1);
    // idClicked comes from the user's clicks and not from setChecked, so neither the initial
    // choice nor the unchecking below calls onChoose.
    QObject::connect(group, &QButtonGroup::idClicked, row, [group, onChoose, mayClear](int id) {
        if (mayClear) {
            // One at most: choosing the chosen one again clears it.
            for (QAbstractButton* b : group->buttons())
                if (group->id(b) != id) b->setChecked(false);
            // The click has already toggled the button when this runs. With button 1 chosen, a
            // click on 0 unchecks 1 and reports 0; a second click on 0 finds it unchecked and
            // reports -1.
            onChoose(group->button(id)->isChecked() ? id : -1);
        } else {
            onChoose(id);
        }
    });
    return row;
}

// Appends a label, a text field with its unit and, if given, a help line to the layout, and
// returns the field for the caller to fill and read. The input hint only suggests a keyboard and
// rejects nothing, so the text has to be parsed before it is used as a mass.
QLineEdit* terminalDialogKgField(QVBoxLayout* into, const QString& label, const QString& name, const QString& help = {})
{
    into->addWidget(new QLabel(label));
    auto* row = new QHBoxLayout;
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    row->addWidget(field, 1);
    row->addWidget(new QLabel(QStringLiteral("kg")));
    into->addLayout(row);
    if (!help.isEmpty()) into->addWidget(TerminalUi::text(help, {}, name + QStringLiteral("-help"), true));
    return field;
}

// An empty frame, modal to the window that holds the context, or without a parent when the context
// is null. It deletes itself once closed: a caller must not touch the dialog or its fields after
// waiting for it.
QDialog* terminalDialogFrame(QWidget* context, const QString& title, const QString& name)
{
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}

// A picked day, none when dismissed.
QCoro::Task<std::optional<QDate>> terminalDialogPickDate(QWidget* context, QDate first, QDate initial, QDate last)
{
    AskDayOptions dayOptions{.initial = initial, .first = first, .last = last, .key = QStringLiteral("terminal-calendar"), .dialogName = QStringLiteral("terminal-date-picker")};
    co_return co_await askDay(context, QStringLiteral("Choose a day"),
                              std::move(dayOptions));
}

} // namespace

namespace {

// A named coroutine rather than a lambda inside checkIn: the compiler fails on a coroutine
// lambda nested in another coroutine.
QCoro::Task<> terminalPickExpiry(QPointer<QPushButton> where, std::shared_ptr<TerminalDesk::CheckInForm> form, std::function<void()> show)
{
    const QDate today = localNow().date();
    // An expiry that is empty or can't be parsed opens the calendar on today. The calendar runs
    // from 1095 days back, so that a document already expired can be entered, to 5475 days ahead;
    // that is 3 and 15 times 365 days.
    const auto current = tryParseIsoDate(form->docExpiry);
    const auto picked = co_await terminalDialogPickDate(where, today.addDays(-1095), current ? current->date() : today, today.addDays(5475));
    // The check-in dialog may have gone while the calendar was open. The guarded pointer is then
    // null, and going on would let show() write to a deleted button.
    if (!picked || !where) co_return;
    form->docExpiry = isoDate(*picked);
    show();
}

} // namespace

namespace TerminalDialogs {

// The way in for other code to the file's own day picker, with the same bounds and the same empty
// answer on dismissal.
QCoro::Task<std::optional<QDate>> pickDay(QWidget* context, QDate first, QDate initial, QDate last)
{
    co_return co_await terminalDialogPickDate(context, first, initial, last);
}

// What the check-in dialog ends with besides accept and reject.
enum : int { removeCode = 2, seatCode = 3 };

using CheckInFormPtr = std::shared_ptr<TerminalDesk::CheckInForm>;

// The document's type and number, and its expiry picked on a calendar.
static void addCheckInDocument(QVBoxLayout* l, QDialog* dialog, const CheckInFormPtr& form)
{
    // The handlers here hold the form by shared pointer and write each edit straight into it, so
    // the form is up to date at any moment and outlives the widgets.
    auto* docRow = new QHBoxLayout;
    auto* docType = new QComboBox;
    docType->setObjectName(QStringLiteral("terminal-doc-type"));
    for (const auto& [code, label] : QList<std::pair<QString, QString>>{
             {"CI", "CI"}, {"PASS", "PASS"}, {"PAT", "PAT"}, {"OTHER", "Other"}})
        docType->addItem(label, code);
    // A stored type outside the four listed is added as its own entry, shown as it stands. Without
    // it findData would give -1, the box would show no choice and the passenger's present type
    // would be hidden from the user.
    if (docType->findData(form->docType) < 0) docType->addItem(form->docType, form->docType);
    docType->setCurrentIndex(docType->findData(form->docType));
    // activated is sent for the user's choice only, so selecting the stored type in code doesn't
    // write to the form.
    QObject::connect(docType, &QComboBox::activated, dialog, [form, docType](int i) { form->docType = docType->itemData(i).toString(); });
    auto* docNumber = new QLineEdit(form->docNumber);
    docNumber->setObjectName(QStringLiteral("terminal-doc"));
    docNumber->setPlaceholderText(QStringLiteral("Document number"));
    QObject::connect(docNumber, &QLineEdit::textChanged, dialog, [form](const QString& t) { form->docNumber = t; });
    docRow->addWidget(docType);
    docRow->addWidget(docNumber, 1);
    l->addLayout(docRow);

    auto* expiry = new QPushButton;
    expiry->setObjectName(QStringLiteral("terminal-doc-expiry"));
    expiry->setFlat(true);
    const auto showExpiry = [form, expiry] {
        expiry->setText(form->docExpiry.isEmpty() ? QStringLiteral("Document expiry") : QStringLiteral("Expires ") + formDate(form->docExpiry));
    };
    showExpiry();
    // The coroutine is started and not awaited: the click handler returns as soon as the calendar
    // is waiting, and the coroutine later stores the day and calls showExpiry itself. It gets its
    // own share of the form, which stays valid even if the dialog closes first.
    QObject::connect(expiry, &QPushButton::clicked, dialog, [form, expiry, showExpiry] { terminalPickExpiry(expiry, form, showExpiry); });
    l->addWidget(expiry);
}

// A special category passenger, with the note of the assistance needed while ticked.
static void addCheckInSpecial(QVBoxLayout* l, QDialog* dialog, const CheckInFormPtr& form)
{
    auto* special = new QCheckBox(QStringLiteral("Special category passenger"));
    special->setObjectName(QStringLiteral("terminal-special"));
    special->setChecked(form->special);
    l->addWidget(special);
    l->addWidget(TerminalUi::text(QStringLiteral("Reduced mobility, disability or another reason to keep them away from the exits"), {}, {}, true));
    auto* note = new QLineEdit(form->note);
    note->setObjectName(QStringLiteral("terminal-special-note"));
    note->setPlaceholderText(QStringLiteral("Note (assistance needed)"));
    note->setVisible(form->special);
    l->addWidget(note);
    QObject::connect(note, &QLineEdit::textChanged, dialog, [form](const QString& t) { form->note = t; });
    // Unticking hides the note but leaves its text in the field and in the form, so ticking again
    // brings it back.
    QObject::connect(special, &QCheckBox::toggled, dialog, [form, note](bool on) {
        form->special = on;
        note->setVisible(on);
    });
}

// Where the passenger boards and leaves, on a flight of three stops or more.
static void addCheckInStops(QVBoxLayout* l, QDialog* dialog, const CheckInFormPtr& form, const QList<LineStopTime>& stops)
{
    auto* boards = new QComboBox;
    boards->setObjectName(QStringLiteral("terminal-from"));
    auto* leaves = new QComboBox;
    leaves->setObjectName(QStringLiteral("terminal-to"));
    // Each entry carries the index of its stop as data. The last stop is left out, as nobody can
    // board there. With stops 0 to 3 this box offers 0, 1 and 2.
    for (int i = 0; i + 1 < stops.size(); ++i) boards->addItem(stops[i].name, i);
    boards->setCurrentIndex(boards->findData(form->from));
    // Lists only the stops after the boarding stop: with four stops and boarding at 1 it offers 2
    // and 3. An empty form->to stands for the last stop, so 3 is then shown. The lambda keeps its
    // own copy of the stops, because it runs long after the reference passed to this function may
    // have ended.
    const auto fillLeaves = [form, leaves, stops] {
        leaves->clear();
        for (int i = form->from + 1; i < stops.size(); ++i) leaves->addItem(stops[i].name, i);
        const int shown = form->to.value_or(int(stops.size()) - 1);
        leaves->setCurrentIndex(leaves->findData(shown));
    };
    fillLeaves();
    QObject::connect(boards, &QComboBox::activated, dialog, [form, boards, fillLeaves, stops](int i) {
        form->from = boards->itemData(i).toInt();
        // A leaving stop at or before the new boarding stop would leave the passenger on no leg.
        if (form->to && *form->to <= form->from) form->to = std::nullopt;
        // Refilled after form->to is corrected, since the list and the selection are both read
        // from the form. Example with four stops: from 0 to 1, then boarding changed to 1, clears
        // the leaving stop, and the box offers 2 and 3 with 3 selected.
        fillLeaves();
    });
    QObject::connect(leaves, &QComboBox::activated, dialog, [form, leaves, stops](int i) {
        const int to = leaves->itemData(i).toInt();
        // The last stop is stored as no value, in line with how fillLeaves reads it. With four
        // stops, choosing index 3 stores nothing and choosing index 2 stores 2.
        form->to = to == int(stops.size()) - 1 ? std::nullopt : std::optional<int>(to);
    });
    l->addWidget(new QLabel(QStringLiteral("Boards at")));
    l->addWidget(boards);
    l->addWidget(new QLabel(QStringLiteral("Leaves at")));
    l->addWidget(leaves);
}

// Removing a walk-in, seating automatically, cancelling and "Checked in".
static QHBoxLayout* checkInButtons(QDialog* dialog, const ManifestPax& passenger)
{
    auto* buttons = new QHBoxLayout;
    if (passenger.walkIn) {
        auto* remove = new QPushButton(QStringLiteral("Remove passenger"));
        remove->setObjectName(QStringLiteral("terminal-remove"));
        // Closes with a code of its own, which checkIn tells apart from the outcome of the other
        // buttons. The codes start at 2 because QDialog uses 0 for rejected and 1 for accepted.
        QObject::connect(remove, &QPushButton::clicked, dialog, [dialog] { dialog->done(removeCode); });
        buttons->addWidget(remove);
    }
    // Offered only to a passenger who has a seat set, since the answer it leads to is a null seat.
    if (passenger.seat) {
        auto* automatic = new QPushButton(QStringLiteral("Seat automatically"));
        automatic->setObjectName(QStringLiteral("terminal-seat-auto"));
        QObject::connect(automatic, &QPushButton::clicked, dialog, [dialog] { dialog->done(seatCode); });
        buttons->addWidget(automatic);
    }
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("dialog-cancel"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* save = new QPushButton(QStringLiteral("Checked in"));
    save->setObjectName(QStringLiteral("terminal-save"));
    save->setProperty("filled", true);
    // Enter in a field confirms; else it would press the first button of the dialog.
    save->setDefault(true);
    QObject::connect(save, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    return buttons;
}

// The check-in dialog, built outside the coroutine that waits for it: the compiler fails on
// this many lambdas inside a coroutine's body.
static std::pair<QDialog*, std::shared_ptr<TerminalDesk::CheckInForm>> buildCheckIn(QWidget* context, const ManifestPax& passenger,
                                                                               const QList<LineStopTime>& stops)
{
    // The form starts from the passenger's present data and is shared by the handlers and the
    // caller. The handlers own it but it holds no widget, so it frees itself once the dialog and
    // the waiting coroutine have let go.
    auto form = std::make_shared<TerminalDesk::CheckInForm>(TerminalDesk::CheckInForm::of(passenger));
    auto* dialog = terminalDialogFrame(context, passenger.name, QStringLiteral("terminal-checkin"));
    auto* outer = new QVBoxLayout(dialog);
    auto* title = new QLabel(passenger.name);
    title->setObjectName(QStringLiteral("dialog-title"));
    outer->addWidget(title);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // The booked mass is explained by where it came from. With 80 declared and 86 booked the line
    // names both; with nothing declared it names the 86 alone, as a standard mass.
    const QString booked = passenger.declaredKg
                               ? QStringLiteral("Gave ") + TerminalDesk::kg(passenger.declaredKg->toDouble()) + QStringLiteral(": ")
                                     + TerminalDesk::kg(passenger.massKg.toDouble()) + QStringLiteral(" booked with the allowance.")
                               : QStringLiteral("Gave no weight: ") + TerminalDesk::kg(passenger.massKg.toDouble())
                                     + QStringLiteral(" standard mass booked.");
    l->addWidget(TerminalUi::text(booked, {}, QStringLiteral("terminal-checkin-booked"), true));

    l->addWidget(new QLabel(QStringLiteral("Gender")));
    // A gender other than M or F gives -1, which leaves both buttons up. The way back is the same:
    // clearing the choice reports -1 and stores an empty string.
    const int genderIndex = form->gender == u"M" ? 0 : form->gender == u"F" ? 1 : -1;
    l->addWidget(terminalDialogSegments({QStringLiteral("M"), QStringLiteral("F")}, genderIndex, QStringLiteral("terminal-gender"),
                                        [form](int i) { form->gender = i == 0 ? QStringLiteral("M") : i == 1 ? QStringLiteral("F") : QString(); },
                                        true));
    addCheckInDocument(l, dialog, form);

    // Both masses go into the form as typed, with no parsing at this point. The fields are filled
    // before their handlers are connected, so only later edits write to the form.
    auto* weighed = terminalDialogKgField(l, QStringLiteral("Weighed with clothing and hand baggage"), QStringLiteral("terminal-weighed"));
    weighed->setText(form->weighed);
    QObject::connect(weighed, &QLineEdit::textChanged, dialog, [form](const QString& t) { form->weighed = t; });
    auto* bag = terminalDialogKgField(l, QStringLiteral("Checked baggage"), QStringLiteral("terminal-bag"));
    bag->setText(form->bag);
    QObject::connect(bag, &QLineEdit::textChanged, dialog, [form](const QString& t) { form->bag = t; });

    addCheckInSpecial(l, dialog, form);
    // A flight of two stops has a single leg, so there is nothing to choose and the form's from
    // and to stay as they were.
    if (stops.size() >= 3) addCheckInStops(l, dialog, form, stops);
    // The buttons are added to the outer layout, outside the scroll area, so they stay in view
    // however long the fields become.
    outer->addLayout(checkInButtons(dialog, passenger));
    dialog->resize(460, 640);

    return {dialog, form};
}

// Answers with the changes to send for the passenger, or nothing when cancelled. The arguments are
// taken by value because a coroutine outlives the call that started it, and references to the
// caller's objects could dangle while the dialog is open.
QCoro::Task<std::optional<JsonObject>> checkIn(QWidget* context, ManifestPax passenger, QList<LineStopTime> stops)
{
    const auto [dialog, form] = buildCheckIn(context, passenger, stops);
    // An ending without a code counts as 0, the code for rejected. From here on the dialog pointer
    // must not be used.
    const int code = (co_await TerminalUi::runCode(dialog)).value_or(0);
    // Removing and reseating answer with their one key alone: edits made in the fields before
    // pressing either button are dropped.
    if (code == removeCode) co_return JsonObject{{"remove", true}};
    if (code == seatCode) co_return JsonObject{{"seat", nullptr}};
    if (code != QDialog::Accepted) co_return std::nullopt;
    co_return form->changes();
}

// Three outcomes have to be told apart: no value means cancelled, an empty string means the
// document was seen but no number was typed, and other text is the number, trimmed and in
// capitals. Typed as " ab123 ", it comes back as "AB123".
QCoro::Task<std::optional<QString>> askId(QWidget* context, QString name)
{
    auto* dialog = terminalDialogFrame(context, QStringLiteral("Ask for their ID"), QStringLiteral("terminal-ask-id"));
    auto* l = new QVBoxLayout(dialog);
    l->addWidget(new QLabel(QStringLiteral("Ask for their ID")));
    l->addWidget(TerminalUi::text(name + QStringLiteral(" has no identity card on file. Ask to see it.")));
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("terminal-ask-id-number"));
    field->setPlaceholderText(QStringLiteral("Document number (optional)"));
    l->addWidget(field);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("dialog-cancel"));
    auto* seen = new QPushButton(QStringLiteral("ID seen, check in"));
    seen->setObjectName(QStringLiteral("terminal-id-seen"));
    seen->setProperty("filled", true);
    seen->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(seen);
    l->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(seen, &QPushButton::clicked, dialog, &QDialog::accept);
    QString typed;
    // The text is copied while the dialog is finishing, as the field is gone by the time the
    // coroutine goes on. Holding typed by reference works because it lives in the coroutine's
    // frame, which stays in place while it waits.
    QObject::connect(dialog, &QDialog::finished, field, [&typed, field] { typed = field->text(); });
    if (!(co_await TerminalUi::run(dialog)).value_or(false)) co_return std::nullopt;
    co_return typed.trimmed().toUpper();
}

// Answers with the cargo entered, or nothing when cancelled. Kind, hold and stops are written to
// the shared item as they are chosen; mass, note and id are filled in only when Add is accepted.
QCoro::Task<std::optional<CargoItem>> cargo(QWidget* context, QList<LineStopTime> stops)
{
    auto item = std::make_shared<CargoItem>();
    auto* dialog = terminalDialogFrame(context, QStringLiteral("Cargo"), QStringLiteral("terminal-cargo"));
    auto* l = new QVBoxLayout(dialog);
    l->addWidget(new QLabel(QStringLiteral("Cargo")));
    auto* kg = terminalDialogKgField(l, QStringLiteral("Weighed mass"), QStringLiteral("cargo-kg"));
    kg->setFocus();
    // The button's number is used as an index into allCargoKinds, so the labels must stand in the
    // same order as that list. No callback runs for the button chosen at the start: until a click
    // the item keeps its default kind. The hold buttons below follow the same two rules with
    // allCargoHolds.
    l->addWidget(terminalDialogSegments({label(CargoKind::other), label(CargoKind::medicine)}, 0, QStringLiteral("cargo-kind"),
                                        [item](int i) { item->kind = allCargoKinds[std::max(0, i)]; }));
    auto* note = new QLineEdit;
    note->setObjectName(QStringLiteral("cargo-note"));
    note->setPlaceholderText(QStringLiteral("What it is (optional)"));
    l->addWidget(note);
    l->addWidget(terminalDialogSegments({label(CargoHold::front), label(CargoHold::rear)}, 0, QStringLiteral("cargo-hold"),
                                        [item](int i) { item->hold = allCargoHolds[std::max(0, i)]; }));
    // Works like the stops of the check-in dialog: entries carry stop indexes, unloading lies
    // after loading, and an empty item->to means the last stop.
    if (stops.size() >= 3) {
        auto* loaded = new QComboBox;
        loaded->setObjectName(QStringLiteral("cargo-from"));
        auto* unloaded = new QComboBox;
        unloaded->setObjectName(QStringLiteral("cargo-to"));
        for (int i = 0; i + 1 < stops.size(); ++i) loaded->addItem(stops[i].name, i);
        const auto fill = [item, unloaded, stops] {
            unloaded->clear();
            for (int i = item->from + 1; i < stops.size(); ++i) unloaded->addItem(stops[i].name, i);
            unloaded->setCurrentIndex(unloaded->findData(item->to.value_or(int(stops.size()) - 1)));
        };
        fill();
        QObject::connect(loaded, &QComboBox::activated, dialog, [item, loaded, fill](int i) {
            item->from = loaded->itemData(i).toInt();
            // An unloading stop not after the new loading stop is dropped before the list is
            // refilled. Loaded at 0 and unloaded at 1, then moved to load at 1, it falls back to
            // the last stop.
            if (item->to && *item->to <= item->from) item->to = std::nullopt;
            fill();
        });
        QObject::connect(unloaded, &QComboBox::activated, dialog, [item, unloaded, stops](int i) {
            const int to = unloaded->itemData(i).toInt();
            item->to = to == int(stops.size()) - 1 ? std::nullopt : std::optional<int>(to);
        });
        l->addWidget(new QLabel(QStringLiteral("Loaded at")));
        l->addWidget(loaded);
        l->addWidget(new QLabel(QStringLiteral("Unloaded at")));
        l->addWidget(unloaded);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("dialog-cancel"));
    auto* add = new QPushButton(QStringLiteral("Add"));
    add->setObjectName(QStringLiteral("cargo-add"));
    add->setProperty("filled", true);
    add->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(add);
    l->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // A missing, zero or negative mass keeps the dialog open.
    QObject::connect(add, &QPushButton::clicked, dialog, [dialog, kg, note, item] {
        const auto mass = Numbers::parseReal(kg->text());
        if (!mass || *mass <= 0) return;
        // Filled in before accept(), while the fields still exist. The id is taken only after the
        // mass has passed, so a refused press of Add uses none up.
        item->kg = *mass;
        item->note = note->text().trimmed();
        item->id = TerminalIds::cargo();
        dialog->accept();
    });
    if (!(co_await TerminalUi::run(dialog)).value_or(false)) co_return std::nullopt;
    co_return *item;
}

} // namespace TerminalDialogs

// --- Passenger not booked ---

PassengerDialog::PassengerDialog(QWidget* context, Repo& repo, std::shared_ptr<ApiClient> client, QList<ManifestPax> adults,
                                 QString flightId, bool booking)
    : QDialog(context ? context->window() : nullptr), repo_(repo), client_(std::move(client)), adults_(std::move(adults)),
      flightId_(std::move(flightId)), booking_(booking)
{
    // The kind buttons stay at the top, body_ holds the part that changes with the kind, and the
    // weight and other common fields stay below. What is typed into the common fields therefore
    // survives a change of kind.
    setObjectName(QStringLiteral("terminal-walkin"));
    setWindowTitle(booking_ ? QStringLiteral("Book a passenger") : QStringLiteral("Passenger not booked"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(420);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(new QLabel(windowTitle()));
    // The button's number is cast straight to Kind, so the labels must keep the order of that
    // enum's values.
    outer->addWidget(terminalDialogSegments({QStringLiteral("New"), QStringLiteral("Registered"), QStringLiteral("Company")}, 0,
                                            QStringLiteral("walkin-kind"), [this](int i) { setKind(Kind(std::max(0, i))); }));
    body_ = new QVBoxLayout;
    outer->addLayout(body_);
    // Created once and owned by the dialog; redraw() moves it into and out of the changing part,
    // so the typed name is kept. The handler uses add_, which is created further down, so no text
    // may be set here before then.
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("walkin-name"));
    name_->setPlaceholderText(QStringLiteral("Name"));
    connect(name_, &QLineEdit::textChanged, this, [this] { add_->setEnabled(canAdd()); });
    auto* common = new QVBoxLayout;
    weight_ = terminalDialogKgField(common,
                                    booking_ ? QStringLiteral("Weight the passenger gave")
                                             : QStringLiteral("Weighed with clothing and hand baggage"),
                                    QStringLiteral("walkin-kg"));
    // A booking has no baggage field and no special category box. bag_ is therefore not created in
    // that mode, and code reading it must check booking_ first, as result() does by returning
    // early.
    if (!booking_) {
        bag_ = terminalDialogKgField(common, QStringLiteral("Checked baggage"), QStringLiteral("walkin-bag"));
        auto* special = new QCheckBox(QStringLiteral("Special category passenger"));
        special->setObjectName(QStringLiteral("walkin-special"));
        connect(special, &QCheckBox::toggled, this, [this](bool on) { special_ = on; });
        common->addWidget(special);
    }
    outer->addLayout(common);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("dialog-cancel"));
    add_ = new QPushButton(QStringLiteral("Add"));
    add_->setObjectName(QStringLiteral("walkin-add"));
    add_->setProperty("filled", true);
    // Enter in a field adds the passenger once they can be added; it never cancels the dialog.
    add_->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(add_);
    outer->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add_, &QPushButton::clicked, this, [this] {
        if (canAdd()) accept();
    });
    // Has to come last: it uses body_, name_, weight_ and add_, and sets whether Add is enabled at
    // the start.
    redraw();
}

// Shows the dialog and answers with result(), or nothing when it is cancelled.
QCoro::Task<std::optional<JsonObject>> PassengerDialog::ask(QWidget* context, Repo& repo, std::shared_ptr<ApiClient> client,
                                                            QList<ManifestPax> adults, QString flightId, bool booking)
{
    auto* dialog = new PassengerDialog(context, repo, std::move(client), std::move(adults), std::move(flightId), booking);
    std::optional<JsonObject> answer;
    // The answer is built on the accepted signal, while the members and fields still exist. Called
    // through a PassengerDialog pointer, result() is the JSON builder of this class, which hides
    // the integer result() of QDialog.
    connect(dialog, &QDialog::accepted, dialog, [dialog, &answer] { answer = dialog->result(); });
    if (!(co_await TerminalUi::run(dialog)).value_or(false)) co_return std::nullopt;
    co_return answer;
}

// Looks only at what the current kind needs. A traveller chosen earlier doesn't help once the kind
// is New and the name is blank. The weight never holds up adding; left empty, it is simply not
// sent.
bool PassengerDialog::canAdd() const
{
    switch (kind_) {
    case Kind::fresh: return !name_->text().trimmed().isEmpty();
    case Kind::registered: return traveller_.has_value();
    case Kind::company: return person_.has_value();
    }
    return false;
}

// Choices made under the other kinds are kept, so going back shows them again; canAdd() and
// result() ignore them in the meantime.
void PassengerDialog::setKind(Kind kind)
{
    kind_ = kind;
    redraw();
}

// Writes who the passenger is by the current kind alone, then the masses. A mass that is empty or
// can't be parsed leaves its key out instead of sending zero.
JsonObject PassengerDialog::result() const
{
    JsonObject o;
    if (kind_ == Kind::fresh) {
        o["name"] = toJson(name_->text().trimmed());
        o["category"] = toJson(key(category_));
        // lapAdult_ survives a change of category, so it is sent only while the category is
        // infant. Choosing an adult's lap and then switching to child sends no withTravellerId.
        if (category_ == PaxCategory::infant && lapAdult_) o["withTravellerId"] = toJson(*lapAdult_);
    } else if (kind_ == Kind::registered && traveller_) {
        o["travellerId"] = traveller_->contains("id") ? traveller_->at("id") : Json("");
    } else if (kind_ == Kind::company && person_) {
        o["userId"] = toJson(person_->id());
    }
    // The same field means different things by mode: 80 typed for a booking is sent as declaredKg,
    // and at check-in as weighedKg.
    if (booking_) {
        if (const auto kg = Numbers::parseReal(weight_->text())) o["declaredKg"] = *kg;
        return o;
    }
    if (const auto kg = Numbers::parseReal(weight_->text())) o["weighedKg"] = *kg;
    if (const auto kg = Numbers::parseReal(bag_->text())) o["bagKg"] = *kg;
    if (special_) o["special"] = true;
    return o;
}

// Runs on each edit of the search field. Fewer than two characters after trimming, or no client,
// empties the results without asking the server.
void PassengerDialog::find(const QString& text)
{
    searchText_ = text;
    const QString q = text.trimmed();
    if (!client_ || q.size() < 2) {
        results_.clear();
        redraw();
        return;
    }
    // Each search takes the next number and compares it when its answer arrives. If search 5 for
    // "An" answers after search 6 for "Ann" has started, 5 no longer matches and its list is
    // dropped.
    const int number = ++search_;
    // The lambda captures nothing and takes all it needs as parameters: those are copied into the
    // coroutine's frame, while captures would die with the lambda object at the end of this
    // statement. self is a plain pointer, so the life token has to be tested before self is read
    // after the wait.
    [](PassengerDialog* self, LifeGuard::Token alive, int number, std::shared_ptr<ApiClient> client, QString flightId,
       QString q) -> QCoro::Task<> {
        // A failed search finds nobody.
        const CallResult<JsonObject> answer = co_await tryCall(TerminalApi::travellers(client, flightId, q));
        // Stays empty when the answer has no array of travellers, and entries that aren't objects
        // are skipped.
        QList<JsonObject> found;
        if (answer)
            if (const Json* list = answer->if_contains("travellers"); list && list->is_array())
                for (const Json& item : list->as_array())
                    if (item.is_object()) found.append(item.as_object());
        // A closed dialog or a newer search leaves this answer unused.
        if (!*alive || self->search_ != number) co_return;
        self->results_ = found;
        self->redraw();
    }(this, life_.token(), number, client_, flightId_, q);
}

// Waits for the person picker. Dismissing it keeps the person chosen before, and the guarded
// pointer covers the dialog closing in the meantime.
QCoro::Task<> PassengerDialog::pickCompanyPerson()
{
    QPointer<PassengerDialog> self(this);
    const auto picked = co_await pickPerson(this, repo_, QStringLiteral("Who flies as a passenger?"), std::nullopt, true);
    if (!self || !picked) co_return;
    self->person_ = *picked;
    self->redraw();
}

namespace {

// A traveller's category, the weight they gave and whether documents are uploaded.
QString passengerDialogSubtitle(const JsonObject& t, bool chosen)
{
    // Used for a search result and for the chosen traveller. In the results a weight of 71.6 is
    // rounded to "gave 72 kg" and documents are mentioned if there are some; for the chosen one
    // the weight goes through TerminalDesk::kg and the documents are left out.
    QStringList parts;
    parts.append(label(parsePaxCategory(t.contains("category") ? t.at("category") : Json())));
    const Json* w = t.if_contains("weightKg");
    if (w && w->is_number())
        parts.append(chosen ? QStringLiteral("gave ") + TerminalDesk::kg(w->to_number<double>())
                            : QStringLiteral("gave %1 kg").arg(std::llround(w->to_number<double>())));
    const Json* d = t.if_contains("documents");
    if (!chosen && d && d->is_number() && d->to_number<double>() > 0) parts.append(QStringLiteral("documents uploaded"));
    return parts.join(QStringLiteral(" · "));
}

QString passengerDialogName(const JsonObject& t)
{
    // A missing name, or one that isn't text, gives an empty string.
    return t.contains("name") && t.at("name").is_string() ? toQString(t.at("name").as_string()) : QString();
}

} // namespace

// Throws away the part for the previous kind and builds the current one from the members, so
// whatever must survive a redraw has to be stored in a member first.
void PassengerDialog::redraw()
{
    if (kindPart_) {
        // The name field is taken out before its container goes; as a child it would be deleted
        // along with it, leaving name_ dangling.
        if (name_->parent() == kindPart_) name_->setParent(this);
        name_->hide();
        // Deleted later and not at once, because redraw() is often called from a click on a button
        // inside this very part, and that button must outlive its own signal. Hiding it keeps the
        // old part from showing beside the new one until then.
        kindPart_->deleteLater();
        kindPart_->hide();
    }
    kindPart_ = new QWidget;
    kindPart_->setObjectName(QStringLiteral("walkin-part"));
    auto* l = new QVBoxLayout(kindPart_);
    l->setContentsMargins(0, 0, 0, 0);
    switch (kind_) {
    case Kind::fresh: addFreshPart(l); break;
    case Kind::registered:
        if (traveller_) addChosenTraveller(l);
        else addTravellerSearch(l);
        break;
    case Kind::company: addCompanyPart(l); break;
    }
    body_->addWidget(kindPart_);
    if (auto* help = findChild<QLabel*>(QStringLiteral("walkin-kg-help"))) help->deleteLater();
    // The help under the weight says what an empty field stands for.
    if (auto* w = weight_) {
        w->setPlaceholderText(kind_ == Kind::fresh ? QStringLiteral("Empty: the standard mass")
                                                   : QStringLiteral("Empty: the weight they gave, plus the allowance"));
        w->setToolTip(w->placeholderText());
    }
    // Repeated at each redraw, because what canAdd() asks for changes with the kind and with the
    // person chosen.
    add_->setEnabled(canAdd());
}

// A new passenger: the name, the category, and for an infant the adult whose lap it sits on.
void PassengerDialog::addFreshPart(QVBoxLayout* l)
{
    // Qt hides a widget when its parent changes, so the field has to be shown again after the
    // move.
    name_->setParent(kindPart_);
    name_->show();
    l->addWidget(name_);
    name_->setFocus();
    // The category serves as the chosen button's number, and the number as an index into
    // allPaxCategories, so the labels, the enum and that list must share one order. The redraw is
    // what makes the lap choice appear or vanish.
    l->addWidget(terminalDialogSegments({label(PaxCategory::adult), label(PaxCategory::child), label(PaxCategory::infant)},
                                        int(category_), QStringLiteral("walkin-category"), [this](int i) {
                                            category_ = allPaxCategories[std::max(0, i)];
                                            redraw();
                                        }));
    // With no adults to choose from, an infant can still be added, and the answer then names no
    // lap.
    if (category_ != PaxCategory::infant || adults_.isEmpty()) return;
    l->addWidget(new QLabel(QStringLiteral("On the lap of")));
    auto* lap = new QComboBox;
    lap->setObjectName(QStringLiteral("walkin-lap"));
    // The blank first entry, with an empty id, stands for no adult chosen and is stored as no
    // value.
    lap->addItem(QString(), QString());
    for (const ManifestPax& a : adults_) lap->addItem(a.name, a.id);
    // An adult no longer in the list gives -1, which is raised to 0, the blank entry. With two
    // adults listed and the second one stored, row 2 is selected.
    lap->setCurrentIndex(lapAdult_ ? std::max(0, lap->findData(*lapAdult_)) : 0);
    connect(lap, &QComboBox::activated, this, [this, lap](int i) {
        const QString id = lap->itemData(i).toString();
        lapAdult_ = id.isEmpty() ? std::nullopt : std::optional(id);
    });
    l->addWidget(lap);
}

void PassengerDialog::addChosenTraveller(QVBoxLayout* l)
{
    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->addWidget(TerminalUi::text(passengerDialogName(*traveller_), {}, QStringLiteral("walkin-chosen")));
    texts->addWidget(TerminalUi::text(passengerDialogSubtitle(*traveller_, true), {}, {}, true));
    row->addLayout(texts, 1);
    auto* change = new QPushButton(QStringLiteral("Change"));
    change->setObjectName(QStringLiteral("walkin-change"));
    // Clearing the traveller brings the search back with its text and results, which are still
    // held in members, and disables Add until someone is chosen.
    connect(change, &QPushButton::clicked, this, [this] {
        traveller_.reset();
        redraw();
    });
    row->addWidget(change);
    l->addLayout(row);
}

// The search among the people registered on the website, and what it found.
void PassengerDialog::addTravellerSearch(QVBoxLayout* l)
{
    // Each answer rebuilds this field, so it starts from the stored text and takes the focus again
    // below, letting the user type on.
    auto* search = new QLineEdit(searchText_);
    search->setObjectName(QStringLiteral("walkin-search"));
    search->setPlaceholderText(QStringLiteral("Name of the passenger"));
    l->addWidget(search);
    l->addWidget(TerminalUi::text(QStringLiteral("People registered on the website"), {}, {}, true));
    // textEdited is sent for the user's typing only, so text set by code starts no search.
    connect(search, &QLineEdit::textEdited, this, [this](const QString& t) { find(t); });
    search->setFocus();
    for (int i = 0; i < results_.size(); ++i) {
        // The click handler keeps its own copy of the record, since a later search may replace
        // results_.
        const JsonObject t = results_[i];
        auto* b = new QPushButton;
        b->setObjectName(QStringLiteral("walkin-result-") + QString::number(i));
        b->setFlat(true);
        b->setText(passengerDialogName(t) + QStringLiteral("\n") + passengerDialogSubtitle(t, false));
        connect(b, &QPushButton::clicked, this, [this, t] {
            traveller_ = t;
            redraw();
        });
        l->addWidget(b);
    }
    // Text under two characters starts no search, so the empty list isn't reported as nobody
    // found.
    if (searchText_.trimmed().size() >= 2 && results_.isEmpty())
        l->addWidget(TerminalUi::text(QStringLiteral("Nobody found."), {}, QStringLiteral("walkin-nobody")));
}

// A person of the company, with the weight in their profile.
void PassengerDialog::addCompanyPart(QVBoxLayout* l)
{
    auto* b = new QPushButton;
    b->setObjectName(QStringLiteral("walkin-person"));
    b->setFlat(true);
    QString subtitle = QStringLiteral("Crew and staff with the app");
    // The weight from the profile is only shown here; result() sends the person's id and, if one
    // was typed, the weight from the field.
    if (person_) {
        const auto w = person_->record().real("weight");
        subtitle = w ? QStringLiteral("Weight ") + TerminalDesk::kg(*w) + QStringLiteral(" in their profile")
                     : QStringLiteral("No weight in their profile");
    }
    b->setText((person_ ? person_->fullName() : QStringLiteral("Choose a person")) + QStringLiteral("\n") + subtitle);
    // Started without waiting: the coroutine redraws this part itself once a person has been
    // picked.
    connect(b, &QPushButton::clicked, this, [this] { pickCompanyPerson(); });
    l->addWidget(b);
}
