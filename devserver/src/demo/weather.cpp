// The demo company's weather: its data set takes made-up reports from the server's demo source,
// and the duties open today have their briefing already, as the company server fetches it when
// a duty starts.

#include "demo/demo_areas.h"
#include "demo/demo_duty.h"

#include "demo/demo_weather.h"
#include "store/server_documents.h"

#include "model/activity.h"
#include "model/duty.h"

#include <utility>
#include <vector>

namespace DevServer::Demo {

void weather(Context& demo)
{
    demo.withDatabase([](LockedDb& db) { DemoWeather::switchOn(db); });
    const QString today = isoDate(demo.today);
    // Asked for by the commander's device, as when the duty starts.
    const QString creator = demo.userId("ada.creator");
    std::vector<std::pair<QString, std::string>> asked;
    for (const SyncRecord* record : demo.records().ofType(Duty::recordType)) {
        const Duty duty(*record);
        if (duty.isDeleted() || duty.date() != today || duty.isFinished() || duty.isClosed()) continue;
        const std::optional<Activity> activity = Lookups::activity(demo.records(), duty.activityId());
        if (!activity || !activity->requiresForm(QStringLiteral("meteo"))) continue;
        asked.emplace_back(duty.id(), DutyDemo::seatOf(duty, CrewRole::commander).value_or(creator).toStdString());
    }
    demo.withDatabase([&](LockedDb& db) {
        for (const auto& [dutyId, by] : asked) ServerDocuments::refreshWeather(demo.server, db, dutyId, by);
    });
}

} // namespace DevServer::Demo
