/*
 * Shows the rows of a cabin as boxes with one chip per station and turns each edit into a complete
 * new list of rows for the changed action. Label and arm fields build that list directly, while
 * the station and removal buttons start a coroutine that asks first and calls the action only on a
 * yes. Nothing here writes back to rows_, so each handler works on the rows the editor was built
 * with. The owner has to build a new editor from the list it receives, or a second edit starts
 * again from the old rows and drops the first.
 */
#include "ui/admin/cabin_rows_editor.h"

#include "ui/admin/envelope_values.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// There is no default case, so a compiler that checks switches can point out a newly added kind.
// The last return serves a value outside the enumeration.
QString cabinKindIcon(MbStationKind kind)
{
    switch (kind) {
    case MbStationKind::seat: return QStringLiteral("event_seat");
    case MbStationKind::stretcher: return QStringLiteral("airline_seat_flat");
    case MbStationKind::equipment: return QStringLiteral("medical_services");
    }
    return QStringLiteral("event_seat");
}

// The parameters are taken by value because a coroutine keeps them in its own frame: rows, indices
// and action stay valid while the dialog is open, even if the button that started it goes away.
// The same holds for the three coroutines below. The indices fit because they were made from this
// very list.
QCoro::Task<> cabinEditExisting(QPointer<QWidget> context, QList<MbRow> rows, int row, int index, CabinRowsChanged changed)
{
    const auto edited = co_await editCabinStation(context, rows[row].stations[index]);
    if (!edited) co_return;
    rows[row].stations[index] = *edited;
    changed(rows);
}

QCoro::Task<> cabinAddStation(QPointer<QWidget> context, QList<MbRow> rows, int row, CabinRowsChanged changed)
{
    // The proposal counts the stations of the whole cabin, not just those of this row; the
    // finished station is then appended as the last one of the row.
    const auto edited = co_await editCabinStation(context, CabinRowsEditor::proposedStation(rows));
    if (!edited) co_return;
    rows[row].stations.append(*edited);
    changed(rows);
}

QCoro::Task<> cabinRemoveStation(QPointer<QWidget> context, QList<MbRow> rows, int row, int index, CabinRowsChanged changed)
{
    // s refers into rows, so it may be used for the question but no longer after removeAt.
    const MbStation& s = rows[row].stations[index];
    const bool ok = co_await confirm(context, QStringLiteral("Remove seat ") + s.label + QStringLiteral("?"),
                                     QStringLiteral("It is taken off ") + rows[row].label + QStringLiteral(" of this configuration."),
                                     QStringLiteral("Remove"));
    if (!ok) co_return;
    rows[row].stations.removeAt(index);
    changed(rows);
}

QCoro::Task<> cabinRemoveRow(QPointer<QWidget> context, QList<MbRow> rows, int row, CabinRowsChanged changed)
{
    // The stations live inside the row, so removing it takes them along; the question says how
    // many before anything changes.
    const qsizetype n = rows[row].stations.size();
    const QString message = n == 0 ? QStringLiteral("The row has no seats.")
                                   : QStringLiteral("Its %1 seats and stations go too.").arg(n);
    const bool ok = co_await confirm(context, QStringLiteral("Remove ") + rows[row].label + QStringLiteral("?"), message,
                                     QStringLiteral("Remove"));
    if (!ok) co_return;
    rows.removeAt(row);
    changed(rows);
}

} // namespace

CabinRowsEditor::CabinRowsEditor(QList<MbRow> rows, CabinRowsChanged changed, const QString& key, QWidget* parent)
    : QWidget(parent), rows_(std::move(rows)), changed_(std::move(changed))
{
    setObjectName(key);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int r = 0; r < rows_.size(); ++r) {
        const MbRow& row = rows_[r];
        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("cabin-row-%1").arg(r));
        box->setFrameShape(QFrame::StyledPanel);
        auto* boxLayout = new QVBoxLayout(box);
        auto* line = new QHBoxLayout;
        // The lambdas capture these copies. QList shares its data until it is written to, so a
        // copy per button costs little, and changing next leaves the snapshot held by the others
        // untouched.
        const QList<MbRow> all = rows_;
        const CabinRowsChanged hand = changed_;
        auto* label = new AutoField(
            row.label,
            [all, r, hand](const QString& text) {
                QList<MbRow> next = all;
                next[r].label = text.trimmed();
                hand(next);
            },
            AutoFieldOptions{.label = QStringLiteral("Row"), .dense = true});
        label->setObjectName(QStringLiteral("row-label-%1-%2").arg(r).arg(row.label));
        auto* arm = new AutoField(
            MbEdit::fmt(row.arm),
            [all, r, hand](const QString& text) {
                QList<MbRow> next = all;
                // The row arm is not optional: when parseNumber gives no value, the row is handed
                // on with arm 0.
                next[r].arm = MbEdit::parseNumber(text).value_or(0);
                hand(next);
            },
            AutoFieldOptions{.label = QStringLiteral("Arm"), .unit = QStringLiteral("mm"), .keyboard = KeyboardKind::decimal,
                             .dense = true});
        arm->setObjectName(QStringLiteral("row-arm-%1-%2").arg(r).arg(MbEdit::fmt(row.arm)));
        auto* bin = new QToolButton;
        bin->setObjectName(QStringLiteral("row-remove-%1").arg(r));
        bin->setIcon(materialIcon(QStringLiteral("delete_outline")));
        bin->setToolTip(QStringLiteral("Remove row"));
        // The free coroutine gets copies of the captures. A lambda that was itself a coroutine
        // would read its captures from the lambda object after each wait, and that object may be
        // gone by then.
        connect(bin, &QToolButton::clicked, this, [this, all, r, hand] { cabinRemoveRow(QPointer<QWidget>(this), all, r, hand); });
        line->addWidget(label, 1);
        line->addWidget(arm, 1);
        line->addWidget(bin);
        boxLayout->addLayout(line);

        auto* chips = new QWidget;
        auto* flow = new FlowLayout(chips, 6, 6);
        for (int s = 0; s < row.stations.size(); ++s) {
            auto* chip = new QWidget;
            auto* chipLayout = new QHBoxLayout(chip);
            chipLayout->setContentsMargins(0, 0, 0, 0);
            chipLayout->setSpacing(0);
            auto* open = new QPushButton(materialIcon(cabinKindIcon(row.stations[s].kind)), chipText(row.stations[s]));
            open->setObjectName(QStringLiteral("station-%1-%2").arg(r).arg(s));
            connect(open, &QPushButton::clicked, this,
                    [this, all, r, s, hand] { cabinEditExisting(QPointer<QWidget>(this), all, r, s, hand); });
            auto* del = new QToolButton;
            del->setObjectName(QStringLiteral("station-remove-%1-%2").arg(r).arg(s));
            del->setIcon(materialIcon(QStringLiteral("close")));
            connect(del, &QToolButton::clicked, this,
                    [this, all, r, s, hand] { cabinRemoveStation(QPointer<QWidget>(this), all, r, s, hand); });
            chipLayout->addWidget(open);
            chipLayout->addWidget(del);
            flow->addWidget(chip);
        }
        auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Seat or station"));
        add->setObjectName(QStringLiteral("station-add-%1").arg(r));
        connect(add, &QPushButton::clicked, this, [this, all, r, hand] { cabinAddStation(QPointer<QWidget>(this), all, r, hand); });
        flow->addWidget(add);
        boxLayout->addWidget(chips);
        layout->addWidget(box);
    }
    auto* addRow = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add cabin row"));
    addRow->setObjectName(QStringLiteral("row-add"));
    addRow->setFlat(true);
    connect(addRow, &QPushButton::clicked, this, [this] { changed_(withRowAdded(rows_)); });
    layout->addWidget(addRow, 0, Qt::AlignLeft);
}

// Works from the last row of the list, not from the greatest arm. An empty cabin gets "row 1" at
// 4000, the next call adds "row 2" at 4600.
QList<MbRow> CabinRowsEditor::withRowAdded(const QList<MbRow>& rows)
{
    QList<MbRow> out = rows;
    out.append(MbRow{.label = QStringLiteral("row %1").arg(rows.size() + 1), .arm = rows.isEmpty() ? 4000 : rows.last().arm + 600,
                     .stations = {}});
    return out;
}

// With two stations in one row and three in the next the proposal is S6, whichever row asked for
// it. Code and label are equal, so the dialog opens with an empty name field.
MbStation CabinRowsEditor::proposedStation(const QList<MbRow>& rows)
{
    qsizetype n = 0;
    for (const MbRow& r : rows) n += r.stations.size();
    const QString code = QStringLiteral("S%1").arg(n + 1);
    return MbStation{.id = code, .label = code, .kind = MbStationKind::seat};
}

// Leaves out what is not set: a seat S1 with lateral arm 0, preference 2 and an exit beside it
// reads "S1 · #2 · exit".
QString CabinRowsEditor::chipText(const MbStation& s)
{
    QStringList parts{s.label};
    if (s.bl != 0) parts << QStringLiteral("BL ") + MbEdit::fmt(s.bl);
    if (s.preference) parts << QStringLiteral("#%1").arg(*s.preference);
    if (s.nearExit) parts << QStringLiteral("exit");
    return parts.join(QStringLiteral(" · "));
}

// Fills a form from the station, opens it without blocking and waits on result until one of three
// handlers completes it: the action button with a station, or the finished and destroyed signals
// with none.
QCoro::Task<std::optional<MbStation>> editCabinStation(QWidget* context, MbStation station)
{
    auto* dialog = new AskDialog(context, QStringLiteral("Seat or station"), QStringLiteral("OK"));
    dialog->setObjectName(QStringLiteral("station-dialog"));
    auto* body = new QWidget(dialog);
    auto* form = new QFormLayout(body);
    auto* code = new QLineEdit(station.id);
    code->setObjectName(QStringLiteral("station-code"));
    code->setPlaceholderText(QStringLiteral("S1"));
    // A label equal to the code shows as an empty name, and an empty name is stored as the code
    // again. Changing code S1 to S4 with the name left empty therefore changes the label to S4 as
    // well.
    auto* name = new QLineEdit(station.label == station.id ? QString() : station.label);
    name->setObjectName(QStringLiteral("station-name"));
    auto* kind = new QComboBox;
    kind->setObjectName(QStringLiteral("station-kind"));
    // The order of these items is a rule: the index is set from the numeric value of the kind and
    // read back through allMbStationKinds, so all three must list seat, stretcher and equipment
    // alike.
    kind->addItem(QStringLiteral("Seat"));
    kind->addItem(QStringLiteral("Stretcher"));
    kind->addItem(QStringLiteral("Equipment"));
    kind->setCurrentIndex(static_cast<int>(station.kind));
    auto* maxKg = new QLineEdit(MbEdit::fmt(station.maxKg));
    maxKg->setObjectName(QStringLiteral("station-max"));
    auto* bl = new QLineEdit(station.bl == 0 ? QString() : MbEdit::fmt(station.bl));
    bl->setObjectName(QStringLiteral("station-bl"));
    bl->setToolTip(QStringLiteral("Right +, left −"));
    auto* arm = new QLineEdit(MbEdit::fmt(station.arm));
    arm->setObjectName(QStringLiteral("station-arm"));
    arm->setToolTip(QStringLiteral("Only when it differs from the row arm"));
    auto* preference = new QLineEdit(station.preference ? QString::number(*station.preference) : QString());
    preference->setObjectName(QStringLiteral("station-preference"));
    preference->setToolTip(QStringLiteral("1 is filled first at check-in"));
    auto* exit = new ToggleSwitch;
    exit->setObjectName(QStringLiteral("station-exit"));
    exit->setChecked(station.nearExit);
    auto* exitNote = new QLabel(QStringLiteral("No children, infants or special category passengers here"));
    exitNote->setWordWrap(true);
    form->addRow(QStringLiteral("Code"), code);
    form->addRow(QStringLiteral("Name on the loadsheet (optional)"), name);
    form->addRow(QStringLiteral("Kind"), kind);
    form->addRow(QStringLiteral("Max mass (optional) kg"), maxKg);
    form->addRow(QStringLiteral("Lateral arm (BL) mm"), bl);
    form->addRow(QStringLiteral("Own arm (optional) mm"), arm);
    form->addRow(QStringLiteral("Preferred order (optional)"), preference);
    form->addRow(QStringLiteral("Next to an exit"), exit);
    form->addRow(exitNote);
    // setRowVisible hides a field together with its label; the note spans the form and has no
    // label.
    const auto seatOnly = [form, preference, exit, exitNote](int index) {
        const bool seat = index == 0;
        form->setRowVisible(preference, seat);
        form->setRowVisible(exit, seat);
        exitNote->setVisible(seat);
    };
    // Called once by hand, because the index was set before the signal is connected and a
    // stretcher would otherwise open with the seat fields showing.
    seatOnly(kind->currentIndex());
    QObject::connect(kind, &QComboBox::currentIndexChanged, dialog, seatOnly);
    dialog->setBody(body);

    ModalResult<MbStation> result;
    // Drops the connections from the button to the dialog, so that a click with an empty code can
    // leave the dialog open. This has to come before the connect below, which also names the
    // dialog as receiver and would be cut too.
    QObject::disconnect(dialog->actionButton(), nullptr, dialog, nullptr);
    QObject::connect(dialog->actionButton(), &QPushButton::clicked, dialog, [=] {
        const QString c = code->text().trimmed();
        if (c.isEmpty()) return;
        // Starts from a fresh station, not from the one passed in. A field added to MbStation
        // needs a form row or a copy here, or every edit sets it back to its default.
        MbStation out;
        out.id = c;
        out.label = name->text().trimmed().isEmpty() ? c : name->text().trimmed();
        // A combo box without a selection has index -1; the clamp turns that into 0, a seat, and
        // keeps the array access in range.
        out.kind = allMbStationKinds[static_cast<std::size_t>(std::clamp(kind->currentIndex(), 0, 2))];
        out.maxKg = MbEdit::parseNumber(maxKg->text());
        out.bl = MbEdit::parseNumber(bl->text()).value_or(0);
        // Mass and own arm stay unset when there is no number, whereas the lateral arm becomes 0,
        // which the form shows as empty next time.
        out.arm = MbEdit::parseNumber(arm->text());
        // Hidden fields keep their contents, so they are read for seats only: a seat turned into a
        // stretcher loses its preference and exit mark. A preference that is no whole number, such
        // as "2.5" or empty text, is left unset.
        if (out.kind == MbStationKind::seat) {
            out.nearExit = exit->isChecked();
            bool ok = false;
            const int p = preference->text().trimmed().toInt(&ok);
            if (ok) out.preference = p;
        }
        // The result must be completed before accept(), which emits finished and so runs the
        // handler that completes with none. The code relies on the first completion being the one
        // that counts, and on copies of result sharing one state.
        result.complete(out);
        dialog->accept();
    });
    QObject::connect(dialog, &QDialog::finished, dialog, [result](int) { result.complete(std::nullopt); });
    // Covers a dialog deleted without being finished, for example along with its parent; otherwise
    // the coroutine would wait forever.
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    dialog->open();
    co_return co_await result;
}
