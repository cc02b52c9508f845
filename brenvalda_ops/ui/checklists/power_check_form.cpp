/*
 * Builds the editable page of one power check, with the store as the place its values live. The
 * constructor hands build() to a RepoBuilder, and build() reads the record by id, then lays out
 * the head line, two engine cards and the notes. Each AutoField patches its own key of the record
 * when it commits, and is also listed in fields_. leave() goes through that list to land pending
 * typing before it decides whether the check is empty and has to go. The destructor calls leave()
 * too, and left_ makes the work happen once.
 */
#include "ui/checklists/power_check_form.h"

#include "model/lookups.h"
#include "model/number.h"
#include "services/repo.h"
#include "ui/checklists/checklist_widgets.h"
#include "ui/checklists/power_check_log.h"
#include "ui/checklists/power_check_parts.h"
#include "ui/checklists/power_result.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "util/owned_coroutine.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Gives a whole value without decimals and another one with up to 15 significant digits, which
// hides binary rounding: 85.0 gives "85", 85.5 gives "85.5" and 0.1 + 0.2 gives "0.3". The bound
// of 1e15 keeps the cast to qint64 in range; infinity and NaN fall through to the second return.
QString powerLogNumber(double v)
{
    if (v == std::floor(v) && std::abs(v) < 1e15) return QString::number(static_cast<qint64>(v));
    return QString::number(v, 'g', 15);
}

// Looks the record up anew on each call. An unknown id, a deleted record and a record of another
// type all give none, so callers have a single case to handle.
std::optional<PowerCheck> powerLogCheck(const Repo& repo, const QString& id)
{
    const SyncRecord* r = repo.get(id);
    if (!r || r->isDeleted() || r->type != PowerCheck::recordType) return std::nullopt;
    return PowerCheck(*r);
}

// The reading as typed back: whole numbers without decimals, others as short as they go.
QString powerLogFieldText(const PowerCheckEngine& engine, const char* key)
{
    const auto v = engine[QString::fromLatin1(key)];
    // A value that was not recorded shows as an empty field, not as 0.
    return v ? powerLogNumber(*v) : QString();
}

} // namespace

PowerCheckForm::PowerCheckForm(Repo& repo, const QString& id, QWidget* parent) : QWidget(parent), repo_(repo), id_(id)
{
    setObjectName(QStringLiteral("power-form"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The builder becomes a child of this form through the layout, which is why its callback may
    // capture this.
    column->addWidget(new RepoBuilder(repo, [this] { return build(); }));
}

// This body runs before QWidget deletes the children, so the fields still exist and leave() can
// commit them.
PowerCheckForm::~PowerCheckForm() { leave(); }

void PowerCheckForm::leave()
{
    if (left_) return;
    // Set before the commits, so a call that arrives while they run, or later from the destructor,
    // does nothing.
    left_ = true;
    // Pending typing lands first, or an emptiness test would delete a value just typed.
    for (const QPointer<AutoField>& field : fields_)
        if (field) field->commit();
    // Read after the commits, so the test sees what they stored. A check that is already removed
    // gives none here and is not removed again. One with notes but no engine values stays, while
    // notes of blanks alone count as none.
    const auto check = powerLogCheck(repo_, id_);
    if (check && check->isEmpty() && PowerCheckParts::text(*check, "notes").trimmed().isEmpty())
        repo_.remove(PowerCheck::recordType, id_);
}

QWidget* PowerCheckForm::build()
{
    // Starts the list over, so leave() deals with the fields of the newest build only.
    fields_.clear();
    const auto check = powerLogCheck(repo_, id_);
    if (!check) {
        auto* page = new PageScaffold(QString(), new EmptyHint(QStringLiteral("delete"), QStringLiteral("This power check was removed.")));
        return page;
    }
    const bool mayEdit = mayEditPowerCheck(repo_, *check);
    const auto helicopter = Lookups::helicopter(repo_, check->helicopterId());
    auto* body = new QWidget;
    auto* scaffold = new PageScaffold(QStringLiteral("Power check ") + (helicopter ? helicopter->registration() : QString()), body);
    // The notes callback captures the repo and a copy of the id, not the form, so it reads none of
    // the form's members when it runs.
    Repo& repo = repo_;
    const QString id = id_;
    if (mayEdit) scaffold->addAction(removeButton());
    auto* column = new QVBoxLayout(body);
    column->addWidget(headLine(*check));
    column->addWidget(checklistMuted(QStringLiteral("Values as read in the hover; the maximum allowable ITT and NG as read on the QRH chart."),
                                     true, true));
    auto* engines = new QWidget;
    auto* grid = new QGridLayout(engines);
    grid->setContentsMargins(0, 0, 0, 0);
    // From a width of 640, of the form or of its parent, the cards stand side by side in row 0,
    // columns 0 and 1. Below that they stack in column 0, rows 0 and 1. The choice is made during
    // this build.
    const bool wide = width() >= 640 || (parentWidget() && parentWidget()->width() >= 640);
    for (int n = 1; n <= 2; ++n) {
        QFrame* card = engineCard(*check, n, mayEdit);
        if (wide) grid->addWidget(card, 0, n - 1);
        else grid->addWidget(card, n - 1, 0);
    }
    column->addWidget(engines);
    auto* notes = new AutoField(PowerCheckParts::text(*check, "notes"),
                                [&repo, id](const QString& text) {
                                    // Blank notes are stored as null, which reads back as the
                                    // empty text; other notes lose their outer blanks.
                                    const QString t = text.trimmed();
                                    repo.patch(PowerCheck::recordType, id, {{"notes", t.isEmpty() ? Json() : toJson(t)}});
                                },
                                AutoFieldOptions{.label = QStringLiteral("Notes"), .lines = 3, .enabled = mayEdit, .inputAt = storeInputAt(repo)});
    notes->setObjectName(QStringLiteral("power-notes"));
    fields_.append(notes);
    column->addWidget(notes);
    column->addStretch();
    return scaffold;
}

QToolButton* PowerCheckForm::removeButton()
{
    Repo& repo = repo_;
    const QString id = id_;
    auto* bin = new QToolButton;
    bin->setObjectName(QStringLiteral("power-remove"));
    bin->setIcon(materialIcon(QStringLiteral("delete")));
    bin->setToolTip(QStringLiteral("Remove this power check"));
    connect(bin, &QToolButton::clicked, bin, ownedSlot([bin, &repo, id]() -> QCoro::Task<> {
        // The dialog suspends this coroutine and the button may be deleted before it resumes, so
        // the pointer is tested before the page is popped. The removal itself needs only the repo
        // and the id.
        QPointer<QToolButton> self(bin);
        const bool ok = co_await confirm(bin, QStringLiteral("Remove this power check?"),
                                         QStringLiteral("Its values leave the log for everybody."), QStringLiteral("Remove"));
        if (!ok) co_return;
        repo.remove(PowerCheck::recordType, id);
        if (self) popPage(self);
    }));
    return bin;
}

// When, who recorded it, and the section it was checked in.
QLabel* PowerCheckForm::headLine(const PowerCheck& check)
{
    QStringList head;
    if (const auto at = check.at()) head << PowerCheckParts::day(*at) + u' ' + tickTime(*at, checklistNow(repo_));
    // A check without a recorder is shown under the signed-in person's name.
    const QString by = PowerCheckParts::text(check, "recordedBy");
    head << shortPersonName(Lookups::person(repo_, by.isEmpty() ? repo_.userId() : std::optional<QString>(by)));
    // The section's title is left out when the checklist or the section can't be found.
    if (const auto list = ChecklistLookups::checklist(repo_, check.checklistId()))
        if (const auto section = list->section(check.sectionId())) head << section->title;
    auto* headLine = checklistMuted(head.join(QStringLiteral("  ·  ")));
    headLine->setObjectName(QStringLiteral("power-head"));
    return headLine;
}

// One engine: its result and a field a value read.
QFrame* PowerCheckForm::engineCard(const PowerCheck& check, int n, bool mayEdit)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("engine-%1").arg(n));
    card->setFrameShape(QFrame::StyledPanel);
    auto* c = new QVBoxLayout(card);
    auto* top = new QHBoxLayout;
    top->addWidget(checklistBold(QStringLiteral("ENGINE %1").arg(n)));
    top->addStretch();
    const PowerCheckEngine engine = check.engine(n);
    top->addWidget(new PowerResult(engine, check.failOnEqual(), card));
    c->addLayout(top);
    auto* fieldsBox = new QWidget;
    auto* flow = new FlowLayout(fieldsBox, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const PowerCheckValue& value : powerCheckValues) flow->addWidget(valueField(engine, n, value, mayEdit));
    c->addWidget(fieldsBox);
    return card;
}

AutoField* PowerCheckForm::valueField(const PowerCheckEngine& engine, int n, const PowerCheckValue& value, bool mayEdit)
{
    Repo& repo = repo_;
    const QString id = id_;
    // Joins the engine number and the value's name, so the same field on the two cards writes to
    // different keys of one record.
    const QString key = PowerCheck::key(n, QString::fromLatin1(value.key));
    auto* field = new AutoField(
        powerLogFieldText(engine, value.key),
        [&repo, id, key](const QString& text) {
            // Text that parses to no number sets the key to null, so the earlier reading is
            // cleared, not kept.
            const std::optional<Number> typed = Numbers::parse(text);
            repo.patch(PowerCheck::recordType, id, {{key, typed ? typed->toJson() : Json()}});
        },
        AutoFieldOptions{.label = QString::fromUtf8(value.label),
                         .unit = QString::fromUtf8(value.unit),
                         .keyboard = KeyboardKind::decimal,
                         .enabled = mayEdit,
                         .inputFilter = [](const QString& t) {
                             // Keeps digits, minus signs, points and commas: "98,5 %" becomes
                             // "98,5". It doesn't check their order or number; that is left to the
                             // parse on commit.
                             QString out;
                             for (const QChar ch : t)
                                 if (ch.isDigit() || ch == u'-' || ch == u'.' || ch == u',') out.append(ch);
                             return out;
                         },
                         .inputAt = storeInputAt(repo)});
    field->setObjectName(QStringLiteral("power-e%1-%2").arg(n).arg(QString::fromLatin1(value.key)));
    field->setFixedWidth(150);
    fields_.append(field);
    return field;
}
