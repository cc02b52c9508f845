#pragma once

// The HEMS mission sheet of one flight, in Italian: the operation-centre references of the
// mission the duty took, aircraft, crew, kind of mission, leg times and route, outcome,
// problems, other services, notes, out-of-service periods, the patient sheet photo and the
// commander's and doctor's signatures.

#include "comms/coc_mission.h"
#include "comms/comms.h"
#include "flight/hoist.h"
#include "forms/form_context.h"
#include "forms/form_type.h"
#include "model/leg.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

class SchedaOperativaForm : public FormType
{
public:
    static const SchedaOperativaForm& instance();

    QString id() const override { return QStringLiteral("scheda_operativa"); }
    QString title() const override { return QStringLiteral("Scheda Operativa"); }
    QString description() const override
    {
        return QStringLiteral("HEMS mission sheet of each flight, with the photo of the patient sheet as last page.");
    }
    QString reference() const override { return QStringLiteral("Scheda Operativa HEMS Rev. 0 del 05/10/2022"); }
    FormScope scope() const override { return FormScope::flight; }
    QList<SectionDef> sections(const FormContext& ctx) const override;
    QCoro::Task<QByteArray> buildPdf(const FormContext& ctx, const PdfResources& resources, LoadBlob loadBlob) const override;
    QString fileName(const FormContext& ctx, const QDateTime& time) const override;
    QStringList sourceRecordIds(const FormContext& ctx) const override;

    using KeyLabels = QList<std::pair<QString, QString>>;
    static const KeyLabels& datiRows();
    static const KeyLabels& problemRows();
    static const KeyLabels& serviceRows();

    // The mission message of the duty that belongs to this flight.
    static std::optional<ChatMessage> missionOf(const FormContext& ctx);
    static std::optional<CocMission> mission(const FormContext& ctx);
    static QList<Leg> legs(const FormContext& ctx);
    // Block minutes of every leg summed; none when no leg gives a value.
    static std::optional<int> totalMinutes(const FormContext& ctx);
    static QList<HoistCycle> hoistCycles(const FormContext& ctx);
    static std::optional<QString> legLine(const FormContext& ctx, int index);

private:
    SchedaOperativaForm() = default;
};
