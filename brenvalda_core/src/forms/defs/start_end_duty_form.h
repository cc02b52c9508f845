#pragma once

// The captain's hand-over checks of a rotation: the base register, the on-board documents,
// the technical log and the base at the start; the base register at the end. One form record
// covers the rotation from its start date to its end date.

#include "forms/form_context.h"
#include "forms/form_type.h"

#include <QDateTime>

#include <optional>
#include <utility>

class StartEndDutyForm : public FormType
{
public:
    static const StartEndDutyForm& instance();

    QString id() const override { return QStringLiteral("start_end_duty"); }
    QString title() const override { return QStringLiteral("Start/End of Duty"); }
    QString description() const override
    {
        return QStringLiteral("Hand-over checks of the pilot at the start and at the end of a rotation.");
    }
    QString reference() const override { return QStringLiteral("IOP 10 - All.1 Rev.00"); }
    FormScope scope() const override { return FormScope::period; }
    QList<SectionDef> sections(const FormContext& ctx) const override;
    QCoro::Task<QByteArray> buildPdf(const FormContext& ctx, const PdfResources& resources, LoadBlob loadBlob) const override;
    QString fileName(const FormContext& ctx, const QDateTime& time) const override
    {
        return standardName(ctx, time, QStringLiteral("StartEndofDuty"));
    }

    using Window = std::pair<std::optional<QDateTime>, std::optional<QDateTime>>;
    // The local start and end of the rotation's shift.
    static Window rosterWindow(const FormContext& ctx);
    static std::optional<QString> captain(const FormContext& ctx);
    static const QStringList& startItems();
    static const QStringList& endItems();

private:
    StartEndDutyForm() = default;
};

// The user id in the commander seat of the context's duty.
std::optional<QString> commanderAtStart(const FormContext& ctx);
