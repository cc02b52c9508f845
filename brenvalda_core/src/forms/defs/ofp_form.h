#pragma once

// The operational flight plan of one flight: the flight record itself is the form. Header,
// legs (their own records), location and weather, the planned fuel, remarks, the loadsheet
// note and the commander's signature.

#include "forms/form_context.h"
#include "forms/form_type.h"
#include "model/leg.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

class OfpForm : public FormType
{
public:
    static const OfpForm& instance();

    QString id() const override { return QStringLiteral("ofp"); }
    QString title() const override { return QStringLiteral("Operational Flight Plan"); }
    QString description() const override { return QStringLiteral("Flight log with times, fuel and passengers of each leg."); }
    QString reference() const override { return QStringLiteral("OMA 8.1.10 Rev.01 - 06/2024"); }
    FormScope scope() const override { return FormScope::flight; }
    QList<SectionDef> sections(const FormContext& ctx) const override;
    QCoro::Task<QByteArray> buildPdf(const FormContext& ctx, const PdfResources& resources, LoadBlob loadBlob) const override;
    QString fileName(const FormContext& ctx, const QDateTime& time) const override;
    QStringList extraMissing(const FormContext& ctx) const override;
    QStringList sourceRecordIds(const FormContext& ctx) const override;

    // Field key and label of each fuel plan part, in order.
    static const QList<std::pair<QString, QString>>& fuelParts();
    static QList<Leg> legs(const FormContext& ctx);
    static std::optional<double> ntcFuel(const FormContext& ctx, const QString& key);
    static QString loadsheetNote();
    // The ten texts of each flight log row, at least four rows.
    static QList<QStringList> logRows(const FormContext& ctx);

private:
    OfpForm() = default;
};
