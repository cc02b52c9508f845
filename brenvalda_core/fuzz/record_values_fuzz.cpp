// The readers of record values and answers that take numbers, lists and maps from outside (a
// record another device wrote, a server's answer): any JSON value, given to each of them, reads
// or reads as absent (the strict ones refuse it with their format error); none throws anything
// else, wraps a number or reads past what it was given.

#include "comms/alarm.h"
#include "comms/coc_mission.h"
#include "comms/manuals.h"
#include "comms/nearby_frequencies.h"
#include "duty/tasking.h"
#include "flight/cargo_items.h"
#include "flight/hoist.h"
#include "flight/position_fusion.h"
#include "forms/day_purge.h"
#include "forms/loadsheet_form.h"
#include "line/boarding.h"
#include "line/booking.h"
#include "line/line_plan.h"
#include "line/line_prices.h"
#include "line/line_timetable.h"
#include "line/planned_links.h"
#include "line/terminal.h"
#include "line/terminal_desk.h"
#include "maintenance/gear.h"
#include "maintenance/maintenance_plan.h"
#include "mb/mb_definition.h"
#include "medical/med_sheet_fields.h"
#include "model/checklists.h"
#include "model/duty.h"
#include "model/form_record.h"
#include "model/helicopter.h"
#include "model/lid_preset.h"
#include "model/photo.h"
#include "model/procedures.h"
#include "model/roster.h"
#include "model/wx_brief.h"
#include "pdf/embed.h"
#include "pdf/manual_doc.h"
#include "personnel/authority.h"
#include "personnel/id_card.h"
#include "personnel/pay.h"
#include "personnel/paycheck.h"
#include "personnel/statino.h"
#include "planning/fpl.h"
#include "planning/plates.h"
#include "roster/people_chart.h"
#include "roster/roster_rules.h"
#include "safety/poll.h"
#include "scan/building_scan.h"
#include "scan/room_plan.h"
#include "skills/reading.h"
#include "skills/skills.h"
#include "skills/training.h"
#include "travel/paycheck_cost.h"
#include "travel/stay.h"
#include "travel/travel.h"
#include "model/memory_lookup.h"
#include "model/number.h"
#include "roster/roster_planner.h"
#include "safety/risk_matrix.h"
#include "util/json.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

// The readers of the weather brief, building scans, room plans and the booking server's
// manifests are strict by design: a member of the wrong kind is their format error, which their
// callers show.
template <typename Read>
void read(Read&& reader)
{
    // These four types are the only refusals accepted. Any other exception passes through read and
    // readAll and out of the fuzz entry point, where libFuzzer reports it as a crash. A reader
    // that refuses with a further type of its own needs a catch here, or its normal refusals would
    // count as findings.
    try {
        // The reader runs before read returns, so the callers' lambdas may capture their locals by
        // reference.
        reader();
    } catch (const WxFormatError&) {
    } catch (const ScanFormatError&) {
    } catch (const RoomPlanFormatError&) {
    } catch (const RecordFormatError&) {
    }
}

// Gives one value to the readers in turn, whatever kind of JSON it is. Each has its own read call,
// so a refusal ends that reader alone and the next still gets the value; with one call around them
// all, the first strict reader would hide those after it. Results are dropped: the check is that
// reading ends normally or in an accepted refusal, not that the fields are right. No reader uses
// another's result, so their order carries no meaning.
void readAll(const Json& value)
{
    // Default-constructed once, on the first call, and const, so nothing is added to it here
    // between inputs. LineTrip and LineDayPlan below read against it.
    static const MemoryLookup lookup;
    // Some readers take the record's id as an argument of its own. It stays fixed, so only the
    // JSON varies from input to input.
    const QString id = QStringLiteral("x-1");
    // Null unless the value is an object. Readers that take a JsonObject must keep the "if
    // (object)" guard, as they are handed *object. For the value [1,2] HeliConfig is skipped,
    // while WxStationReport, which takes any Json, still gets the list.
    const JsonObject* object = value.if_object();
    // Builds a route from whatever JSON a reader passes to it, so a malformed route inside a
    // season or timetable meets LineRoute's own reader. It holds id by reference and is therefore
    // good only until readAll returns.
    const LineRouteResolver resolve = [&id](const Json& route) { return LineRoute::fromSnapshot(id, route); };
    if (object) read([&] { (void)HeliConfig::fromJson(*object); });
    if (object) read([&] { (void)WxFinding::fromJson(*object); });
    read([&] { (void)WxStationReport::fromJson(value); });
    read([&] { (void)WxBrief::fromJson(value); });
    read([&] { (void)WxMinimaBand::fromJson(value); });
    read([&] { (void)WxMinima::fromJson(value); });
    read([&] { (void)RosterGuest::fromJson(id, value); });
    read([&] { (void)SignatureMark::fromJson(value); });
    if (object) read([&] { (void)PhotoCredit::fromJson(*object); });
    if (object) read([&] { (void)PhotoLookup::fromJson(*object); });
    if (object) read([&] { (void)ProfileParams::fromJson(*object); });
    if (object) read([&] { (void)ProcFix::fromJson(*object); });
    if (object) read([&] { (void)LidPreset::fromJson(*object); });
    read([&] { (void)CockpitArea::fromJson(value); });
    read([&] { (void)ChecklistItem::fromJson(value); });
    read([&] { (void)ChecklistSection::fromJson(value); });
    read([&] { (void)ChecklistRole::fromJson(value); });
    read([&] { (void)ChecklistTick::fromJson(value); });
    read([&] { (void)CrewSlot::fromJson(value); });
    read([&] { (void)TrainingResult::fromJson(value); });
    read([&] { (void)ReadingExcerpt::fromJson(value); });
    read([&] { (void)SkillFile::fromJson(value); });
    read([&] { (void)SkillHolding::fromJson(value); });
    read([&] { (void)SkillAccess::fromJson(value); });
    read([&] { (void)SkillNode::fromJson(value); });
    read([&] { (void)SkillTree::fromJson(value); });
    read([&] { (void)CourseBlueprint::fromJson(value); });
    read([&] { (void)AroOffice::fromJson(value); });
    if (object) read([&] { (void)PlateChart::fromJson(*object); });
    if (object) read([&] { (void)AirportPlates::fromJson(*object); });
    if (object) read([&] { (void)PlateAirport::fromJson(*object); });
    read([&] { (void)ChartNode::fromJson(value); });
    read([&] { (void)RosterRule::fromJson(value); });
    read([&] { (void)PollOption::fromJson(value); });
    read([&] { (void)TaskPoint::fromJson(value); });
    read([&] { (void)HoistCycle::fromJson(id, value); });
    if (object) read([&] { (void)EquipmentPreset::fromJson(*object); });
    read([&] { (void)AircraftFix::fromJson(value); });
    read([&] { (void)FleetPositions::fromJson(value); });
    read([&] { (void)MxWarn::fromJson(value); });
    read([&] { (void)MxReleaseDefect::fromJson(value); });
    read([&] { (void)GearField::fromJson(value); });
    read([&] { (void)GearPosition::fromJson(value); });
    read([&] { (void)BodyMark::fromJson(value); });
    read([&] { (void)BuildingScan::fromJson(value); });
    read([&] { (void)ScanRoom::fromJson(value); });
    read([&] { (void)RoomPlan::fromJson(value); });
    if (object) read([&] { (void)MbDefinition::fromJson(*object); });
    // An exception from resolve comes up through this reader, so it falls under the same catches
    // in read.
    read([&] { (void)LineSeason::fromJson(value, resolve); });
    read([&] { (void)LineTimetable::fromJson(value, resolve); });
    read([&] { (void)LoadPax::fromJson(value); });
    read([&] { (void)LinePriceRule::fromJson(value); });
    read([&] { (void)LinePrices::fromJson(value); });
    read([&] { (void)BoardingSet::fromJson(id, value); });
    read([&] { (void)PlanStatus::fromJson(value); });
    read([&] { (void)LineTrip::fromJson(value, lookup); });
    read([&] { (void)LineDayPlan::fromJson(value, lookup); });
    // The same call that resolve makes, here with the whole value as the route, so it does not
    // depend on a season or timetable getting that far.
    read([&] { (void)LineRoute::fromSnapshot(id, value); });
    read([&] { (void)ManifestPax::fromJson(value); });
    read([&] { (void)PaxStandardMasses::fromJson(value); });
    read([&] { (void)CargoItem::fromJson(value); });
    read([&] { (void)CrewAlarm::fromJson(value); });
    read([&] { (void)ManualVersion::fromJson(value); });
    read([&] { (void)ChatPosition::fromJson(value); });
    read([&] { (void)MissionStop::fromJson(value); });
    read([&] { (void)MissionContact::fromJson(value); });
    read([&] { (void)MapMark::fromJson(value); });
    read([&] { (void)CocMission::fromJson(value); });
    if (object) read([&] { (void)AeroData::fromJson(*object); });
    // The identity card text target gives this reader only what toJson wrote; here it also meets
    // objects with absent, foreign or wrongly typed members.
    if (object) read([&] { (void)IdCardData::fromJson(*object); });
    read([&] { (void)PaycheckTrip::fromJson(value); });
    read([&] { (void)PlannedService::fromJson(value); });
    read([&] { (void)PaycheckDay::fromJson(id, value); });
    read([&] { (void)Vehicle::fromJson(id, value); });
    read([&] { (void)PayPersonal::fromJson(value); });
    read([&] { (void)AuthorityField::fromJson(value); });
    read([&] { (void)AuthorityAttachmentDef::fromJson(value); });
    read([&] { (void)AuthorityRequirement::fromJson(value); });
    read([&] { (void)TngRow::fromJson(id, value); });
    read([&] { (void)StayRoom::fromJson(value); });
    read([&] { (void)PaycheckCost::fromJson(value); });
    read([&] { (void)TravelFile::fromJson(value); });
    read([&] { (void)TravelBooking::fromJson(value); });
    if (object) read([&] { (void)PurgeRequest::fromJson(*object); });
    if (object) read([&] { (void)PurgeSummary::fromJson(*object); });
    read([&] { (void)StationLoad::fromJson(value); });
    if (object) read([&] { (void)PdfPayload::fromJson(*object); });
    if (object) read([&] { (void)ManualNote::fromJson(*object); });
    read([&] { (void)DraftEntry::parse(id, value); });
    // Unguarded like the other readers of a plain Json: strings, numbers, lists, objects and null
    // all reach it.
    read([&] { (void)RiskLevels::tryParseLikelihood(value); });
    read([&] { (void)RiskLevels::tryParseSeverity(value); });
    read([&] { (void)Numbers::fromJson(value); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The view borrows the fuzzer's buffer without copying it. The bytes have no terminating zero,
    // so the size is what bounds the parsing.
    const std::optional<Json> value = JsonText::tryParse(std::string_view(reinterpret_cast<const char*>(data), size));
    // Bytes that are not JSON end here, before any reader runs.
    if (!value) return 0;
    // The whole value goes first, then each member if it is an object. {"a":[1],"b":2} gives three
    // rounds of readers: the object, [1] and 2. A list gives one round, as does {}, which has no
    // members.
    readAll(*value);
    // The members of a map too, each as a value of its own: most readers take one member's value.
    if (const JsonObject* object = value->if_object())
        for (const auto& member : *object) readAll(member.value());
    // Only the top level is taken apart. In {"a":{"b":1}} the outer and the inner object get a
    // round each, but the 1 is seen only by readers that look inside those objects.
    return 0;
}
