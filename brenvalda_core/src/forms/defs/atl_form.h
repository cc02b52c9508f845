#pragma once

// The aircraft technical log page of one duty: the page's place in the helicopter's book,
// de-icing, daily inspection, pre-flight inspections and acceptance, crew, flights, special
// operations, fuel, notes, penalties, RVMS, defects, fluids, hours and next inspections.
// Book, page and previous counters carry on from the helicopter's previous page.

#include "forms/defs/atl_rows.h"
#include "forms/form_context.h"
#include "forms/form_type.h"

#include <QStringList>

#include <optional>

class AtlForm : public FormType
{
public:
    static const AtlForm& instance();

    QString id() const override { return QStringLiteral("atl"); }
    QString title() const override { return QStringLiteral("ATL"); }
    QString description() const override
    {
        return QStringLiteral("ATL page of the day (BRV_P1/02): daily inspection, pre-flight inspections, acceptance, "
                              "crew, flights, penalties, defects, fluids, hours and inspections.");
    }
    QString reference() const override { return QStringLiteral("Aircraft Technical Log"); }
    FormScope scope() const override { return FormScope::daily; }
    QList<SectionDef> sections(const FormContext& ctx) const override;
    QCoro::Task<QByteArray> buildPdf(const FormContext& ctx, const PdfResources& resources, LoadBlob loadBlob) const override;
    QString fileName(const FormContext& ctx, const QDateTime& time) const override;

    static const QStringList& counterKeys();
    static const QStringList& engineNotes();
    static QString counterLabel(const QString& key);
    static bool isHours(const QString& key);

    // The page of the helicopter's latest earlier duty.
    static std::optional<FormContext> previous(const FormContext& ctx);
    static bool isBefore(const Duty& a, const Duty& b);
    static Json daily(const FormContext& ctx, const QString& counter);
    static Json total(const FormContext& ctx, const QString& counter);
    // "h:mm" or "h.mm" with any number of hours; the minutes are not limited to below 60.
    static std::optional<int> minutes(const QString& text);
    // Unpadded hours, ":" and two-digit minutes.
    static QString hm(int minutes);
    static std::optional<double> firstFob(const FormContext& ctx);
    static std::optional<double> uplifted(const FormContext& ctx);
    static std::optional<QString> lids(const FormContext& ctx);
    static std::optional<QString> commander(const FormContext& ctx);

private:
    AtlForm() = default;
};
