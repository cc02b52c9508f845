#pragma once

// The weather and aeronautical-information briefing of a duty ("Meteo e AIS"): METAR, TAF and
// NOTAM of the base stations, the charts and radar image the company server fetched into the
// duty's weather record, and notes the crew pastes in.

#include "forms/form_context.h"
#include "forms/form_type.h"
#include "model/meteo.h"

#include <QStringList>

#include <optional>

class MeteoReportForm : public FormType
{
public:
    static const MeteoReportForm& instance();

    QString id() const override { return QStringLiteral("meteo"); }
    QString title() const override { return QStringLiteral("Meteo e AIS"); }
    QString description() const override
    {
        return QStringLiteral("METAR, TAF and NOTAM of the base stations plus SIGWX charts, fetched automatically.");
    }
    QString reference() const override { return QStringLiteral("Meteo e AIS"); }
    FormScope scope() const override { return FormScope::daily; }
    QList<SectionDef> sections(const FormContext& ctx) const override;
    QCoro::Task<QByteArray> buildPdf(const FormContext& ctx, const PdfResources& resources, LoadBlob loadBlob) const override;
    QString fileName(const FormContext& ctx, const QDateTime& time) const override;
    QStringList extraMissing(const FormContext& ctx) const override;
    QStringList sourceRecordIds(const FormContext& ctx) const override;

    static std::optional<Meteo> meteoOf(const FormContext& ctx);
    // The weather record's stations, else the base's ICAO codes.
    static QStringList stations(const FormContext& ctx);
    // "dd/mm/yyyy hhmmZ"; "PERM" kept; other text unchanged.
    static QString utc(const QString& text);
    // Without control characters other than tab, line feed and carriage return.
    static QString ascii(const QString& text);
    // One line per change group of a one-line TAF.
    static QString formatTaf(const QString& text);

private:
    MeteoReportForm() = default;
};
