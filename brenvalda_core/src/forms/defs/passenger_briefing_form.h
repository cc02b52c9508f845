#pragma once

// The HEMS/HHO passenger briefing of a duty: everyone on board with their weights and
// signatures, and the briefing checklists (the hoist one where the activity flies hoist
// operations).

#include "forms/form_context.h"
#include "forms/form_type.h"

#include <QStringList>

#include <utility>

class PassengerBriefingForm : public FormType
{
public:
    static const PassengerBriefingForm& instance();

    QString id() const override { return QStringLiteral("passenger_briefing"); }
    QString title() const override { return QStringLiteral("Passenger Briefing"); }
    QString description() const override
    {
        return QStringLiteral("Crew list with weights and signatures plus the HEMS/HHO briefing checklist.");
    }
    QString reference() const override { return QStringLiteral("OM-A Form 14.10.1 Rev.02"); }
    FormScope scope() const override { return FormScope::daily; }
    QList<SectionDef> sections(const FormContext& ctx) const override;
    QCoro::Task<QByteArray> buildPdf(const FormContext& ctx, const PdfResources& resources, LoadBlob loadBlob) const override;
    QString fileName(const FormContext& ctx, const QDateTime& time) const override;

    static const QStringList& hemsItems();
    static const QStringList& hhoItems();
    // Normal and emergency procedures of the second page.
    static const QList<std::pair<QString, QString>>& procedures();
    // The activity flies hoist operations; true without an activity.
    static bool hho(const FormContext& ctx);

private:
    PassengerBriefingForm() = default;
};
