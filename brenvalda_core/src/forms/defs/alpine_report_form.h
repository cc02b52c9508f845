#pragma once

// The alpine rescuer's daily report of a duty: the crew in service, who went down and came up
// on the hoist on each flight, the patients (no names), a short report and the rescuer's
// signature.

#include "forms/form_context.h"
#include "forms/form_type.h"
#include "model/duty.h"
#include "model/form_record.h"
#include "model/person.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

struct HoistCount {
    qint64 down = 0;
    qint64 up = 0;
    JsonObject toJson() const { return {{"down", down}, {"up", up}}; }
    bool operator==(const HoistCount&) const = default;
};

struct HoistPerson {
    QString key;
    QString label;
    bool operator==(const HoistPerson&) const = default;
};

class AlpineReportForm : public FormType
{
public:
    static const AlpineReportForm& instance();

    QString id() const override { return QStringLiteral("alpine_report"); }
    QString title() const override { return QStringLiteral("Alpine Rescue Report"); }
    QString description() const override
    {
        return QStringLiteral("Daily report of the Alpine rescuer: crew, hoists per flight, patients and a short report.");
    }
    QString reference() const override { return QStringLiteral("Brenvalda Alpine rescue report"); }
    FormScope scope() const override { return FormScope::daily; }
    QList<SectionDef> sections(const FormContext& ctx) const override;
    QCoro::Task<QByteArray> buildPdf(const FormContext& ctx, const PdfResources& resources, LoadBlob loadBlob) const override;
    QString fileName(const FormContext& ctx, const QDateTime& time) const override;

    static QList<FormRecord> flights(const FormContext& ctx);
    // Flight id to person key to count; malformed entries left out.
    static QHash<QString, QHash<QString, HoistCount>> hoists(const FormContext& ctx);
    static QList<HoistPerson> hoistPeople(const FormContext& ctx);
    static QList<JsonObject> patients(const FormContext& ctx);
    static QString flightLabel(const FormContext& ctx, const FormRecord& flight, int index);

private:
    AlpineReportForm() = default;
};

namespace AlpineReportRules {

// A creator always; else only the person in the duty's alpine rescuer seat.
bool canFill(const Person& person, const std::optional<Duty>& duty);

} // namespace AlpineReportRules
