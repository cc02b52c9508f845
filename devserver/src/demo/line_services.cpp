// Line flights of tomorrow, planned by the office, with their bookings: one sold on the website,
// one made by the office. The booking service counts the booked figures; the afternoon flight's
// manifest holds an entry of the wrong form, as a booking side may send it, so that its refusal
// can be seen.

#include "demo/demo_areas.h"

#include "line/booking.h"
#include "line_bookings.h"
#include "server.h"

namespace DevServer::Demo {

void lineServices(Context& demo)
{
    const Author office = demo.as("olga.office");
    const QDate tomorrow = demo.today.addDays(1);
    const struct {
        const char* key;
        int hour;
        const char* website;
        const char* byOffice;
    } flights[] = {
        {"line-morning", 9,
         R"([{"id":"tr-1","name":"Greta Lanz","category":"adult","massKg":72,"bookingRef":"BV7Q2","documents":1,"gender":"F"},
             {"id":"tr-2","name":"Karl Lanz","category":"adult","massKg":88,"bookingRef":"BV7Q2","documents":1,"gender":"M"},
             {"id":"tr-3","name":"Mia Lanz","category":"child","massKg":30,"bookingRef":"BV7Q2"}])",
         R"({"name":"Eva Moser","category":"adult","declaredKg":64})"},
        {"line-afternoon", 14, R"([{"id":"tr-4","name":12,"category":"adult","massKg":90}])", nullptr},
    };
    for (const auto& f : flights) {
        const QDateTime departAt(tomorrow, QTime(f.hour, 0), localZone());
        office.put(LineFlight::recordType, QStringLiteral("lineFlight:") + demoId(f.key),
                   FieldChanges::fromJson(LineFlight::fields(
                       {.departAt = departAt,
                        .from = TaskPoint{46.49, 11.33, "North Valley", std::nullopt, "", false},
                        .to = TaskPoint{46.62, 12.19, "High Pass", std::nullopt, "", false},
                        .helicopterId = demoId("heli-d"),
                        .maxPax = 6,
                        .status = LineFlightStatus::open,
                        .arriveAt = departAt.addSecs(40 * 60)})));
    }
    for (const auto& f : flights) {
        const std::string flightId = "lineFlight:" + demoId(f.key).toStdString();
        demo.withDatabase([&](LockedDb& db) {
            LineBookings::takeBooking(demo.server, db, flightId, JsonText::parse(std::string_view(f.website)).as_array());
            if (f.byOffice)
                LineBookings::bookByOffice(demo.server, db, office.userId().toStdString(), flightId,
                                           JsonText::parse(std::string_view(f.byOffice)).as_object());
        });
    }
}

} // namespace DevServer::Demo
