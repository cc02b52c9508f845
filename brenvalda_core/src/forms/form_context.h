#pragma once

// The evaluation context of one form instance: the form type, the id of its form record, the
// duty (and for flight and leg forms the flight record and the leg), the store to read from
// and the time of evaluation. Only reads; every getter reads the records anew.

#include "forms/form_type.h"
#include "model/activity.h"
#include "model/base.h"
#include "model/duty.h"
#include "model/form_record.h"
#include "model/helicopter.h"
#include "model/leg.h"
#include "model/person.h"
#include "model/record_lookup.h"
#include "model/shift.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QHash>

#include <memory>
#include <optional>

class FormContext
{
public:
    // While one is alive, the context keeps what it works out (its sections, and what form
    // types ask it to keep) instead of rebuilding it at every read: for one evaluation, during
    // which the records do not change. Scopes nest; the outermost one drops the kept values.
    class EvaluationScope
    {
    public:
        explicit EvaluationScope(const FormContext& ctx);
        ~EvaluationScope();
        EvaluationScope(const EvaluationScope&) = delete;
        EvaluationScope& operator=(const EvaluationScope&) = delete;

    private:
        const FormContext& ctx_;
        bool outermost_;
    };

    struct Extras {
        // Used before any lookup (period forms).
        std::optional<Activity> activity;
        std::optional<FormRecord> flight;
        std::optional<Leg> leg;
    };

    // now: the current local time when not given.
    FormContext(const RecordLookup& lookup, std::optional<Duty> duty, QString formId, std::optional<QDateTime> now,
                const FormType& formType, Extras extras = {});

    const RecordLookup& lookup() const { return *lookup_; }
    const FormType& formType() const { return *formType_; }
    const QString& formId() const { return formId_; }
    const std::optional<Duty>& duty() const { return duty_; }
    const std::optional<FormRecord>& flight() const { return flight_; }
    const std::optional<Leg>& leg() const { return leg_; }
    const QDateTime& now() const { return now_; }

    std::optional<FormRecord> form() const;
    std::optional<Activity> activity() const;
    std::optional<Base> base() const;
    std::optional<Helicopter> helicopter() const;
    std::optional<HeliConfig> heliConfig() const;
    Shift shift() const;
    // An ISO date text; "" when nothing gives one.
    QString date() const;

    // The form's sections with the stored overrides applied, built anew at every call.
    QList<SectionDef> sections() const;
    QList<FieldDef> allFields() const;
    std::optional<FieldDef> field(const QString& key) const;
    // The stored value under the field's record key ("f." + key for an unknown key).
    Json input(const QString& key) const;
    // The derived default.
    Json autoValue(const QString& key) const;
    // Computed: the derived value; else the input when there is one, else the default.
    Json value(const QString& key) const;
    bool isOverridden(const QString& key) const { return !input(key).is_null(); }
    bool checked(const QString& key) const;
    // A number, or a text read with a decimal comma accepted.
    std::optional<double> number(const QString& key) const;
    // "" for nothing, numbers through fmtNum, any other value in its text form.
    QString text(const QString& key) const;
    // A value read as number() and text() read the value of a field.
    static std::optional<double> valueNumber(const Json& value);
    static QString valueText(const Json& value);
    // Whole numbers without decimals; else two decimals with one trailing 0 cut.
    static QString fmtNum(double n);
    std::optional<Person> personField(const QString& key) const;
    std::optional<Person> person(const std::optional<QString>& userId) const;

    // Who must sign a signature field.
    std::optional<QString> signerOf(const QString& key) const;
    // The mark of a signature field when it is a valid signature: the assigned signer's, and
    // written either by the signer or, declared on the mark, by someone who signed on the
    // signer's behalf.
    std::optional<SignatureMark> signature(const QString& key) const;
    // The visible signature fields assigned to the user that are not validly signed.
    QList<FieldDef> pendingSignaturesFor(const QString& userId) const;

    std::optional<CrewSlot> crew(CrewRole role) const;
    // The slot's weight, else the numeric "weight" of the slot's person.
    std::optional<double> crewWeight(CrewRole role) const;
    QString slotName(const std::optional<CrewSlot>& slot) const;
    QString crewName(CrewRole role) const { return slotName(crew(role)); }

    // A value kept under the key while an evaluation scope is alive; made anew otherwise.
    template <typename T, typename Make>
    T memoised(const QString& key, Make make) const
    {
        if (!memo_) return make();
        if (const auto it = memo_->values.constFind(key); it != memo_->values.constEnd()) return *static_cast<const T*>(it->get());
        auto value = std::make_shared<T>(make());
        memo_->values.insert(key, value);
        return *value;
    }

private:
    struct Memo {
        std::optional<QList<SectionDef>> sections;
        QHash<QString, std::shared_ptr<void>> values;
    };
    // Copies of a context start without kept values.
    struct MemoSlot : std::shared_ptr<Memo> {
        MemoSlot() = default;
        MemoSlot(const MemoSlot&) : std::shared_ptr<Memo>() {}
        MemoSlot& operator=(const MemoSlot&) { return *this; }
        using std::shared_ptr<Memo>::operator=;
    };
    mutable MemoSlot memo_;

    const RecordLookup* lookup_;
    const FormType* formType_;
    QString formId_;
    std::optional<Duty> duty_;
    QDateTime now_;
    std::optional<Activity> givenActivity_;
    std::optional<FormRecord> flight_;
    std::optional<Leg> leg_;
};

// Whether the stored field of a signature mark was written by the signer, or by the person
// the mark names as signing on the signer's behalf (who must exist and not be a station
// login). A mark written by anyone else is no signature.
bool signatureWrittenBySigner(const RecordLookup& lookup, const FieldValue& field, const SignatureMark& mark);
// A mark the test gesture wrote ("test" true): shown as made on behalf, never a signature.
bool isTestMark(const Json& value);

// Derived defaults shared by many forms; each gives null for nothing.
namespace Derives {

Json activityName(const FormContext& ctx);
Json dutyDate(const FormContext& ctx);
Json crewUser(const FormContext& ctx, CrewRole role);
Json crewName(const FormContext& ctx, CrewRole role);
// "HH:MM" local of a valid signature's time.
Json signatureTime(const FormContext& ctx, const QString& key);

} // namespace Derives
