#pragma once

// The loadsheet: the mass-and-balance sheet of one leg. Each station of the helicopter
// configuration's definition carries one load, proposed from the line services, the crew
// seating, the previous leg's loadsheet and the mission's patients; every proposal can be
// typed over. Compiled by a pilot and signed by the compiler and the commander.

#include "flight/medical_sheet.h"
#include "duty/seating.h"
#include "flight/cargo_items.h"
#include "flight/fuel_uplift.h"
#include "forms/form_context.h"
#include "forms/form_type.h"
#include "mb/mb_compute.h"
#include "mb/mb_definition.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>

enum class LoadKind { role, person, male, female, patient, child, infant, pax, eqp };
inline constexpr std::array allLoadKinds{LoadKind::role,    LoadKind::person, LoadKind::male,
                                         LoadKind::female,  LoadKind::patient, LoadKind::child,
                                         LoadKind::infant,  LoadKind::pax,    LoadKind::eqp};
QString key(LoadKind kind);
QString label(LoadKind kind);
std::optional<LoadKind> tryParseLoadKind(QStringView key);

// Where a value of a line-service loadsheet comes from.
enum class LoadLayer { expected, manual, previous, terminal };
QString key(LoadLayer layer);
QString label(LoadLayer layer);

// What sits on one station, stored as a map under "f.st." + station id.
struct StationLoad {
    LoadKind kind = LoadKind::pax;
    std::optional<CrewRole> role;
    std::optional<QString> userId;
    // A typed mass; it stands over standard masses.
    std::optional<double> kg;
    std::optional<QString> name;
    // 1-based among the patients aboard.
    std::optional<int> patient;

    // None unless a map whose "kind" is a load kind's key.
    static std::optional<StationLoad> fromJson(const Json& value);
    JsonObject toJson() const;

    bool operator==(const StationLoad&) const = default;
};

namespace LineLoadFields {

// The line load (forms/line_load.h) of a station as a stored-form map; null when the leg is
// no line leg and for the pilots' places, which the loadsheet fills itself.
Json station(const FormContext& ctx, const QString& stationId);
std::optional<double> baggage(const FormContext& ctx, CargoHold hold);
LoadLayer layerOf(const FormContext& ctx, const QString& fieldKey);

} // namespace LineLoadFields

class LoadsheetForm : public FormType
{
public:
    static const LoadsheetForm& instance();

    QString id() const override { return QStringLiteral("loadsheet"); }
    QString title() const override { return QStringLiteral("Loadsheet"); }
    QString description() const override { return QStringLiteral("Mass & balance of one leg with CG envelope check."); }
    QString reference() const override { return QStringLiteral("Form OM-A 8.1.8 Ed. 2 Rev. 00"); }
    FormScope scope() const override { return FormScope::leg; }
    QList<SectionDef> sections(const FormContext& ctx) const override;
    QCoro::Task<QByteArray> buildPdf(const FormContext& ctx, const PdfResources& resources, LoadBlob loadBlob) const override;
    QString fileName(const FormContext& ctx, const QDateTime& time) const override;
    QStringList extraMissing(const FormContext& ctx) const override;

    // The form's mass-and-balance definition; none without a configuration or valid data.
    static std::optional<MbDefinition> definition(const FormContext& ctx);
    static MbInput input(const FormContext& ctx, const MbDefinition& definition);
    static std::optional<MbResult> compute(const FormContext& ctx);
    // The uplift the F.O.B. was taken from, while the F.O.B. still equals it.
    static std::optional<FuelUplift> fobSource(const FormContext& ctx);
    static QString fobSourceNote(const FormContext& ctx);
    static QString stamp(const QDateTime& time);

    static QString stationKey(const QString& stationId) { return QStringLiteral("st.") + stationId; }
    static std::optional<StationLoad> load(const FormContext& ctx, const QString& stationId);
    static std::optional<double> loadKg(const FormContext& ctx, const StationLoad& load, const MbDefinition& definition);
    static QString loadLabel(const FormContext& ctx, const StationLoad& load);
    static StationLoad personLoad(const SeatedPerson& person);
    static bool isCrew(const FormContext& ctx, const StationLoad& load);

    static std::optional<Leg> previousLeg(const FormContext& ctx);
    // The stored input of a field in the previous leg's loadsheet.
    static Json fromPrevious(const FormContext& ctx, const QString& fieldKey);
    static Json previousEquipment(const FormContext& ctx, const QString& stationId);

    static QList<MedicalSummary> patientsOf(const FormContext& ctx);
    static std::optional<MedicalSummary> patientSummary(const FormContext& ctx, int number);
    static std::optional<CrewSeating> crewSeating(const FormContext& ctx);
    static QSet<QString> notOnBoard(const FormContext& ctx);
    static QList<OtherEntry> stretcherOthers(const FormContext& ctx, const MbDefinition& definition);
    static Json patientAt(const FormContext& ctx, const MbStation& station, const MbDefinition& definition);
    static Json seatedAt(const FormContext& ctx, const MbStation& station, bool equipmentOnly = false);
    static std::optional<double> seatKg(const FormContext& ctx, const QString& seat);
    static Json stationDefault(const FormContext& ctx, const MbStation& station, const MbDefinition& definition);

private:
    LoadsheetForm() = default;
    static std::optional<QString> personIn(const FormContext& ctx, const QString& fieldKey);
    static std::optional<CrewSeating> seatingOf(const FormContext& ctx);
};
