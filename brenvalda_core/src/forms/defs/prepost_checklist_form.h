#pragma once

// The daily opening and closing checklist of a duty: the commander's and the technical crew
// member's opening checks with their signatures, and the closing checks of both.

#include "forms/form_context.h"
#include "forms/form_type.h"

#include <QStringList>

#include <optional>

class PrePostChecklistForm : public FormType
{
public:
    static const PrePostChecklistForm& instance();

    QString id() const override { return QStringLiteral("prepost_checklist"); }
    QString title() const override { return QStringLiteral("Pre/Post Daily Checklist"); }
    QString description() const override
    {
        return QStringLiteral("Daily opening checks by commander and TCM, closing checks at the end of the shift.");
    }
    QString reference() const override { return QStringLiteral("IOP 10 - All.2 Rev.00"); }
    FormScope scope() const override { return FormScope::daily; }
    QList<SectionDef> sections(const FormContext& ctx) const override;
    QCoro::Task<QByteArray> buildPdf(const FormContext& ctx, const PdfResources& resources, LoadBlob loadBlob) const override;
    QString fileName(const FormContext& ctx, const QDateTime& time) const override;

    static const QStringList& commanderItems();
    static const QStringList& tcmItems();
    static const QStringList& closingItems();
    // No activity, or one whose crew roles hold the TCM seat.
    static bool hasTcm(const FormContext& ctx);
    // "HH:MM" of the duty's planned start.
    static std::optional<QString> dutyStart(const FormContext& ctx);

private:
    PrePostChecklistForm() = default;
};
