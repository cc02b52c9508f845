#pragma once

// The description of an operational form: its sections and fields, where each value comes
// from, who signs, when it is complete, its PDF and its file name. A form type is a constant
// without state; the filled form is a shared record of type "form" read through a
// FormContext.

#include "model/roles.h"
#include "util/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <array>
#include <functional>
#include <optional>

class FormContext;
struct PdfResources;

enum class FieldKind { text, multiline, date, time, number, check, choice, person, signature, info };
inline constexpr std::array allFieldKinds{FieldKind::text,   FieldKind::multiline, FieldKind::date,  FieldKind::time,
                                          FieldKind::number, FieldKind::check,     FieldKind::choice, FieldKind::person,
                                          FieldKind::signature, FieldKind::info};
QString key(FieldKind kind);

// What one instance covers: a duty, a flight of a duty, a leg, or a rotation of several days.
enum class FormScope { daily, flight, leg, period };
inline constexpr std::array allFormScopes{FormScope::daily, FormScope::flight, FormScope::leg, FormScope::period};
QString key(FormScope scope);

using ContextFlag = std::function<bool(const FormContext&)>;
// A value of the form; null for nothing.
using ContextValue = std::function<Json(const FormContext&)>;
using ContextUser = std::function<std::optional<QString>(const FormContext&)>;

struct FieldDef {
    QString key;
    QString label;
    FieldKind kind = FieldKind::text;
    bool required = false;
    // Replaces `required` when set.
    ContextFlag requiredIf;
    // The default while nothing is stored.
    ContextValue derive;
    QStringList choices;
    std::optional<QString> hint;
    std::optional<QString> unit;
    // Who must sign a signature field.
    ContextUser signer;
    // Stored there instead of "f." + key (a top-level field such as "startDate").
    std::optional<QString> explicitRecordKey;
    // The roles a chosen person must hold.
    std::optional<QList<UserRole>> roles;
    // Hidden, and ignored by every check, when set and not true.
    ContextFlag visibleIf;
    // Always the derived value; stored input is ignored.
    bool computed = false;

    // The explicit key, else "sig." + key for a signature and "f." + key for any other kind.
    QString recordKey() const;
    bool isRequired(const FormContext& ctx) const;
    bool isVisible(const FormContext& ctx) const;
    // A copy with the label replaced when given and, when hidden, never visible.
    FieldDef copyWith(const std::optional<QString>& newLabel, bool hidden = false) const;
};

struct SectionDef {
    QString id;
    QString title;
    QList<FieldDef> fields;
    // Its missing items do not block the PDF.
    bool optional = false;
    std::optional<QString> note;
    // A list of ticks.
    bool checklist = false;
    // The special editor that shows the section.
    std::optional<QString> editorKey;
    ContextFlag visibleIf;

    bool isVisible(const FormContext& ctx) const { return !visibleIf || visibleIf(ctx); }
};

struct FormStatus {
    // Nothing blocking is missing: the PDF can be made.
    bool ready = false;
    // Ready and nothing optional is missing either.
    bool complete = false;
    QStringList missing;
    QStringList optionalMissing;
};

// From a blob id to the blob's bytes, or nothing.
using LoadBlob = std::function<QCoro::Task<std::optional<QByteArray>>(QString)>;

// The emptiness test of the completeness check: null, a blank text, anything but true for a
// flag, an empty list or map. Numbers are never empty.
bool isEmptyValue(const Json& value);

class FormType
{
public:
    virtual ~FormType() = default;

    virtual QString id() const = 0;
    virtual QString title() const = 0;
    virtual QString description() const = 0;
    virtual QString reference() const = 0;
    virtual FormScope scope() const = 0;
    // Built anew for every evaluation; may vary with the instance.
    virtual QList<SectionDef> sections(const FormContext& ctx) const = 0;
    virtual QCoro::Task<QByteArray> buildPdf(const FormContext& ctx, const PdfResources& resources, LoadBlob loadBlob) const = 0;
    virtual QString fileName(const FormContext& ctx, const QDateTime& time) const = 0;
    // Missing items the field walk cannot see; they always block.
    virtual QStringList extraMissing(const FormContext& ctx) const;

    FormStatus status(const FormContext& ctx) const;
    // The form record, the duty, the flight record (when it is not the form record) and the
    // leg, as far as the context has them.
    virtual QStringList sourceRecordIds(const FormContext& ctx) const;
    // Activity prefix ("document" without one), "_", fileStamp, "_", suffix, ".pdf".
    QString standardName(const FormContext& ctx, const QDateTime& time, const QString& suffix) const;
};
