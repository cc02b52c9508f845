#pragma once

// The base log of a rotation ("Flight Crew Checklist"): the items of the base's equipment
// list that were checked, start and end dates, the aircraft, notes, and the two pilots with
// their signatures.

#include "forms/form_context.h"
#include "forms/form_type.h"

#include <QList>
#include <QString>

#include <optional>

class BrogliaccioForm : public FormType
{
public:
    struct CheckItem {
        QString key;
        bool sub = false;
        QString text;
        bool operator==(const CheckItem&) const = default;
    };

    static const BrogliaccioForm& instance();

    QString id() const override { return QStringLiteral("brogliaccio"); }
    QString title() const override { return QStringLiteral("Flight Crew Checklist"); }
    QString description() const override
    {
        return QStringLiteral("Base log of a rotation: equipment checked, aircraft, notes and pilots.");
    }
    QString reference() const override { return QStringLiteral("Flight Crew Checklist"); }
    FormScope scope() const override { return FormScope::period; }
    QList<SectionDef> sections(const FormContext& ctx) const override;
    QCoro::Task<QByteArray> buildPdf(const FormContext& ctx, const PdfResources& resources, LoadBlob loadBlob) const override;
    QString fileName(const FormContext& ctx, const QDateTime& time) const override;

    static QList<CheckItem> checkItems(const FormContext& ctx);
    // The last rostered day of the rotation (the morning after for nights), as an ISO date.
    static std::optional<QString> rosterEnd(const FormContext& ctx);
    // 32-bit FNV-1a over the UTF-16 code units, lower-case hexadecimal.
    static QString fnv1a(const QString& text);

private:
    BrogliaccioForm() = default;
};
