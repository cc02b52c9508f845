/*
 * Answers questions about one form instance. Duty, flight and leg stay as they were handed in,
 * while the form record is looked up by id at each read. A field read goes from the form type's
 * sections, through the stored overrides, to the field's definition, and from there to the stored
 * input or the derived default. Derive and signer functions receive the context itself, so one
 * field can build on others. A signature counts only while its mark, the assigned signer and the
 * writer of the stored field agree.
 */
#include "forms/form_context.h"

#include "forms/form_overrides.h"
#include "model/lookups.h"
#include "model/number.h"
#include "util/dates.h"

#include <cmath>

// Lookup and form type are kept as pointers, so both must outlive the context and its copies. The
// time is fixed here and does not move on during an evaluation.
FormContext::FormContext(const RecordLookup& lookup, std::optional<Duty> duty, QString formId,
                         std::optional<QDateTime> now, const FormType& formType, Extras extras)
    : lookup_(&lookup), formType_(&formType), formId_(std::move(formId)), duty_(std::move(duty)),
      now_(now ? *now : localNow()), givenActivity_(std::move(extras.activity)), flight_(std::move(extras.flight)),
      leg_(std::move(extras.leg))
{
}

std::optional<FormRecord> FormContext::form() const { return Lookups::form(*lookup_, formId_); }

std::optional<Activity> FormContext::activity() const
{
    // The first source present decides: with a duty whose activity does not resolve, the form
    // record is not tried.
    if (givenActivity_) return givenActivity_;
    if (duty_) return Lookups::activity(*lookup_, duty_->activityId());
    const auto f = form();
    return Lookups::activity(*lookup_, f ? f->activityId() : QString());
}

std::optional<Base> FormContext::base() const
{
    if (const auto a = activity(); a && a->base()) return a->base();
    if (!duty_) return std::nullopt;
    return Lookups::base(*lookup_, duty_->baseId());
}

std::optional<Helicopter> FormContext::helicopter() const
{
    // The flight's helicopter goes before the duty's, since a flight may use another one. An id
    // that does not resolve gives none, with no second try through the duty.
    std::optional<QString> id = flight_ ? flight_->helicopterId() : std::nullopt;
    if (!id && duty_) id = duty_->helicopterId();
    if (!id) return std::nullopt;
    return Lookups::helicopter(*lookup_, id);
}

std::optional<HeliConfig> FormContext::heliConfig() const
{
    const auto heli = helicopter();
    if (!heli) return std::nullopt;
    std::optional<QString> configId;
    // A configuration id belongs to one helicopter, so the duty's is used only when the duty has
    // this same helicopter. With the duty on A and the flight on B, the flight's own configuration
    // id is taken.
    if (duty_ && duty_->helicopterId() == heli->id())
        configId = duty_->heliConfigId();
    else if (flight_)
        configId = flight_->heliConfigId();
    return heli->config(configId);
}

Shift FormContext::shift() const
{
    // The form record's shift counts only together with a "startDate"; without one the duty's
    // shift is used, then day.
    if (const auto f = form(); f && f->record().has("startDate")) return f->shift();
    return duty_ ? duty_->shift() : Shift::day;
}

QString FormContext::date() const
{
    if (duty_) return duty_->date();
    const auto f = form();
    return f ? f->startDate().value_or(QString()) : QString();
}

// Only the scope that finds no memo creates one and later drops it; a nested scope leaves the
// outer one's values alone.
FormContext::EvaluationScope::EvaluationScope(const FormContext& ctx) : ctx_(ctx), outermost_(!ctx.memo_)
{
    if (outermost_) ctx_.memo_ = std::make_shared<Memo>();
}

FormContext::EvaluationScope::~EvaluationScope()
{
    if (outermost_) ctx_.memo_.reset();
}

QList<SectionDef> FormContext::sections() const
{
    if (memo_ && memo_->sections) return *memo_->sections;
    // The result is kept only after it is built, so a form type that reads a field of this context
    // while building its sections would come back here without end.
    QList<SectionDef> built = FormOverrides::of(*lookup_, formType_->id()).apply(formType_->sections(*this));
    if (memo_) memo_->sections = built;
    return built;
}

QList<FieldDef> FormContext::allFields() const
{
    QList<FieldDef> out;
    for (const SectionDef& s : sections()) out.append(s.fields);
    return out;
}

std::optional<FieldDef> FormContext::field(const QString& key) const
{
    // When two sections hold the same key, the field of the earlier section wins.
    for (const SectionDef& s : sections())
        for (const FieldDef& f : s.fields)
            if (f.key == key) return f;
    return std::nullopt;
}

Json FormContext::input(const QString& key) const
{
    const SyncRecord* record = lookup_->get(formId_);
    // The id may name a record of another type, whose fields must not be read as form input.
    if (!record || record->type != FormRecord::recordType) return nullptr;
    const auto f = field(key);
    return (*record)[f ? f->recordKey() : FormRecord::inputKey(key)];
}

Json FormContext::autoValue(const QString& key) const
{
    const auto f = field(key);
    return f && f->derive ? f->derive(*this) : Json(nullptr);
}

Json FormContext::value(const QString& key) const
{
    const auto f = field(key);
    // A computed field ignores anything stored under its key.
    if (f && f->computed) return f->derive ? f->derive(*this) : Json(nullptr);
    const SyncRecord* record = lookup_->get(formId_);
    if (record && record->type == FormRecord::recordType) {
        const Json& stored = (*record)[f ? f->recordKey() : FormRecord::inputKey(key)];
        // Only null falls through to the default: a stored 0, false or "" is an input and hides
        // the derived value.
        if (!stored.is_null()) return stored;
    }
    return f && f->derive ? f->derive(*this) : Json(nullptr);
}

bool FormContext::checked(const QString& key) const
{
    // Only a real boolean true counts; the number 1 or the text "true" gives false.
    const Json v = value(key);
    return v.is_bool() && v.get_bool();
}

std::optional<double> FormContext::number(const QString& key) const { return valueNumber(value(key)); }

// Booleans, lists and maps give none, as does a text that does not parse.
std::optional<double> FormContext::valueNumber(const Json& v)
{
    if (v.is_int64()) return static_cast<double>(v.get_int64());
    if (v.is_uint64()) return static_cast<double>(v.get_uint64());
    if (v.is_double()) return v.get_double();
    if (const auto* s = v.if_string())
        if (const std::optional<Number> n = Numbers::parse(toQString(*s))) return n->toDouble();
    return std::nullopt;
}

QString FormContext::fmtNum(double n)
{
    // The bound keeps the cast within qint64; larger values and infinities take the path below. So
    // 3.0 gives "3", 2.5 goes through "2.50" to "2.5", and 2.999 rounds to "3.00" and gives "3.0".
    if (n == std::trunc(n) && std::fabs(n) < 9.0e15) return QString::number(static_cast<qint64>(n));
    QString t = QString::number(n, 'f', 2);
    if (t.endsWith('0')) t.chop(1);
    return t;
}

QString FormContext::text(const QString& key) const { return valueText(value(key)); }

QString FormContext::valueText(const Json& v)
{
    if (v.is_null()) return {};
    // Integers are printed directly, so large ones lose no digits by passing through a double.
    if (v.is_int64()) return QString::number(v.get_int64());
    if (v.is_uint64()) return QString::number(v.get_uint64());
    if (v.is_double()) return fmtNum(v.get_double());
    return textOf(v).value_or(QString());
}

std::optional<Person> FormContext::personField(const QString& key) const
{
    const Json v = value(key);
    if (!v.is_string()) return std::nullopt;
    return Lookups::person(*lookup_, toQString(v.get_string()));
}

std::optional<Person> FormContext::person(const std::optional<QString>& userId) const
{
    return Lookups::person(*lookup_, userId);
}

std::optional<QString> FormContext::signerOf(const QString& key) const
{
    const auto f = field(key);
    if (!f || f->kind != FieldKind::signature || !f->signer) return std::nullopt;
    return f->signer(*this);
}

bool isTestMark(const Json& value)
{
    const JsonObject* map = value.if_object();
    const Json* test = map ? map->if_contains("test") : nullptr;
    return test && test->is_bool() && test->get_bool();
}

bool signatureWrittenBySigner(const RecordLookup& lookup, const FieldValue& field, const SignatureMark& mark)
{
    // Without a known writer the mark cannot be tied to anyone and does not count.
    if (!field.b || field.b->isEmpty()) return false;
    if (*field.b == mark.userId) return true;
    if (!mark.isOnBehalf() || *field.b != *mark.onBehalfBy) return false;
    const auto acting = Lookups::person(lookup, mark.onBehalfBy);
    // Looked up at each check, so a mark made on behalf stops counting once the acting person is
    // deleted.
    return acting && !acting->isDeleted() && !acting->isStation();
}

std::optional<SignatureMark> FormContext::signature(const QString& key) const
{
    // Reads the stored field itself instead of value(), because the check below needs its writer
    // as well as its content.
    const SyncRecord* record = lookup_->get(formId_);
    if (!record || record->type != FormRecord::recordType) return std::nullopt;
    const FieldValue* stored = record->field(FormRecord::sigKey(key));
    if (!stored) return std::nullopt;
    const auto mark = SignatureMark::fromJson(stored->v);
    if (!mark || isTestMark(stored->v)) return std::nullopt;
    const auto signer = signerOf(key);
    // The signer is worked out anew, so when another person is assigned, the earlier mark no
    // longer counts and the field is pending again.
    if (!signer || *signer != mark->userId) return std::nullopt;
    if (!signatureWrittenBySigner(*lookup_, *stored, *mark)) return std::nullopt;
    return mark;
}

QList<FieldDef> FormContext::pendingSignaturesFor(const QString& userId) const
{
    QList<FieldDef> out;
    for (const SectionDef& s : sections()) {
        if (!s.isVisible(*this)) continue;
        for (const FieldDef& f : s.fields) {
            if (f.kind != FieldKind::signature || !f.isVisible(*this)) continue;
            // A field without a signer matches no user. Both calls go through sections() again,
            // which is rebuilt each time unless an EvaluationScope is alive.
            if (signerOf(f.key) == userId && !signature(f.key)) out.append(f);
        }
    }
    return out;
}

std::optional<CrewSlot> FormContext::crew(CrewRole role) const
{
    if (!duty_) return std::nullopt;
    return duty_->slot(role);
}

std::optional<double> FormContext::crewWeight(CrewRole role) const
{
    const auto slot = crew(role);
    if (!slot) return std::nullopt;
    if (slot->weight) return slot->weight->toDouble();
    const auto p = Lookups::person(*lookup_, slot->userId);
    return p ? p->weight() : std::nullopt;
}

QString FormContext::slotName(const std::optional<CrewSlot>& slot) const
{
    if (!slot) return {};
    // The person's current name goes first; the name stored in the slot serves when there is no
    // user id or it finds nobody.
    if (slot->userId)
        if (const auto p = Lookups::person(*lookup_, slot->userId)) return p->formName();
    return slot->name.value_or(QString());
}

Json Derives::activityName(const FormContext& ctx)
{
    const auto a = ctx.activity();
    return a ? toJson(a->displayName()) : Json(nullptr);
}

Json Derives::dutyDate(const FormContext& ctx)
{
    const QString d = ctx.date();
    return d.isEmpty() ? Json(nullptr) : toJson(d);
}

Json Derives::crewUser(const FormContext& ctx, CrewRole role)
{
    const auto slot = ctx.crew(role);
    return slot && slot->userId ? toJson(*slot->userId) : Json(nullptr);
}

Json Derives::crewName(const FormContext& ctx, CrewRole role)
{
    const QString n = ctx.crewName(role);
    return n.isEmpty() ? Json(nullptr) : toJson(n);
}

Json Derives::signatureTime(const FormContext& ctx, const QString& key)
{
    // Goes through signature(), so the time disappears together with the signature's validity. A
    // time that does not parse gives null too.
    const auto mark = ctx.signature(key);
    if (!mark) return nullptr;
    const QDateTime at = QDateTime::fromString(mark->at, Qt::ISODateWithMs);
    if (!at.isValid()) return nullptr;
    return toJson(hhmm(toLocal(at)));
}
