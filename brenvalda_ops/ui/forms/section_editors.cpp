/*
 * Maps a section's editor key to a factory for its widget and a flag for the ordinary inputs. The
 * caller looks the key up first and calls make with a FormSectionInput when it wants the widget;
 * the lookup itself builds no widget.
 */
#include "ui/forms/section_editors.h"
#include "ui/shared/forms/oc_report_card.h"

#include "ui/forms/alpine_hoist_editor.h"
#include "ui/forms/alpine_patients_editor.h"
#include "ui/forms/alpine_text_editor.h"
#include "ui/forms/atl_crew.h"
#include "ui/forms/atl_sheet.h"
#include "ui/forms/crew_table.h"
#include "ui/forms/loadsheet_cabin.h"
#include "ui/forms/meteo_view.h"
#include "ui/forms/ofp_flight_editor.h"
#include "ui/forms/ofp_legs_editor.h"
#include "ui/forms/scheda_photo_card.h"
#include "ui/fuel/fuel_uplift_suggestion.h"

#include <QHash>

std::optional<FormSectionEditor> formSectionEditor(const QString& editorKey)
{
    // Built on the first call and shared by later ones. The factories capture nothing, so no repo
    // or context is kept in the table. Each one dereferences in.context, which therefore has to be
    // set, and passes no parent, so the caller has to take over the new widget. The state map goes
    // to ofp_flight, ofp_legs and alpine_text alone.
    static const QHash<QString, FormSectionEditor> editors{
        {QStringLiteral("ofp_flight"),
         {[](const FormSectionInput& in) -> QWidget* { return new OfpFlightEditor(in.repo, *in.context, in.visibleFields, in.state); }, false}},
        {QStringLiteral("ofp_legs"), {[](const FormSectionInput& in) -> QWidget* { return new OfpLegsEditor(in.repo, *in.context, in.state); }, true}},
        {QStringLiteral("loadsheet_stations"), {[](const FormSectionInput& in) -> QWidget* { return new LoadsheetCabin(in.repo, *in.context); }, false}},
        {QStringLiteral("atl_legs"), {[](const FormSectionInput& in) -> QWidget* { return new AtlSheet(in.repo, *in.context); }, true}},
        {QStringLiteral("atl_crew"), {[](const FormSectionInput& in) -> QWidget* { return new AtlCrew(in.repo, *in.context, in.visibleFields); }, false}},
        {QStringLiteral("crew_table"), {[](const FormSectionInput& in) -> QWidget* { return new CrewTable(in.repo, *in.context); }, false}},
        {QStringLiteral("alpine_hoists"), {[](const FormSectionInput& in) -> QWidget* { return new AlpineHoistEditor(in.repo, *in.context); }, false}},
        {QStringLiteral("alpine_patients"), {[](const FormSectionInput& in) -> QWidget* { return new AlpinePatientsEditor(in.repo, *in.context); }, false}},
        {QStringLiteral("alpine_text"), {[](const FormSectionInput& in) -> QWidget* { return new AlpineTextEditor(in.repo, *in.context, in.state); }, false}},
        {QStringLiteral("oc_report"), {[](const FormSectionInput& in) -> QWidget* { return new OcReportCard(in.repo, *in.context); }, false}},
        {QStringLiteral("scheda_photo"), {[](const FormSectionInput& in) -> QWidget* { return new SchedaPhotoCard(in.repo, *in.context); }, false}},
        {QStringLiteral("meteo_view"), {[](const FormSectionInput& in) -> QWidget* { return new MeteoView(in.repo, *in.context); }, true}},
        {QStringLiteral("fuel_uplift"), {[](const FormSectionInput& in) -> QWidget* { return new FuelUpliftSuggestion(in.repo, *in.context); }, true}},
    };
    const auto it = editors.constFind(editorKey);
    if (it == editors.cend()) return std::nullopt;
    // The caller gets a copy of the entry. For example, "ofp_legs" comes back with ordinaryInputs
    // true and "crew_table" with false.
    return *it;
}
