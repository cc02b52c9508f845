#pragma once

// The refuelling record of a duty: the fuel delivered to the helicopter, filled from the
// day's fuel uplift, with the photo of the loading report as a second page.

#include "flight/fuel_uplift.h"
#include "forms/form_context.h"
#include "forms/form_type.h"

#include <optional>

class RefuellingForm : public FormType
{
public:
    static const RefuellingForm& instance();

    QString id() const override { return QStringLiteral("refuelling"); }
    QString title() const override { return QStringLiteral("Refuelling record"); }
    QString description() const override
    {
        return QStringLiteral("Legal record of the fuel delivered to the helicopter, filled from the Fuel tab uplift of the day.");
    }
    QString reference() const override { return QStringLiteral("Fuel delivery note (nota di consegna)"); }
    FormScope scope() const override { return FormScope::daily; }
    QList<SectionDef> sections(const FormContext& ctx) const override;
    QCoro::Task<QByteArray> buildPdf(const FormContext& ctx, const PdfResources& resources, LoadBlob loadBlob) const override;
    QString fileName(const FormContext& ctx, const QDateTime& time) const override;
    QStringList sourceRecordIds(const FormContext& ctx) const override;

    // The newest uplift of the form's helicopter whose local day is the form's date.
    static std::optional<FuelUplift> upliftOf(const FormContext& ctx);
    // Whole numbers as integers, others rounded to two decimals; null for none.
    static Json num(const std::optional<double>& n);

private:
    RefuellingForm() = default;
};
