/*
 * Shows one patient's medical sheet as an editable page and keeps it in step with its record in
 * the store. The constructor creates or completes the record, then builds the page. Edits go from
 * the controls through set() to the store, and a store change comes back through the rebuild gate
 * to rebuild(). There shapeOf() decides whether the controls are refreshed through refreshers_ or
 * built again with half-typed text carried over. commits_ holds the pending writes of the text
 * inputs, run before signing and when the page goes. accessAllowed(), readOnly() and maySign()
 * read the store at each call.
 */
#include "ui/mission/medical_sheet_screen.h"
#include "ui/mission/medical_sheet_checks.h"
#include "ui/widgets/auto_field.h"

#include "flight/flight_log.h"
#include "medical/med_sheet_fields.h"
#include "medical/medical_rules.h"
#include "flight/medical_sheet.h"
#include "model/duty.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "model/number.h"
#include "services/repo.h"
#include "ui/mission/body_map.h"
#include "comms/coc_mission.h"
#include "comms/comms.h"
#include "forms/form_print.h"
#include "medical/medical_pdf.h"
#include "pdf/resources.h"
#include "services/pdf_resources.h"
#include "ui/widgets/rebuild_gate.h"
#include "ui/shared/pdf/pdf_viewer.h"
#include "ui/shared/pdf/pdf_worker.h"
#include "ui/shared/pdf/work_busy.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/field_check.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/sample_data_button.h"
#include "util/dates.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimeZone>
#include <QSet>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Set while the editor holds text not yet written to the sheet. A commit that goes through clears
// it; a refused one leaves it set, so that the next attempt still finds something to do.
const char* const medTypedProp = "medTyped";
// Typed in since the field got the focus: another device's value no longer replaces the text.
const char* const medVisitTypedProp = "medVisitTyped";
// Another device's value told below the text being typed.
const char* const medElsewhereProp = "medElsewhere";

// Whole weights lose their decimals and others keep them: 70.0 gives "70", 70.5 gives "70.5".
// fillFromPatient() compares this text with the one on the sheet, so the form has to stay the same
// from call to call.
QString medNumberText(double v)
{
    return v == std::trunc(v) ? QString::number(static_cast<qint64>(v)) : QString::number(v);
}

QPushButton* medChip(const QString& label, const QString& key, bool selected, bool locked)
{
    auto* chip = new QPushButton(label);
    chip->setObjectName(key);
    chip->setCheckable(true);
    chip->setChecked(selected);
    chip->setEnabled(!locked);
    return chip;
}

// Puts a stored state on a chip without its toggled signal, which would write the value straight
// back to the store. A null chip is accepted because the refreshers hold guarded pointers to
// controls that may be gone.
void medSetChecked(QAbstractButton* chip, bool on)
{
    if (!chip || chip->isChecked() == on) return;
    const QSignalBlocker quiet(chip);
    chip->setChecked(on);
}

// A text input of the sheet and how it follows the store.
struct MedInput {
    QWidget* box = nullptr;
    // The stored text and whether it came from the patient; ignored while typed in.
    std::function<void(const QString&, bool)> refresh;
};

// The label of a text input, with the mark of a value taken from the patient; returns the mark.
QLabel* medTextHead(QVBoxLayout* col, const MedField& field, const QString& name, bool fromPatient)
{
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(field.label + (field.unit.isEmpty() ? QString() : QStringLiteral(" (") + field.unit + u')'));
    row->addWidget(label);
    // The mark is made even when the value was typed by hand, only hidden, so that a later refresh
    // can show or hide it without building the input again.
    auto* bolt = new QLabel(QStringLiteral("AUTO"));
    bolt->setObjectName(name + QStringLiteral("-auto"));
    bolt->setToolTip(QStringLiteral("From the patient"));
    bolt->setVisible(fromPatient);
    row->addWidget(bolt);
    row->addStretch(1);
    col->addLayout(row);
    return bolt;
}

// The editor of a text input, one line or several, and how its text is read and put.
struct MedTextEditor {
    QWidget* input = nullptr;
    std::function<QString()> current;
    std::function<void(const QString&)> put;
};

// Typing marks the editor as typed in and starts the pause timer.
MedTextEditor medTextEditor(const MedField& field, const QString& value, bool locked, QTimer* timer)
{
    MedTextEditor e;
    if (field.kind == MedKind::multiline) {
        auto* edit = new QPlainTextEdit(value);
        // Room for three lines at least and eight at most; longer text scrolls inside the editor.
        edit->setMinimumHeight(edit->fontMetrics().lineSpacing() * 3 + 12);
        edit->setMaximumHeight(edit->fontMetrics().lineSpacing() * 8 + 12);
        edit->setReadOnly(locked);
        e.input = edit;
        e.current = [edit] { return edit->toPlainText(); };
        e.put = [edit](const QString& text) { edit->setPlainText(text); };
        // textChanged also fires when the program sets the text, so put() has to run with the
        // editor's signals blocked. Otherwise a value arriving from the store would count as typed
        // and be written back.
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, timer] {
            edit->setProperty(medTypedProp, true);
            edit->setProperty(medVisitTypedProp, true);
            timer->start();
        });
    } else {
        auto* edit = new QLineEdit(value);
        edit->setReadOnly(locked);
        e.input = edit;
        e.current = [edit] { return edit->text(); };
        e.put = [edit](const QString& text) { edit->setText(text); };
        // textEdited fires for the person's own keys and not for setText(). Starting a running
        // timer begins its interval again, so the save waits for a pause in the typing.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, timer] {
            edit->setProperty(medTypedProp, true);
            edit->setProperty(medVisitTypedProp, true);
            timer->start();
        });
    }
    return e;
}

// The note's link takes the other device's value instead of the person's text.
void medOffersTheirs(QWidget* input, const std::function<void(const QString&)>& put, FieldMessage* message)
{
    QPointer<QWidget> guard(input);
    QObject::connect(message, &QLabel::linkActivated, input, [guard, put, message] {
        if (!guard) return;
        // An invalid variant means that no other value is being offered, so a late click on the
        // link does nothing.
        const QVariant stored = guard->property(medElsewhereProp);
        if (!stored.isValid()) return;
        // With the flags down the field counts as untouched: a pause timer still running finds
        // nothing to commit, and later store values show again. Nothing is written here, since the
        // text taken over is the one the store already holds.
        guard->setProperty(medElsewhereProp, QVariant());
        guard->setProperty(medTypedProp, false);
        guard->setProperty(medVisitTypedProp, false);
        {
            const QSignalBlocker quiet(guard);
            put(stored.toString());
        }
        // The note with its link needs rich text; plain problems go back to automatic detection.
        message->setTextFormat(Qt::AutoText);
        message->showProblem(std::nullopt);
    });
}

// Another device's value for the field being typed in: the person's text stays, is saved when
// they leave it, and they are told the other's latest value. False when the person is not
// typing there, and the stored value may show.
bool medTellsElsewhere(QWidget* input, const QString& typed, const QString& stored, FieldMessage* message)
{
    // Two cases count as typing: text not yet saved, and text already saved by the pause timer
    // while the person is still in the field. Without the second, a value arriving a second after
    // the last key would replace the text under the cursor.
    const bool typing = input->property(medTypedProp).toBool() || (input->hasFocus() && input->property(medVisitTypedProp).toBool());
    if (!typing) return false;
    // Both sides agree, for instance because the person's own save has come back from the store,
    // so an earlier note is withdrawn. True is still returned, which leaves the text and the
    // cursor alone.
    if (typed == stored) {
        input->setProperty(medElsewhereProp, QVariant());
        message->setTextFormat(Qt::AutoText);
        message->showProblem(std::nullopt);
        return true;
    }
    // Marked as unsaved again even if the timer had already written it: the store now holds
    // something else, and the commit on leaving the field would otherwise skip the person's text.
    input->setProperty(medTypedProp, true);
    input->setProperty(medElsewhereProp, stored);
    message->setTextFormat(Qt::RichText);
    message->showProblem(changedElsewhereNote(stored));
    return true;
}

// A text input that commits 700 ms after the last key, on leaving it, and when the page goes.
// A text its check refuses is not written: leaving the field shows why, and the text stays
// there to be corrected.
MedInput medTextInput(const MedField& field, const QString& value, bool fromPatient, bool locked, const QString& name,
                      MedicalSheetChecks::Check check, std::function<void(const QString&, const Json&)> setter,
                      std::vector<std::function<void()>>& commits)
{
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    QLabel* bolt = medTextHead(col, field, name, fromPatient);
    auto* timer = new QTimer(box);
    timer->setSingleShot(true);
    timer->setInterval(700);
    MedTextEditor editor = medTextEditor(field, value, locked, timer);
    QWidget* input = editor.input;
    const std::function<QString()> current = std::move(editor.current);
    const std::function<void(const QString&)> put = std::move(editor.put);
    input->setObjectName(name);
    input->setAccessibleName(field.label);
    col->addWidget(input);
    auto* message = new FieldMessage(input, box);
    col->addWidget(message);
    // A stored value may already fail its check, so the reason shows as soon as the page is built.
    if (check) message->showProblem(check(value));
    // Copied because the lambdas below outlive the field reference handed in.
    const QString key = field.key;
    QPointer<QWidget> guard(input);
    // The pause of the timer writes a usable text quietly; leaving the field also says why one
    // is not. While another device's value is told, the text waits for the person to leave.
    auto commit = [guard, timer, current, key, setter, check, message](bool tell) {
        // This test makes a commit harmless to repeat. Leaving a line edit can reach it through
        // both focusChanged and editingFinished, and commitEdits() calls it for untouched fields
        // too; after the first write the flag is down and the rest return here.
        if (!guard || !guard->property(medTypedProp).toBool()) return;
        if (!tell && guard->property(medElsewhereProp).isValid()) return;
        timer->stop();
        guard->setProperty(medElsewhereProp, QVariant());
        const QString text = current().trimmed();
        if (check) {
            const std::optional<QString> problem = check(text);
            if (problem) {
                // The flag stays up on a refusal, so the text is tried again on leaving the field
                // and is carried over a rebuild. A pause in the middle of a number is no reason to
                // complain, hence the silence when the timer asks.
                if (tell) message->showProblem(problem);
                return;
            }
            message->showProblem(std::nullopt);
        }
        // Lowered before the setter runs, because the setter writes to the store and the resulting
        // change may come back to this very field. It then finds the text already accounted for.
        guard->setProperty(medTypedProp, false);
        message->showProblem(std::nullopt);
        // An emptied field is handed on as null, not as an empty string. Blanks count as empty,
        // since the text was trimmed above.
        setter(key, text.isEmpty() ? Json() : toJson(text));
    };
    QObject::connect(timer, &QTimer::timeout, input, [commit] { commit(false); });
    // Leaving the field saves what was typed (a line also on Return) and ends the visit's typing.
    QObject::connect(qApp, &QApplication::focusChanged, input, [guard, commit](QWidget* old, QWidget*) {
        // The signal is application-wide and reports each move of the focus, so moves that did not
        // start in this editor are dropped. It serves the multi-line editor too, which has no
        // editingFinished signal.
        if (!guard || old != guard) return;
        commit(true);
        guard->setProperty(medVisitTypedProp, false);
    });
    if (auto* line = qobject_cast<QLineEdit*>(input))
        QObject::connect(line, &QLineEdit::editingFinished, input, [commit] { commit(true); });
    commits.push_back([commit] { commit(true); });
    medOffersTheirs(input, put, message);
    // Brings a stored value into the field. The AUTO mark follows the store in any case; the text
    // and its check follow only when the person is not typing there.
    auto refresh = [guard, bolt, current, put, check, message](const QString& stored, bool automatic) {
        if (!guard) return;
        bolt->setVisible(automatic);
        if (medTellsElsewhere(guard, current().trimmed(), stored, message)) return;
        // Text that is already right is left alone, since setting it again would move the cursor
        // and drop the selection.
        if (current() != stored) {
            const QSignalBlocker quiet(guard);
            put(stored);
        }
        if (check) message->showProblem(check(stored));
    };
    return {box, refresh};
}

} // namespace

namespace {

// The operation centre's mission of the sheet's scope, when the scope names a mission message.
std::optional<CocMission> medSheetMission(const Repo& repo, const QString& scope)
{
    // The scope doubles as a record id. It need not name a chat message, so a missing, deleted or
    // other kind of record simply means that there is no mission to copy from.
    const SyncRecord* msg = repo.get(scope);
    if (!msg || msg->isDeleted() || msg->type != ChatMessage::recordType) return std::nullopt;
    return CocMission::fromJson((*msg)["mission"]);
}

} // namespace

// The record id is derived from the scope and the patient number, so opening the same patient
// again leads to the same sheet. The steps at the end are ordered: the store is listened to before
// create() writes, and rebuild() comes last so that it finds the new record.
MedicalSheetScreen::MedicalSheetScreen(Repo& repo, const QString& scope, const QString& dutyId, int patientNo, QWidget* parent)
    : PageScaffold(QStringLiteral("Medical sheet · patient ") + QString::number(patientNo), new QWidget, parent),
      repo_(repo), scope_(scope), dutyId_(dutyId), patientNo_(patientNo), id_(MedicalSheet::idFor(scope, patientNo)),
      host_(body())
{
    setObjectName(QStringLiteral("medical-sheet"));
    hostLayout_ = new QVBoxLayout(host_);
    hostLayout_->setContentsMargins(0, 0, 0, 0);
    pdf_ = new QToolButton;
    pdf_->setObjectName(QStringLiteral("med-pdf"));
    pdf_->setIcon(materialIcon(QStringLiteral("picture_as_pdf")));
    pdf_->setToolTip(QStringLiteral("PDF"));
    pdf_->hide();
    connect(pdf_, &QToolButton::clicked, this, [this] { openPdf(); });
    addAction(pdf_);
    giveUp_.setSingleShot(true);
    giveUp_.setInterval(4000);
    // After 4 seconds without a record the page stops saying that it is opening and offers a
    // retry. If the record has arrived by then, nothing happens.
    connect(&giveUp_, &QTimer::timeout, this, [this] {
        if (!repo_.get(id_)) {
            gaveUp_ = true;
            rebuild();
        }
    });
    // A store change waits while the person presses, or has a menu or dialog open, on the sheet.
    auto* gate = new RebuildGate(this, [this] { rebuild(); });
    connect(&repo_, &Repo::changed, gate, &RebuildGate::request);
    create();
    giveUp_.start();
    rebuild();
}

// An existing sheet is judged by its own duty and creation time, not by the duty the page was
// opened with. Without a live sheet there is no creation time to judge, and the duty given to the
// constructor counts.
bool MedicalSheetScreen::accessAllowed() const
{
    const SyncRecord* rec = repo_.get(id_);
    const std::optional<QString> createdAt = rec && !rec->isDeleted() ? rec->str("createdAt") : std::nullopt;
    const QString duty = rec && !rec->isDeleted() ? rec->str("dutyId").value_or(dutyId_) : dutyId_;
    return MedicalRules::canAccess(repo_.signedInPerson(), duty, repo_, createdAt,
                                   QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), Qt::UTC));
}

// Writes a new sheet, or completes one that exists, with what the duty and the mission already
// tell. A signed sheet is left as it is. The values are first gathered in full and then thinned
// out against the record, so opening a sheet does not overwrite what someone has filled in.
void MedicalSheetScreen::create()
{
    if (!accessAllowed()) return;
    const SyncRecord* rec = repo_.get(id_);
    const bool exists = rec && !rec->isDeleted();
    if (exists && MedicalSheet(*rec).isSigned()) return;
    FieldChanges changes{{"missionId", toJson(scope_)}, {"dutyId", toJson(dutyId_)}, {"patientNo", Json(patientNo_)}};
    if (const std::optional<Duty> duty = Lookups::duty(repo_, dutyId_)) {
        changes.set("data", duty->record().str("date").value_or(QString()));
        changes.set("turno", duty->shift() == Shift::night ? QStringLiteral("night") : QStringLiteral("day"));
        for (auto [role, key] : {std::pair{CrewRole::doctor, "medico"}, std::pair{CrewRole::nurse, "infermiere"}}) {
            QString name;
            if (const auto seat = duty->slot(role)) {
                const std::optional<Person> p = seat->userId ? Lookups::person(repo_, seat->userId) : std::nullopt;
                // The linked person's name wins. If the seat has no user, or the user is not
                // found, the name written on the seat is used, and failing that an empty text.
                name = p ? p->fullName() : seat->name.value_or(QString());
            }
            changes.set(QString::fromLatin1(key), name);
        }
    }
    if (const std::optional<CocMission> mission = medSheetMission(repo_, scope_)) {
        QStringList where;
        for (const QString& part : {mission->town, mission->place})
            if (!part.trimmed().isEmpty()) where.append(part.trimmed());
        // Blank parts are left out before joining: a town "Roma" and a place "Stadio" give "Roma -
        // Stadio", while a town alone gives "Roma" with no dangling dash. Blank mission values are
        // not set at all.
        for (const auto& [key, value] : {std::pair{"numProgr", mission->reference}, std::pair{"criticita", mission->priority},
                                         std::pair{"luogo", where.join(QStringLiteral(" - "))}, std::pair{"trasfA", mission->hospital}})
            if (!value.trimmed().isEmpty()) changes.set(QString::fromLatin1(key), value);
    }
    // Only set when absent, even on a deleted record that is being brought back, so that the age
    // of the sheet goes on counting from its first creation.
    if (!rec || !rec->has("createdAt"))
        changes.set("createdAt", FlightTime::isoUtcJson(QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), Qt::UTC)));
    FieldChanges left;
    for (const auto& [key, value] : changes) {
        const bool fixed = key == u"missionId" || key == u"dutyId" || key == u"patientNo";
        // A filled field keeps its content: with "Roma" in luogo, a mission in another town
        // changes nothing, while an empty luogo takes the mission's place. The three identifying
        // keys are judged by presence instead, as they are not texts to be filled in.
        if (exists && !fixed && !MedicalSheet(*rec).text(key).trimmed().isEmpty()) continue;
        if (exists && fixed && rec->has(key)) continue;
        left.set(key, value);
    }
    // A sheet dropped with its patient comes back when the patient is recorded again.
    if (rec && rec->isDeleted()) left.set("_deleted", Json());
    // With nothing left to add no patch is made, which spares the store a change.
    if (!left.empty()) repo_.patch(MedicalRules::sheetRecordType, id_, left);
}

// True when there is no live sheet, when it is archived, or when it is signed and the person has
// no right to change signed sheets. Archiving is tested first and holds for everyone, including
// those who may still change a signed sheet.
bool MedicalSheetScreen::readOnly() const
{
    const SyncRecord* rec = repo_.get(id_);
    if (!rec || rec->isDeleted()) return true;
    const MedicalSheet sheet(*rec);
    if (MedicalRules::archived(sheet.createdAt(), QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), Qt::UTC)))
        return true;
    const std::optional<Person> me = repo_.signedInPerson();
    return sheet.isSigned() && !MedicalRules::canChangeSigned(me);
}

// Decides both whether the sign button is built and, after the confirmation, whether the signature
// may still be written. Like readOnly(), it counts a missing sheet as one that cannot be touched.
bool MedicalSheetScreen::maySign() const
{
    const SyncRecord* rec = repo_.get(id_);
    if (!rec || rec->isDeleted()) return false;
    const MedicalSheet sheet(*rec);
    const std::optional<Person> me = repo_.signedInPerson();
    return !sheet.isSigned() && !MedicalRules::archived(sheet.createdAt(), QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), Qt::UTC)) &&
           rec->has("dutyId") && accessAllowed() && me && MedicalRules::canSign(me);
}

// The way from the controls to the record. Rights and checks are tested again here because the
// controls may have been built before the sheet was signed or archived. A refused value is dropped
// without a message; the text inputs tell the person themselves. Null passes the string check, so
// a field can always be emptied as far as the check is concerned.
void MedicalSheetScreen::set(const QString& key, const Json& value)
{
    if (!accessAllowed() || readOnly()) return;
    if (const auto check = MedicalSheetChecks::sheetFields().find(key); check != MedicalSheetChecks::sheetFields().end() && value.is_string() &&
                                                  check->second(toQString(value.as_string())))
        return;
    // The table is stored as one value, so a single unusable row holds back the whole write.
    if (key == u"monitoring" && value.is_array())
        for (const Json& row : value.as_array())
            if (row.is_object() && MedicalSheetChecks::rowUnusable(row.as_object())) return;
    FieldChanges changes{{key, value}};
    // Sex and weight set by hand lose their Auto flag, which tells fillFromPatient() to leave them
    // alone from now on. Age is shared with the summary too, but is not filled in from it and so
    // has no flag.
    const bool shared = key == u"sesso" || key == u"peso";
    if (shared) changes.clear(key + QStringLiteral("Auto"));
    repo_.patch(MedicalRules::sheetRecordType, id_, changes);
    if (shared || key == u"eta") shareSummary();
}

// Copies sex, weight and age from the sheet to the patient's summary record, the opposite way to
// fillFromPatient(). It reads the sheet from the store, so set() has to patch first.
void MedicalSheetScreen::shareSummary()
{
    const SyncRecord* rec = repo_.get(id_);
    if (!rec) return;
    const MedicalSheet sheet(*rec);
    const QString sumId = MedicalSummary::idFor(scope_, patientNo_);
    const SyncRecord* sumRec = repo_.get(sumId);
    const std::optional<MedicalSummary> summary = sumRec ? std::optional(MedicalSummary(*sumRec)) : std::nullopt;
    FieldChanges changes = MedicalSummaryFields::sexFields(summary, sheet.text("sesso"));
    changes.set("missionId", scope_).set("dutyId", dutyId_).set("patientNo", Json(patientNo_));
    // A weight that cannot be read as a number leaves the summary's weight in place. Emptying the
    // field on the sheet therefore does not erase it there, and fillFromPatient() may bring it
    // back with the AUTO mark.
    if (const std::optional<Number> kg = Numbers::parse(sheet.text("peso"))) {
        changes.set("weightKg", Json(kg->toDouble()));
        changes.clear("weightAuto");
    }
    const std::optional<Number> age = Numbers::parse(sheet.text("eta"));
    // Age behaves differently from weight: an empty or unreadable one is written as null.
    changes.set("ageYears", age ? Json(age->toDouble()) : Json());
    repo_.patch(MedicalSummary::recordType, sumId, changes);
}

// Lists the labels of stored values that fail their checks. It sees the record and not the
// editors, so sign() commits the edits first and also looks at the problems shown on the page.
QStringList MedicalSheetScreen::unusableFields() const
{
    QStringList out;
    const SyncRecord* rec = repo_.get(id_);
    if (!rec || rec->isDeleted()) return out;
    const MedicalSheet sheet(*rec);
    for (const MedSection& section : MedTable::sections()) {
        for (const MedField& f : section.fields)
            if (const MedicalSheetChecks::Check check = MedicalSheetChecks::field(f); check && check(sheet.text(f.key))) out << f.label;
        if (section.special == u"monitoring")
            for (const JsonObject& row : sheet.monitoring())
                if (MedicalSheetChecks::rowUnusable(row)) {
                    out << section.title;
                    // One bad row is enough to name the section, and the title should appear once
                    // however many rows are wrong.
                    break;
                }
    }
    return out;
}

QCoro::Task<> MedicalSheetScreen::openPdf()
{
    // The page can be closed at each co_await, so the members may be gone on return. The guard is
    // tested before they are used again, and the repository is reached through a local reference
    // meanwhile.
    QPointer<MedicalSheetScreen> self(this);
    Repo& repo = repo_;
    const SyncRecord* rec = repo.get(id_);
    if (!rec || rec->isDeleted() || !accessAllowed()) co_return;
    // Kept by value: the store may change while the signature loads.
    const SyncRecord record = MedicalSheetChecks::printable(*rec);
    const std::optional<Person> signer = Lookups::person(repo, MedicalSheet(record).signedBy());
    std::optional<QByteArray> signature;
    if (signer && signer->signatureId()) {
        const QString blobId = *signer->signatureId();
        signature = co_await repo.blob(blobId);
        // A picture in a format that cannot be used is dropped, and the PDF is made without it.
        if (!isSupportedImage(signature)) signature.reset();
    }
    if (!self) co_return;
    const PdfResources& resources = appPdfResources();
    const MedicalSheet sheet(record);
    const QString fileName = MedicalSheetPdf::fileName(sheet);
    // Laid out here from the sheet; painted on a worker.
    PdfWork saved;
    {
        // The inner block ends the busy display before a message or the viewer opens.
        WorkBusy busy(this, QStringLiteral("Making the PDF"));
        try {
            saved = co_await saveOnWorker(MedicalSheetPdf::document(sheet, resources, signature, signer), busy.control());
        } catch (const std::exception& e) {
            // Turned into the same error text that a failed save carries, so that one place below
            // reports both. A cancelled run ends without a message.
            saved.error = QString::fromUtf8(e.what());
        }
    }
    if (!self || saved.cancelled) co_return;
    if (!saved.error.isEmpty()) {
        showMessage(this, QStringLiteral("Could not make the PDF: ") + saved.error, {.error = true});
        co_return;
    }
    pushPage(this, new PdfViewScreen(saved.value, fileName));
}

// Runs after each build or refresh and writes only when the number differs. That comparison stops
// the circle of write, store change, refresh and write again. A signed sheet keeps the number it
// was signed with.
void MedicalSheetScreen::followCentre()
{
    if (!accessAllowed()) return;
    const SyncRecord* rec = repo_.get(id_);
    if (!rec || rec->isDeleted() || MedicalSheet(*rec).isSigned()) return;
    const std::optional<CocMission> mission = medSheetMission(repo_, scope_);
    // The centre's progressive number wins over a typed one.
    if (mission && !mission->reference.isEmpty() && mission->reference != MedicalSheet(*rec).text("numProgr"))
        repo_.patch(MedicalRules::sheetRecordType, id_, {{"numProgr", toJson(mission->reference)}});
}

void MedicalSheetScreen::fillFromPatient()
{
    const SyncRecord* rec = repo_.get(id_);
    const SyncRecord* sumRec = repo_.get(MedicalSummary::idFor(scope_, patientNo_));
    if (!rec || !sumRec || rec->isDeleted() || MedicalSheet(*rec).isSigned() || readOnly() || !accessAllowed()) return;
    const MedicalSheet sheet(*rec);
    const MedicalSummary summary(*sumRec);
    QList<std::pair<QString, QString>> values;
    if (!summary.sex().isEmpty()) values.append({"sesso", summary.sex()});
    // An override of the weight goes before the plain weight when the summary has one.
    if (const auto kg = summary.overrideKg() ? summary.overrideKg() : summary.weightKg()) values.append({"peso", medNumberText(*kg)});
    FieldChanges changes;
    for (const auto& [key, value] : values) {
        const QString now = sheet.text(key).trimmed();
        const QString autoKey = key + QStringLiteral("Auto");
        // Filled in when empty or when the present value itself came from the patient. With 72.5
        // in the summary, a "70" flagged pesoAuto becomes "72.5", while a "70" typed by hand
        // stays.
        if (!now.isEmpty() && !rec->flag(autoKey)) continue;
        // An equal value is not written again, otherwise each refresh would cause the next one.
        if (now == value) continue;
        changes.set(key, value);
        changes.set(autoKey, Json(true));
    }
    if (!changes.empty()) repo_.patch(MedicalRules::sheetRecordType, id_, changes);
}

void MedicalSheetScreen::sign()
{
    QPointer<MedicalSheetScreen> self(this);
    // The coroutine takes the page as a parameter, which is copied into its frame. A capture would
    // live in the lambda object, and that is gone once this statement ends while the dialog is
    // still open.
    [](QPointer<MedicalSheetScreen> page) -> QCoro::Task<> {
        const std::optional<QString> user = page->repo_.userId();
        if (!user) co_return;
        // Pending text has to reach the sheet before it is checked, or the check would judge older
        // values than the ones on screen.
        page->commitEdits();
        QStringList unusable = page->unusableFields();
        // Texts typed but refused are not on the sheet, yet the person sees them there.
        for (const FieldMessage* m : page->host_->findChildren<FieldMessage*>())
            if (m->hasProblem() && m->field() && !unusable.contains(m->field()->accessibleName()))
                unusable << m->field()->accessibleName();
        if (!unusable.isEmpty()) {
            showMessage(page, QStringLiteral("Correct before signing: ") + unusable.join(QStringLiteral(", ")), {.error = true});
            co_return;
        }
        const bool ok = co_await confirm(page, QStringLiteral("Sign the medical sheet?"),
                                         QStringLiteral("Once signed, the sheet can no longer be changed. Check it first: "
                                                        "the time of signing is recorded."),
                                         QStringLiteral("Sign"));
        // While the question was open the page may have closed, someone else may have signed, or
        // another device may have sent a bad value, so the conditions are tested afresh.
        if (!ok || !page || !page->maySign() || !page->unusableFields().isEmpty()) co_return;
        // Must come before the signature: once signedBy is stored, set() refuses the edits of
        // anyone who may not change signed sheets, and late typing would be lost.
        page->commitEdits();
        page->repo_.patch(MedicalRules::sheetRecordType, page->id_,
                          {{"signedBy", toJson(*user)},
                           {"signedAt", FlightTime::isoUtcJson(QDateTime::fromMSecsSinceEpoch(page->repo_.wallMillis(), Qt::UTC))}});
        showMessage(page, QStringLiteral("Signed"));
    }(self);
}

void MedicalSheetScreen::commitEdits()
{
    // Runs over a copy, because a commit writes to the store and a rebuild that follows would
    // empty commits_ in the middle of the loop.
    const auto commits = commits_;
    for (const auto& commit : commits) commit();
}

// The last chance to save typing. It works because the destructor's body runs before the base
// class deletes the child widgets, so the editors and set() can still be used.
MedicalSheetScreen::~MedicalSheetScreen() { commitEdits(); }

namespace {

// Sex and weight filled in from the patient carry the AUTO mark.
bool medAutoKey(const MedicalSheet& s, const QString& key)
{
    return (key == u"sesso" || key == u"peso") && s.record().flag(key + QStringLiteral("Auto"));
}

} // namespace

// Builds one card of the page. Each control leaves a refresher behind that takes later store
// values, and the text inputs also leave a commit. The order is fixed: body map or monitoring
// table, chips, other fields, score totals, sample button.
QWidget* MedicalSheetScreen::sectionView(const MedSection& section, const MedicalSheet& sheet, bool locked)
{
    auto* card = new SectionCard(section.title);
    card->setObjectName(QStringLiteral("med-") + section.id);
    if (section.special == u"bodymap") addBodyMap(card, sheet, locked);
    if (section.special == u"monitoring") addMonitoring(card, sheet, locked);
    // Yes/no findings are gathered into a single flow of chips ahead of the other fields, wherever
    // they stand in the section's table.
    QList<MedField> checks, others;
    for (const MedField& f : section.fields) (f.kind == MedKind::check ? checks : others).append(f);
    if (!checks.isEmpty()) card->addWidget(checkChips(checks, sheet, locked));
    for (const MedField& f : others) {
        const bool fromPatient = medAutoKey(sheet, f.key);
        if (f.kind == MedKind::choice) {
            card->addWidget(choiceView(f, sheet, fromPatient, locked));
        } else {
            MedInput input = medTextInput(f, sheet.text(f.key), fromPatient, locked, QStringLiteral("med-%1-%2").arg(f.key, id_),
                                          MedicalSheetChecks::field(f), [this](const QString& key, const Json& value) { set(key, value); }, commits_);
            input.box->setContentsMargins(0, 10, 0, 0);
            card->addWidget(input.box);
            // The key is copied into the refresher, since the list that f refers to ends with this
            // function.
            refreshers_.push_back([refresh = input.refresh, key = f.key](const MedicalSheet& s) {
                refresh(s.text(key), medAutoKey(s, key));
            });
        }
    }
    if (section.special == u"scores") addScoreTotals(card, sheet);
    if (!locked) {
        const MedSection sectionCopy = section;
        auto* sample = new SampleDataButton(repo_, [this, sectionCopy] {
            const SyncRecord* rec = repo_.get(id_);
            if (!rec) return;
            // The values go through set() one by one, so sample data obeys the same locks and
            // checks as typing does. The record is read at the click, not when the card was built.
            for (const auto& [key, value] : SampleData::medSection(sectionCopy, MedicalSheet(*rec))) set(key, value);
        });
        card->addWidget(sample);
    }
    return card;
}

void MedicalSheetScreen::addBodyMap(SectionCard* card, const MedicalSheet& sheet, bool locked)
{
    auto* map = new BodyMap;
    map->setMarks(sheet.marks());
    map->setEnabled(!locked);
    connect(map, &BodyMap::marksChanged, this, [this](const QList<BodyMark>& marks) {
        // The full list of marks replaces the stored one at each change; marks are not patched
        // singly.
        JsonArray list;
        for (const BodyMark& m : marks) list.push_back(m.toJson());
        set(QStringLiteral("bodyMarks"), Json(list));
    });
    card->addWidget(map);
    refreshers_.push_back([map = QPointer<BodyMap>(map)](const MedicalSheet& s) {
        if (map) map->setMarks(s.marks());
    });
}

// Each change starts from the rows as stored now: the controls outlive other changes.
QList<JsonObject> MedicalSheetScreen::storedMonitoring() const
{
    const SyncRecord* rec = repo_.get(id_);
    return rec ? MedicalSheet(*rec).monitoring() : QList<JsonObject>();
}

// Stores the table as a whole through set(), which refuses it if the sheet is locked or any row is
// unusable.
void MedicalSheetScreen::writeMonitoring(const QList<JsonObject>& next)
{
    JsonArray list;
    for (const JsonObject& r : next) list.push_back(r);
    set(QStringLiteral("monitoring"), Json(list));
}

// The monitoring table: a row of inputs for each reading, and "Add row" stamped with the time.
void MedicalSheetScreen::addMonitoring(SectionCard* card, const MedicalSheet& sheet, bool locked)
{
    // Only the rows stored now get inputs. Adding or removing one changes the count in shapeOf(),
    // which leads to a rebuild, so the buttons touch the store and not the widgets.
    const QList<JsonObject> rows = sheet.monitoring();
    for (qsizetype i = 0; i < rows.size(); ++i) card->addWidget(monitoringRow(rows, i, locked));
    auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add row"));
    add->setObjectName(QStringLiteral("mon-add"));
    add->setEnabled(!locked);
    connect(add, &QPushButton::clicked, this, [this] {
        QList<JsonObject> next = storedMonitoring();
        // Stamped with the device's wall clock in local time, so a row added at five past two in
        // the afternoon starts with "14:05".
        const QTime local = toLocal(QDateTime::fromMSecsSinceEpoch(repo_.wallMillis())).time();
        next.append(JsonObject{{"t", local.toString(QStringLiteral("HH:mm")).toStdString()}});
        writeMonitoring(next);
    });
    card->addWidget(add);
}

QWidget* MedicalSheetScreen::monitoringRow(const QList<JsonObject>& rows, qsizetype i, bool locked)
{
    const auto& cols = MedTable::monitoringColumns();
    auto* line = new QWidget;
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    for (const auto& [colKey, colLabel] : cols) {
        // The row count is part of the name so that text kept over a rebuild cannot land in the
        // wrong row. With three rows the names end in 3; after one is removed they end in 2, and
        // the old text finds no match.
        const QString name = QStringLiteral("mon-%1-%2-%3").arg(i).arg(colKey).arg(rows.size());
        MedInput cell = medTextInput({colKey, colLabel}, JsonMembers::text(rows[i], colKey.toStdString()), false, locked, name,
                                     MedicalSheetChecks::column(colKey),
                                     [this, i](const QString& key, const Json& value) {
                                         QList<JsonObject> next = storedMonitoring();
                                         // The rows are read again at the time of writing. If the
                                         // table has shrunk below this row meanwhile, the edit is
                                         // dropped.
                                         if (i >= next.size()) return;
                                         // An emptied cell loses its key altogether, so the row
                                         // does not carry nulls.
                                         if (value.is_null()) next[i].erase(key.toStdString());
                                         else next[i][key.toStdString()] = value;
                                         writeMonitoring(next);
                                     },
                                     commits_);
        h->addWidget(cell.box, 1);
        refreshers_.push_back([refresh = cell.refresh, i, key = colKey](const MedicalSheet& s) {
            const QList<JsonObject> now = s.monitoring();
            if (i < now.size()) refresh(JsonMembers::text(now[i], key.toStdString()), false);
        });
    }
    auto* remove = new QToolButton;
    remove->setIcon(materialIcon(QStringLiteral("close")));
    remove->setToolTip(QStringLiteral("Remove this row"));
    remove->setObjectName(QStringLiteral("mon-%1-remove").arg(i));
    remove->setEnabled(!locked);
    connect(remove, &QToolButton::clicked, this, [this, i] {
        QList<JsonObject> next = storedMonitoring();
        if (i >= next.size()) return;
        next.removeAt(i);
        writeMonitoring(next);
    });
    h->addWidget(remove);
    return line;
}

// The yes/no findings of a section as chips.
QWidget* MedicalSheetScreen::checkChips(const QList<MedField>& checks, const MedicalSheet& sheet, bool locked)
{
    auto* wrap = new QWidget;
    auto* flow = new FlowLayout(wrap, 8, 8);
    for (const MedField& f : checks) {
        auto* chip = medChip(f.label, QStringLiteral("med-") + f.key, sheet.record().flag(f.key), locked);
        // Off is stored as null and not as false.
        connect(chip, &QPushButton::toggled, this, [this, key = f.key](bool on) { set(key, on ? Json(true) : Json()); });
        flow->addWidget(chip);
        refreshers_.push_back([chip = QPointer<QPushButton>(chip), key = f.key](const MedicalSheet& s) {
            medSetChecked(chip, s.record().flag(key));
        });
    }
    return wrap;
}

// A field with one answer of a few, as chips under its label.
QWidget* MedicalSheetScreen::choiceView(const MedField& f, const MedicalSheet& sheet, bool fromPatient, bool locked)
{
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 10, 0, 0);
    col->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(f.label));
    auto* mark = new QLabel(QStringLiteral("AUTO"));
    mark->setToolTip(QStringLiteral("From the patient"));
    mark->setObjectName(QStringLiteral("med-") + f.key + QStringLiteral("-auto"));
    mark->setVisible(fromPatient);
    head->addWidget(mark);
    head->addStretch(1);
    col->addLayout(head);
    auto* wrap = new QWidget;
    auto* flow = new FlowLayout(wrap, 8, 8);
    const QString stored = sheet.text(f.key);
    QList<std::pair<QPointer<QPushButton>, QString>> chips;
    for (const auto& [value, label] : f.choices) {
        auto* chip = medChip(label, QStringLiteral("med-%1-%2").arg(f.key, value), stored == value, locked);
        // The chips are separate buttons with no group to keep them exclusive; the stored value
        // does that. Choosing B after A writes B, and the refresher then unchecks A with its
        // signals blocked, so A's toggled does not wipe the new answer. Pressing the chosen chip
        // again clears the field.
        connect(chip, &QPushButton::toggled, this, [this, key = f.key, value](bool on) { set(key, on ? toJson(value) : Json()); });
        flow->addWidget(chip);
        chips.append({chip, value});
    }
    col->addWidget(wrap);
    refreshers_.push_back([chips, mark = QPointer<QLabel>(mark), key = f.key](const MedicalSheet& s) {
        const QString now = s.text(key);
        for (const auto& [chip, value] : chips) medSetChecked(chip, now == value);
        if (mark) mark->setVisible(medAutoKey(s, key));
    });
    return box;
}

// The GCS and RTS totals, kept up with the scores.
void MedicalSheetScreen::addScoreTotals(SectionCard* card, const MedicalSheet& sheet)
{
    auto* wrap = new QWidget;
    auto* flow = new FlowLayout(wrap, 8, 8);
    auto* g = new QLabel;
    g->setObjectName(QStringLiteral("med-gcs-total"));
    auto* r = new QLabel;
    r->setObjectName(QStringLiteral("med-rts-total"));
    flow->addWidget(g);
    flow->addWidget(r);
    card->addWidget(wrap);
    // A total is optional; without one a dash is shown. The same function fills the labels now and
    // serves as their refresher, so both ways show the same text.
    auto totals = [g = QPointer<QLabel>(g), r = QPointer<QLabel>(r)](const MedicalSheet& s) {
        const auto gcs = s.gcsTotal();
        const auto rts = s.rtsTotal();
        if (g) g->setText(QStringLiteral("GCS totale: ") + (gcs ? QString::number(*gcs) : QStringLiteral("-")));
        if (r) r->setText(QStringLiteral("RTS totale: ") + (rts ? QString::number(*rts) : QStringLiteral("-")));
    };
    totals(sheet);
    refreshers_.push_back(totals);
}

// Sums up in one string what decides which controls exist and whether they are locked. While it
// stays the same, rebuild() only refreshes. Anything new that adds, removes or locks controls
// belongs in here. Going from three monitoring rows to four changes the fifth value, whereas a new
// text in a field changes nothing and is handled by its refresher.
QString MedicalSheetScreen::shapeOf() const
{
    // Denied comes before the other cases, so someone without access does not learn whether the
    // sheet exists.
    if (!accessAllowed()) return QStringLiteral("denied");
    const SyncRecord* rec = repo_.get(id_);
    if (!rec || rec->isDeleted()) return gaveUp_ ? QStringLiteral("gave-up") : QStringLiteral("opening");
    const MedicalSheet sheet(*rec);
    const bool archived = MedicalRules::archived(sheet.createdAt(), QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), Qt::UTC));
    return QStringLiteral("sheet|%1|%2|%3|%4|%5|%6")
        .arg(archived)
        .arg(sheet.signedAt().value_or(QString()))
        .arg(readOnly())
        .arg(maySign())
        .arg(sheet.monitoring().size())
        .arg(repo_.userId().value_or(QString()));
}

void MedicalSheetScreen::refresh(const MedicalSheet& sheet)
{
    // A copy for the same reason as in commitEdits(): a rebuild empties the list.
    const auto refreshers = refreshers_;
    for (const auto& update : refreshers) update(sheet);
}

// Text being typed when the page is built again: which field had the focus, its text and
// what was said about it.
struct MedicalSheetScreen::Typing {
    // Everything is kept under object names, because the widgets themselves are replaced and only
    // their names return.
    QString focused;
    QHash<QString, QString> typing;
    QHash<QString, QString> told;
};

void MedicalSheetScreen::rebuild()
{
    const QString shape = shapeOf();
    const SyncRecord* rec = repo_.get(id_);
    // The cheap way, which leaves focus, cursor and scroll position alone. It needs a page already
    // built; the views without a sheet have none and are made anew each time.
    if (page_ && shape == shape_ && rec) {
        refresh(MedicalSheet(*rec));
        afterFrame();
        return;
    }
    shape_ = shape;
    const Typing kept = takeTyping();
    // Read again, because takeTyping() moves the focus and so may have committed a text to the
    // store.
    rec = repo_.get(id_);
    // Both lists belong to the old controls. sectionView() fills them again, and without this they
    // would grow with each rebuild.
    commits_.clear();
    refreshers_.clear();
    pdf_->hide();
    const int scrolled = page_ ? page_->verticalScrollBar()->value() : 0;
    const bool sheetShown = shape.startsWith(u"sheet|") && rec;
    clearHost(sheetShown);
    if (!sheetShown) {
        hostLayout_->addWidget(noSheetView(shape));
        return;
    }
    if (!page_) {
        page_ = new PageBody;
        hostLayout_->addWidget(page_);
    }
    QVBoxLayout* column = page_->columnLayout();
    // Takes items from the front until one is left, so the column's last item stays in place.
    while (column->count() > 1) {
        QLayoutItem* item = column->takeAt(0);
        if (QWidget* w = item->widget()) {
            // Hidden at once but deleted later, since the rebuild may have been set off by a
            // signal from one of these very controls.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const MedicalSheet sheet(*rec);
    pdf_->show();
    const bool locked = readOnly();
    page_->addWidget(infoCard(sheet));
    for (const MedSection& section : MedTable::sections()) page_->addWidget(sectionView(section, sheet, locked));
    if (maySign()) {
        auto* signButton = new QPushButton(materialIcon(QStringLiteral("draw")), QStringLiteral("Sign the sheet"));
        signButton->setObjectName(QStringLiteral("med-sign"));
        connect(signButton, &QPushButton::clicked, this, &MedicalSheetScreen::sign);
        page_->addWidget(signButton);
    }
    // Has to wait until the new controls exist, as it looks them up by name.
    giveBackTyping(kept);
    // The column was emptied and filled in one go; should its height have passed through a
    // smaller one, the place on the page is put back once it is laid out.
    page_->verticalScrollBar()->setValue(scrolled);
    // A scroll bar limits a value to its present range: at 900 with a range that only reaches 400
    // for the moment, it stops at 400. Trying again from the event loop finds the final height.
    QTimer::singleShot(0, page_, [bar = QPointer<QScrollBar>(page_->verticalScrollBar()), scrolled] {
        if (bar && bar->value() != scrolled) bar->setValue(scrolled);
    });
    afterFrame();
}

// Once the page is drawn: what the patient's record and the centre bring.
void MedicalSheetScreen::afterFrame()
{
    // Deferred because both steps may write to the store, which would otherwise happen in the
    // middle of a rebuild. The page may close before the timer fires or after the first write,
    // hence the two tests of the pointer.
    QTimer::singleShot(0, this, [self = QPointer<MedicalSheetScreen>(this)] {
        if (!self) return;
        self->fillFromPatient();
        if (self) self->followCentre();
    });
}

MedicalSheetScreen::Typing MedicalSheetScreen::takeTyping()
{
    Typing kept;
    // Focus leaves the old controls before they go: the page would otherwise scroll to wherever
    // it lands. Leaving a field commits it.
    if (QWidget* fw = QApplication::focusWidget(); fw && host_->isAncestorOf(fw)) {
        kept.focused = fw->objectName();
        // Clearing the focus commits the field. A usable text is saved and needs no keeping, while
        // a refused one stays marked as typed and is collected just below together with its
        // reason.
        fw->clearFocus();
    }
    // Text being typed survives the rebuild, with what was said about it and its focus.
    for (QLineEdit* e : host_->findChildren<QLineEdit*>())
        if (e->property(medTypedProp).toBool()) kept.typing.insert(e->objectName(), e->text());
    for (FieldMessage* m : host_->findChildren<FieldMessage*>())
        if (m->hasProblem()) kept.told.insert(m->objectName(), m->text());
    return kept;
}

void MedicalSheetScreen::giveBackTyping(const Typing& kept)
{
    for (QLineEdit* e : host_->findChildren<QLineEdit*>()) {
        if (kept.typing.contains(e->objectName())) {
            e->setText(kept.typing.value(e->objectName()));
            // setText() does not count as typing, so the mark is put back by hand. Without it the
            // commit on leaving the field would skip the text, and the next refresh would replace
            // it with the stored one.
            e->setProperty(medTypedProp, true);
        }
        if (!kept.focused.isEmpty() && e->objectName() == kept.focused) e->setFocus();
    }
    // A message returns only with the text it was about. Fields that show the stored value have
    // already been checked when they were built.
    for (FieldMessage* m : host_->findChildren<FieldMessage*>())
        if (kept.told.contains(m->objectName()) && m->field() && kept.typing.contains(m->field()->objectName()))
            m->showProblem(kept.told.value(m->objectName()));
}

void MedicalSheetScreen::clearHost(bool sheetShown)
{
    // Without a sheet the page body goes as well, and page_ is cleared at once so that the next
    // rebuild makes a new one instead of using a widget awaiting deletion.
    if (!sheetShown && page_) {
        hostLayout_->removeWidget(page_);
        page_->hide();
        page_->deleteLater();
        page_ = nullptr;
    }
    // Everything but the page body goes; the body's column is emptied and filled again, so that
    // its scroll position stays.
    for (int i = hostLayout_->count() - 1; i >= 0; --i) {
        QLayoutItem* item = hostLayout_->itemAt(i);
        // The loop runs from the end, so that taking an item out does not shift the ones still to
        // come.
        if (item->widget() && item->widget() == page_) continue;
        hostLayout_->takeAt(i);
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // Deleting the layout item does not delete its widget, which is why the widget is dealt
        // with separately above.
        delete item;
    }
}

// No sheet to show: access denied, still opening, or given up with a way to try again.
QWidget* MedicalSheetScreen::noSheetView(const QString& shape)
{
    if (shape == u"denied") {
        auto* denied = new QLabel(QStringLiteral("Only the medical crew of this duty and the office can open this sheet."));
        denied->setObjectName(QStringLiteral("med-denied"));
        denied->setWordWrap(true);
        denied->setAlignment(Qt::AlignCenter);
        return denied;
    }
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    if (gaveUp_) {
        col->addWidget(new QLabel(QStringLiteral("The sheet could not be opened.")), 0, Qt::AlignCenter);
        auto* retry = new QPushButton(QStringLiteral("Try again"));
        retry->setObjectName(QStringLiteral("med-retry"));
        connect(retry, &QPushButton::clicked, this, [this] {
            // Lowered first, so that rebuild() shows the opening text again. The attempt then
            // repeats the constructor's steps and has another 4 seconds.
            gaveUp_ = false;
            create();
            giveUp_.start();
            rebuild();
        });
        col->addWidget(retry, 0, Qt::AlignCenter);
    } else {
        col->addWidget(new QLabel(QStringLiteral("Opening the sheet…")), 0, Qt::AlignCenter);
    }
    return box;
}

// Who may open the sheet and for how long, or that it is signed or archived.
QWidget* MedicalSheetScreen::infoCard(const MedicalSheet& sheet)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(repo_.wallMillis(), Qt::UTC);
    const bool archived = MedicalRules::archived(sheet.createdAt(), now);
    // Archived goes before signed in the title and in the text, so a signed sheet that is archived
    // reads as archived. The icon looks at the signature alone and still shows it.
    auto* info = new SectionCard(archived ? QStringLiteral("Archived health data")
                                 : sheet.isSigned() ? QStringLiteral("Signed")
                                                    : QStringLiteral("Health data"),
                                 {.icon = sheet.isSigned() ? QStringLiteral("verified") : QStringLiteral("lock_outline")});
    info->setObjectName(QStringLiteral("med-info"));
    // The 10 days are plain text here, while MedicalRules::archived() decides when a sheet counts
    // as archived. A change of the period has to reach both.
    auto* text = new QLabel(archived ? QStringLiteral("This sheet is older than 10 days: only the company can open it. It is kept for good.")
                            : sheet.isSigned()
                                ? QStringLiteral("Signed on ") + *sheet.signedAt() +
                                      QStringLiteral(". The sheet no longer changes. After 10 days it is archived and only the company can open it.")
                                : QStringLiteral("Only the medical crew of this duty and the office can open this sheet, for 10 days. "
                                                 "The rest of the crew sees only the patient's sex and weight, for mass and balance."));
    text->setWordWrap(true);
    text->setObjectName(QStringLiteral("med-info-text"));
    info->addWidget(text);
    return info;
}
