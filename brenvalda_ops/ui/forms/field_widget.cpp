/*
 * Turns a field definition into the widget that edits it, and draws the tile that shows and
 * collects a signature. fieldWidget picks a builder by the field's kind; the builder reads the
 * present value from the form context and connects the widget to writeField or writeFields, which
 * store the change. Fields with an automatic value share fwLinked, fwCanReset and fwReset, so that
 * they are marked and relinked in the same way. The pickers are coroutines that wait for a dialog
 * and write only if the widget that opened them still exists. SignatureTile gathers its facts once
 * in the constructor, and the texts, buttons and frame colour all follow from them.
 */
#include "ui/forms/field_widget.h"
#include "ui/widgets/actions_wrap.h"

#include "duty/station_rules.h"
#include "model/lookups.h"
#include "model/number.h"
#include "services/repo.h"
#include "ui/theme/screen_colours.h"
#include "ui/shared/forms/form_signing.h"
#include "ui/widgets/signature_image.h"
#include "ui/shared/forms/form_writers.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/field_buttons.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/linked_look.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/person_avatar.h"
#include "ui/widgets/person_picker.h"
#include "util/dates.h"
#include "util/json.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString fwLinkSource = QStringLiteral("the records of the duty");

// Names widgets as form id, slash, field key and suffix, so key "fuel" with suffix "/minus" on
// form "f1" gives "f1/fuel/minus".
QString fwKey(const FormContext& ctx, const FieldDef& f, const QString& suffix = {})
{
    return ctx.formId() + QLatin1Char('/') + f.key + suffix;
}

// Linked and resettable exclude each other: with an automatic value present, the field is linked
// until it is overridden and resettable afterwards. Without an automatic value both are false, and
// the field is a plain input.
bool fwLinked(const FormContext& ctx, const FieldDef& f) { return !ctx.isOverridden(f.key) && !ctx.autoValue(f.key).is_null(); }
bool fwCanReset(const FormContext& ctx, const FieldDef& f) { return ctx.isOverridden(f.key) && !ctx.autoValue(f.key).is_null(); }

std::function<void()> fwReset(Repo& repo, const FormContext& ctx, const FieldDef& f)
{
    // Writes null under the record key to drop the override. The key and the context are copied,
    // as the function runs on a later click.
    return [&repo, ctx, key = f.recordKey()] { writeFields(repo, ctx, {{key, nullptr}}); };
}

AutoFieldOptions fwOptions(Repo& repo, const FormContext& ctx, const FieldDef& f)
{
    AutoFieldOptions o;
    o.label = fieldLabel(ctx, f);
    o.hint = f.hint.value_or(QString());
    o.unit = f.unit.value_or(QString());
    o.automatic = fwLinked(ctx, f);
    o.automaticSource = fwLinkSource;
    // relink stays empty unless there is an override to drop and an automatic value to go back to.
    if (fwCanReset(ctx, f)) o.relink = fwReset(repo, ctx, f);
    o.inputAt = storeInputAt(repo);
    return o;
}

// Hands back two things: the widget as the result and its layout through row. The layout belongs
// to the widget, so callers must not delete it.
QWidget* fwRow(QWidget* parent, QHBoxLayout*& row)
{
    auto* w = new QWidget(parent);
    row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    return w;
}

QWidget* fwTextInput(Repo& repo, const FormContext& ctx, const FieldDef& f, QWidget* parent)
{
    AutoFieldOptions o = fwOptions(repo, ctx, f);
    o.lines = f.kind == FieldKind::multiline ? 6 : 1;
    // The text is stored as it comes, without trimming; the number and time inputs convert theirs
    // first.
    auto* field = new AutoField(ctx.text(f.key), [&repo, ctx, f](const QString& text) { writeField(repo, ctx, f, toJson(text)); }, o, parent);
    field->setObjectName(fwKey(ctx, f));
    return field;
}

// Blank text gives null, a number gives a number, and anything else stays text. Typing and the
// plus and minus buttons both come through here, so the same number is stored alike whichever way
// it was entered.
Json fwNumberValue(QString text)
{
    text = text.trimmed();
    if (text.isEmpty()) return nullptr;
    if (const std::optional<Number> n = Numbers::parse(text)) {
        // A typed "3.0" is stored as 3, the same as "3".
        const double v = n->toDouble();
        // With "3.0", isWhole is false but v equals its floor, so 3 is stored; "3.5" fails the
        // floor test and keeps its fraction. Below 1e15 a double holds whole numbers exactly and
        // the cast to 64 bits cannot overflow.
        if (!n->isWhole() && v == std::floor(v) && std::abs(v) < 1e15) return Json(static_cast<std::int64_t>(v));
        return n->toJson();
    }
    // Not a number: kept as typed, so nothing the person wrote is lost.
    return toJson(text);
}

QWidget* fwNumberInput(Repo& repo, const FormContext& ctx, const FieldDef& f, QWidget* parent)
{
    QHBoxLayout* row = nullptr;
    QWidget* w = fwRow(parent, row);
    const auto step = [&repo, ctx, f](double by) {
        // An empty or unreadable field counts as 0, so the first plus gives 1.
        double n = ctx.number(f.key).value_or(0) + by;
        // A field without a unit is treated as a count and stops at 0: minus on 0 writes 0 again.
        // A field with a unit may go below, from 0 to -1.
        if (n < 0 && !f.unit) n = 0;
        writeField(repo, ctx, f, fwNumberValue(FormContext::fmtNum(n)));
    };
    auto* minus = new QToolButton(w);
    minus->setObjectName(fwKey(ctx, f, QStringLiteral("/minus")));
    minus->setText(QStringLiteral("−"));
    minus->setToolTip(QStringLiteral("One less"));
    QObject::connect(minus, &QToolButton::clicked, w, [step] { step(-1); });
    AutoFieldOptions o = fwOptions(repo, ctx, f);
    o.keyboard = KeyboardKind::decimal;
    // Drops characters one by one, so "12 kg" becomes "12" and "1,5" stays whole. It does not
    // check the order of what is left, which is why fwNumberValue still has to cope with text that
    // is no number.
    o.inputFilter = [](const QString& t) {
        QString out;
        for (QChar c : t)
            if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char('-')) out += c;
        return out;
    };
    auto* field = new AutoField(ctx.text(f.key), [&repo, ctx, f](const QString& text) { writeField(repo, ctx, f, fwNumberValue(text)); }, o, w);
    field->setObjectName(fwKey(ctx, f));
    auto* plus = new QToolButton(w);
    plus->setObjectName(fwKey(ctx, f, QStringLiteral("/plus")));
    plus->setText(QStringLiteral("+"));
    plus->setToolTip(QStringLiteral("One more"));
    QObject::connect(plus, &QToolButton::clicked, w, [step] { step(1); });
    FieldButtons::attach(minus, field->editor(), FieldButtons::lessKey);
    FieldButtons::attach(plus, field->editor(), FieldButtons::moreKey);
    row->addWidget(minus);
    row->addWidget(field, 1);
    row->addWidget(plus);
    return w;
}

// The context and the field are taken by value because the coroutine goes on after the click
// handler has returned. The opening widget is a QPointer, which turns null if the page is rebuilt
// while the dialog is open.
QCoro::Task<> fwPickTime(QPointer<QWidget> from, Repo& repo, FormContext ctx, FieldDef f)
{
    QTime start = toLocal(ctx.now()).time();
    // The picker starts at the field's own time when it can be read: "07:45" splits into 7 and 45.
    // Otherwise it starts at the context's present time, and a part that does not convert falls
    // back to that time too.
    if (const auto norm = normalizeTime(ctx.text(f.key))) {
        const QStringList parts = norm->split(QLatin1Char(':'));
        bool okH = false, okM = false;
        const int h = parts.value(0).toInt(&okH), m = parts.value(1).toInt(&okM);
        start = QTime(okH ? h : start.hour(), okM ? m : start.minute());
    }
    auto* dialog = new AskDialog(from, f.label, QStringLiteral("OK"));
    auto* edit = new QTimeEdit(start, dialog);
    edit->setObjectName(QStringLiteral("clock-picker"));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    dialog->setBody(edit);
    QTime picked;
    // The time is copied out on acceptance, while the editor still exists. picked lives in the
    // coroutine frame, so the reference stays good across the wait.
    QObject::connect(dialog, &QDialog::accepted, edit, [edit, &picked] { picked = edit->time(); });
    ModalResult<bool> result;
    QObject::connect(dialog, &QDialog::finished, dialog, [result](int code) { result.complete(code == QDialog::Accepted); });
    // A dialog destroyed without finishing, for example along with its parent, must still complete
    // the result, or the coroutine would wait for ever.
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(false); });
    dialog->open();
    const bool ok = (co_await result).value_or(false);
    // Nothing is written after a cancel, when the opening widget has gone, or when no valid time
    // was copied.
    if (!ok || !from || !picked.isValid()) co_return;
    writeField(repo, ctx, f, toJson(picked.toString(QStringLiteral("HH:mm"))));
}

QWidget* fwTimeInput(Repo& repo, const FormContext& ctx, const FieldDef& f, QWidget* parent)
{
    QHBoxLayout* row = nullptr;
    QWidget* w = fwRow(parent, row);
    AutoFieldOptions o = fwOptions(repo, ctx, f);
    if (!f.hint) o.hint = QStringLiteral("hh:mm");
    auto* field = new AutoField(ctx.text(f.key),
                                [&repo, ctx, f](const QString& text) {
                                    // Cleared text stores null rather than an empty string. Text
                                    // that normalizeTime cannot read is stored as typed, so the
                                    // entry is not lost.
                                    if (text.trimmed().isEmpty()) return writeField(repo, ctx, f, nullptr);
                                    const auto norm = normalizeTime(text);
                                    writeField(repo, ctx, f, toJson(norm ? *norm : text));
                                },
                                o, w);
    field->setObjectName(fwKey(ctx, f));
    auto* clock = new QToolButton(w);
    clock->setObjectName(fwKey(ctx, f, QStringLiteral("/clock")));
    clock->setText(QStringLiteral("◷"));
    clock->setToolTip(QStringLiteral("Pick the time on a clock"));
    QObject::connect(clock, &QToolButton::clicked, w, [w, &repo, ctx, f] { fwPickTime(w, repo, ctx, f); });
    auto* now = new QPushButton(QStringLiteral("Now"), w);
    now->setObjectName(fwKey(ctx, f, QStringLiteral("/now")));
    QObject::connect(now, &QPushButton::clicked, w,
                     [&repo, ctx, f] { writeField(repo, ctx, f, toJson(localNow().toString(QStringLiteral("HH:mm")))); });
    FieldButtons::attach(clock, field->editor(), FieldButtons::ownKey);
    FieldButtons::attach(now, field->editor(), FieldButtons::secondKey);
    row->addWidget(field, 1);
    row->addWidget(clock);
    row->addWidget(now);
    return w;
}

QCoro::Task<> fwPickDate(QPointer<QWidget> from, Repo& repo, FormContext ctx, FieldDef f)
{
    const QDate today = toLocal(ctx.now()).date();
    // The stored value has to be an ISO date to be preselected; an empty or unreadable one makes
    // the dialog open on the context's today.
    const QDate current = QDate::fromString(ctx.text(f.key), Qt::ISODate);
    AskDayOptions dayOptions{.initial = current.isValid() ? current : today, .first = QDate(2020, 1, 1), .last = today.addDays(365), .key = QStringLiteral("date-picker")};
    const std::optional<QDate> picked =
        co_await askDay(from, f.label,
                        std::move(dayOptions));
    if (!picked || !from) co_return;
    // Stores the ISO form that line of code above reads back; the button shows the same value
    // through formDate.
    writeField(repo, ctx, f, toJson(isoDate(*picked)));
}

QWidget* fwLabelled(const FormContext& ctx, const FieldDef& f, QWidget* inner, const QString& helper, QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    auto* label = new QLabel(fieldLabel(ctx, f), w);
    label->setProperty("muted", true);
    l->addWidget(label);
    // The layout moves inner under the new widget, so whichever parent it was made with, it is now
    // owned here.
    l->addWidget(inner);
    if (!helper.isEmpty()) {
        auto* h = new QLabel(helper, w);
        h->setObjectName(fwKey(ctx, f, QStringLiteral("/helper")));
        h->setProperty("muted", true);
        l->addWidget(h);
    }
    return w;
}

QWidget* fwDateInput(Repo& repo, const FormContext& ctx, const FieldDef& f, QWidget* parent)
{
    QHBoxLayout* row = nullptr;
    QWidget* inner = fwRow(parent, row);
    const QString value = ctx.text(f.key);
    auto* button = new QPushButton(value.isEmpty() ? QStringLiteral("Choose a date") : formDate(value), inner);
    button->setObjectName(fwKey(ctx, f));
    // The button and the calendar icon open the same picker. inner is both the connection's
    // context and the widget the picker watches through its QPointer.
    QObject::connect(button, &QPushButton::clicked, inner, [inner, &repo, ctx, f] { fwPickDate(inner, repo, ctx, f); });
    row->addWidget(button, 1);
    // The result may be null when there is nothing to mark, so it is added to the row only after a
    // check. An empty function stands for "no reset possible".
    if (QWidget* marks = LinkedLook::trailing(fwLinked(ctx, f), nullptr, fwCanReset(ctx, f) ? fwReset(repo, ctx, f) : std::function<void()>{},
                                              fwLinkSource, inner)) {
        FieldButtons::attachAll(marks, button, FieldButtons::relinkKey);
        row->addWidget(marks);
    }
    auto* calendar = new QToolButton(inner);
    calendar->setObjectName(fwKey(ctx, f, QStringLiteral("/calendar")));
    calendar->setIcon(materialIcon(QStringLiteral("calendar_today")));
    calendar->setAutoRaise(true);
    calendar->setToolTip(QStringLiteral("Choose a date"));
    QObject::connect(calendar, &QToolButton::clicked, inner, [inner, &repo, ctx, f] { fwPickDate(inner, repo, ctx, f); });
    FieldButtons::attach(calendar, button, FieldButtons::ownKey);
    row->addWidget(calendar);
    return fwLabelled(ctx, f, inner, LinkedLook::helper(fwLinked(ctx, f), fwCanReset(ctx, f)), parent);
}

QWidget* fwChoiceInput(Repo& repo, const FormContext& ctx, const FieldDef& f, QWidget* parent)
{
    QHBoxLayout* row = nullptr;
    QWidget* inner = fwRow(parent, row);
    auto* box = new QComboBox(inner);
    box->setObjectName(fwKey(ctx, f));
    box->addItem(QString());
    box->addItems(f.choices);
    const int at = f.choices.indexOf(ctx.text(f.key));
    // Row 0 is the blank entry, which shifts the choices by one: the second choice has index 1 in
    // the list and row 2 in the box. A stored text that is not among the choices gives -1 and
    // shows as blank, while the record keeps it.
    box->setCurrentIndex(at >= 0 ? at + 1 : 0);
    // activated fires for a pick by the user and not for setCurrentIndex, so building the box
    // writes nothing.
    QObject::connect(box, &QComboBox::activated, inner, [&repo, ctx, f](int index) {
        // Picking the blank row leaves the stored value alone; this box cannot clear a field.
        if (index <= 0) return;
        writeField(repo, ctx, f, toJson(f.choices.value(index - 1)));
    });
    row->addWidget(box, 1);
    if (QWidget* marks = LinkedLook::trailing(fwLinked(ctx, f), nullptr, fwCanReset(ctx, f) ? fwReset(repo, ctx, f) : std::function<void()>{},
                                              fwLinkSource, inner)) {
        FieldButtons::attachAll(marks, box, FieldButtons::relinkKey);
        row->addWidget(marks);
    }
    return fwLabelled(ctx, f, inner, LinkedLook::helper(fwLinked(ctx, f), fwCanReset(ctx, f)), parent);
}

QCoro::Task<> fwPickPerson(QPointer<QWidget> from, Repo& repo, FormContext ctx, FieldDef f)
{
    const auto chosen = co_await pickPerson(from, repo, f.label, f.roles);
    if (!chosen || !from) co_return;
    // Stores the person's id, not the name, so fwPersonInput looks the person up again when it is
    // built.
    writeField(repo, ctx, f, toJson(chosen->id()));
}

QWidget* fwPersonInput(Repo& repo, const FormContext& ctx, const FieldDef& f, QWidget* parent)
{
    QHBoxLayout* row = nullptr;
    QWidget* inner = fwRow(parent, row);
    const auto person = ctx.personField(f.key);
    row->addWidget(new PersonAvatar(repo, person ? &person->record() : nullptr, 28, person ? person->fullName() : QString(), inner));
    auto* name = new QLabel(person ? person->fullName() : QStringLiteral("Nobody selected"), inner);
    name->setObjectName(fwKey(ctx, f, QStringLiteral("/name")));
    row->addWidget(name, 1);
    QWidget* marks = LinkedLook::trailing(fwLinked(ctx, f), nullptr, fwCanReset(ctx, f) ? fwReset(repo, ctx, f) : std::function<void()>{},
                                          fwLinkSource, inner);
    if (marks) row->addWidget(marks);
    auto* change = new QPushButton(QStringLiteral("Change"), inner);
    change->setObjectName(fwKey(ctx, f, QStringLiteral("/change")));
    FieldButtons::attachAll(marks, change, FieldButtons::relinkKey);
    QObject::connect(change, &QPushButton::clicked, inner, [inner, &repo, ctx, f] { fwPickPerson(inner, repo, ctx, f); });
    row->addWidget(change);
    return fwLabelled(ctx, f, inner, LinkedLook::helper(fwLinked(ctx, f), fwCanReset(ctx, f)), parent);
}

QWidget* fwCheckInput(Repo& repo, const FormContext& ctx, const FieldDef& f, QWidget* parent)
{
    auto* box = new QCheckBox(fieldLabel(ctx, f), parent);
    box->setObjectName(fwKey(ctx, f));
    box->setChecked(ctx.checked(f.key));
    // Connected after setChecked, because toggled also fires for changes made in code and would
    // otherwise write during the build.
    QObject::connect(box, &QCheckBox::toggled, box, [&repo, ctx, key = f.recordKey()](bool on) { writeFields(repo, ctx, {{key, on}}); });
    return box;
}

QWidget* fwInfo(const FormContext& ctx, const FieldDef& f, QWidget* parent)
{
    const QString v = ctx.text(f.key);
    // An info field has no input and writes nothing; an empty value shows as a dash so the line
    // does not look broken.
    auto* value = new QLabel(v.isEmpty() ? QStringLiteral("-") : v, parent);
    value->setObjectName(fwKey(ctx, f));
    value->setWordWrap(true);
    return fwLabelled(ctx, f, value, {}, parent);
}

} // namespace

QString fieldLabel(const FormContext& ctx, const FieldDef& field)
{
    // Ticks and info fields never get the star, even when isRequired would be true for them.
    if (field.kind == FieldKind::check || field.kind == FieldKind::info || !field.isRequired(ctx)) return field.label;
    return field.label + QStringLiteral(" *");
}

QWidget* fieldWidget(Repo& repo, const FormContext& ctx, const FieldDef& field, bool needsInput, QWidget* parent)
{
    // A new FieldKind needs its own case below, since input stays null without one and the frame
    // code uses it unchecked.
    QWidget* input = nullptr;
    switch (field.kind) {
    case FieldKind::text:
    case FieldKind::multiline: input = fwTextInput(repo, ctx, field, parent); break;
    case FieldKind::date: input = fwDateInput(repo, ctx, field, parent); break;
    case FieldKind::time: input = fwTimeInput(repo, ctx, field, parent); break;
    case FieldKind::number: input = fwNumberInput(repo, ctx, field, parent); break;
    case FieldKind::check: input = fwCheckInput(repo, ctx, field, parent); break;
    case FieldKind::choice: input = fwChoiceInput(repo, ctx, field, parent); break;
    case FieldKind::person: input = fwPersonInput(repo, ctx, field, parent); break;
    case FieldKind::signature: input = new SignatureTile(repo, ctx, field, true, parent); break;
    case FieldKind::info: input = fwInfo(ctx, field, parent); break;
    }
    if (!needsInput) return input;
    auto* frame = new QFrame(parent);
    // The frame has a name of its own; the input inside keeps its usual one, so looking it up
    // works with or without the frame.
    frame->setObjectName(ctx.formId() + QLatin1Char('/') + field.key + QStringLiteral("/needs-input"));
    frame->setProperty("needsInput", true);
    const QColor orange = ScreenColours::now().orange;
    // Ids hold ':' and '/', which a style-sheet id selector cannot name; the property can.
    frame->setStyleSheet(QStringLiteral("QFrame[needsInput=\"true\"]{background:%1;border:1px solid %2;border-radius:8px;}")
                             .arg(cssColour(withOpacity(orange, 20 / 255.0)), cssColour(withOpacity(orange, 178 / 255.0))));
    auto* l = new QVBoxLayout(frame);
    l->setContentsMargins(6, 6, 6, 6);
    // The input was made under parent and moves into the frame, which then owns it and takes it
    // along when deleted.
    input->setParent(frame);
    l->addWidget(input);
    return frame;
}

// Who signs, whether the signature stands, and what the person using the app may do with it.
struct SignatureTile::Facts {
    std::optional<Person> me;
    // May be set while signer is empty, when the id does not lead to a person.
    std::optional<QString> signerId;
    std::optional<Person> signer;
    // Holds a signature the form context accepts as standing, not just any mark in the record.
    std::optional<SignatureMark> valid;
    // True when the record holds a mark that the context no longer accepts; the status line then
    // gives the changed crew as the reason.
    bool crewChanged = false;
    bool mine = false;
    std::optional<Person> behalfBy;
    bool canRemove = false;
};

SignatureTile::SignatureTile(Repo& repo, const FormContext& ctx, const FieldDef& field, bool showAvatar, QWidget* parent) : QFrame(parent)
{
    // Has to come first: the child widgets and both helper methods build their names from
    // objectName().
    setObjectName(ctx.formId() + QLatin1Char('/') + field.key);
    Facts f;
    f.me = repo.signedInPerson();
    f.signerId = ctx.signerOf(field.key);
    f.signer = ctx.person(f.signerId);
    f.valid = ctx.signature(field.key);
    const auto form = ctx.form();
    // Reads the mark straight from the form record, bypassing the check in ctx.signature.
    // Comparing the two tells a signature that lost its standing from one never given.
    const bool stored = form && SignatureMark::fromJson(form->record()[field.recordKey()]).has_value();
    f.crewChanged = !f.valid && stored;
    // Compared by id, and false when nobody is signed in or nobody is assigned.
    f.mine = f.me && f.signerId && f.me->id() == *f.signerId;
    f.behalfBy = f.valid && f.valid->isOnBehalf() ? ctx.person(f.valid->onBehalfBy) : std::nullopt;
    // Two people may take a signature back: the one it stands for and the one who gave it on their
    // behalf. If B signed for A, both A and B see the button, and anybody else does not.
    f.canRemove = f.valid && f.me && (f.me->id() == f.valid->userId || (f.valid->onBehalfBy && *f.valid->onBehalfBy == f.me->id()));
    const auto& valid = f.valid;

    // Wider than 440 pixels, or with a lone action beside the signature, the actions stay in the
    // row; else they wrap under it.
    auto* wrap = new ActionsWrapLayout(this, 441);
    auto* main = new QWidget(this);
    main->setObjectName(objectName() + QStringLiteral("/main"));
    auto* row = new QHBoxLayout(main);
    row->setContentsMargins(0, 0, 0, 0);
    auto* actionsBox = new QWidget(this);
    actionsBox->setObjectName(objectName() + QStringLiteral("/actions"));
    auto* actions = new QHBoxLayout(actionsBox);
    actions->setContentsMargins(0, 0, 0, 0);
    addSignerTexts(row, repo, ctx, field, f, showAvatar);

    QPointer<QWidget> self(this);
    addSignActions(actions, repo, ctx, field, f);
    wrap->setContent(main);
    // Runs after addSignActions, as it counts the buttons that were added. A signed tile with just
    // the undo button keeps it beside the signature at any width.
    wrap->setAlwaysInline(valid && actions->count() == 1);
    if (actions->count() > 0) wrap->setActions(actionsBox);
    else delete actionsBox;
    const ScreenColours& colours = ScreenColours::now();
    // Grey while unsigned, orange when signed on somebody's behalf, green when signed in person.
    // isOnBehalf is asked as well because behalfBy is empty if that person cannot be found.
    const QString frameColor = !valid ? QStringLiteral("palette(mid)")
                               : f.behalfBy || valid->isOnBehalf() ? cssColour(withOpacity(colours.orange, 128 / 255.0))
                                                                   : cssColour(withOpacity(colours.green, 128 / 255.0));
    // The class selector keeps the border off the labels and buttons inside, which would inherit a
    // bare rule.
    setStyleSheet(QStringLiteral("SignatureTile{border:1px solid %1;border-radius:8px;}").arg(frameColor));
}

// The signer's avatar, the label, who signed and when (or why not), on whose behalf, and the
// signature itself.
void SignatureTile::addSignerTexts(QHBoxLayout* row, Repo& repo, const FormContext& ctx, const FieldDef& field, const Facts& f, bool showAvatar)
{
    const auto& signer = f.signer;
    const auto& valid = f.valid;
    if (showAvatar && signer) row->addWidget(new PersonAvatar(repo, &signer->record(), 32, signer->fullName(), this));
    auto* texts = new QVBoxLayout;
    auto* label = new QLabel(fieldLabel(ctx, field), this);
    texts->addWidget(label);
    QString line;
    // The missing person is tested first, since the other two lines both use the signer's name.
    if (!signer) line = QStringLiteral("Nobody assigned");
    else if (!valid) line = signer->fullName() + QStringLiteral(" - not signed") + (f.crewChanged ? QStringLiteral(" (the crew changed)") : QString());
    else {
        // The mark's time is ISO text with milliseconds and is turned into local time before the
        // date and the time of day are taken from it.
        const QDateTime at = toLocal(QDateTime::fromString(valid->at, Qt::ISODateWithMs));
        line = signer->fullName() + QStringLiteral(" - signed ") + formDate(isoDate(at.date())) + QLatin1Char(' ') + at.toString(QStringLiteral("HH:mm"));
    }
    status_ = new QLabel(line, this);
    status_->setObjectName(objectName() + QStringLiteral("/status"));
    status_->setProperty("muted", true);
    texts->addWidget(status_);
    if (f.behalfBy) {
        auto* b = new QLabel(QStringLiteral("signed on their behalf by ") + f.behalfBy->fullName(), this);
        b->setObjectName(objectName() + QStringLiteral("/on-behalf"));
        b->setStyleSheet(QStringLiteral("color:%1;font-weight:600;").arg(cssColour(ScreenColours::now().orange)));
        texts->addWidget(b);
    }
    row->addLayout(texts, 1);
    if (valid) row->addWidget(new SignatureImage(repo, valid->blob ? valid->blob : signer->signatureId(), 34, this));
}

// "Sign", "Sign for <name>" and removing one's signature, as far as each is allowed.
void SignatureTile::addSignActions(QHBoxLayout* actions, Repo& repo, const FormContext& ctx, const FieldDef& field, const Facts& f)
{
    const auto& me = f.me;
    const auto& signer = f.signer;
    const auto& signerId = f.signerId;
    const bool mine = f.mine;
    if (mine && !f.valid) {
        auto* sign = new QPushButton(QStringLiteral("Sign"), this);
        sign->setObjectName(objectName() + QStringLiteral("/sign"));
        // signSlots takes a list of fields, and the tile passes just its own.
        connect(sign, &QPushButton::clicked, this, [this, &repo, ctx, field] { signSlots(window(), repo, ctx, {field}); });
        actions->addWidget(sign);
    }
    // A shared login signs only for the people on duty with it.
    const bool stationMayHelp = !me || !me->isStation() || (signerId && StationRules::onDuty(repo, *me, QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC)).contains(*signerId));
    if (signer && me && !mine && !f.valid && stationMayHelp) {
        // A blank first name falls back to the full name, so the button never reads "Sign for"
        // with nothing after it.
        const QString first = signer->firstName().trimmed().isEmpty() ? signer->fullName() : signer->firstName().trimmed();
        auto* forBtn = new QPushButton(QStringLiteral("Sign for ") + first, this);
        forBtn->setObjectName(objectName() + QStringLiteral("/sign-for"));
        // Copied because the facts are a local of the constructor and are gone by the time of the
        // click.
        const Person who = *signer;
        connect(forBtn, &QPushButton::clicked, this, [this, &repo, ctx, field, who] { signFor(window(), repo, ctx, field, who); });
        actions->addWidget(forBtn);
    }
    if (f.canRemove) {
        auto* undo = new QToolButton(this);
        undo->setObjectName(objectName() + QStringLiteral("/unsign"));
        undo->setText(QStringLiteral("↶"));
        // Both texts lead to the same call; the wording just tells the assigned signer from the
        // person who signed for them.
        undo->setToolTip(mine ? QStringLiteral("Remove my signature") : QStringLiteral("Remove the signature I gave"));
        connect(undo, &QToolButton::clicked, this, [&repo, ctx, field] { unsign(repo, ctx, field); });
        actions->addWidget(undo);
    }
}

// status_ is set by addSignerTexts, which the constructor calls, so it exists in any finished
// tile.
QString SignatureTile::statusText() const { return status_->text(); }
