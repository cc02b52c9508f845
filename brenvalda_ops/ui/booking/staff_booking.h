#pragma once

// The office books passengers on the server: onto a flight picked from a list ("New booking"),
// onto the flight of the detail ("Book a passenger"), and a few sample passengers for creators.
// The device's records change only when the server's updated flight arrives by synchronisation.
// Also the opening of a passenger's identity document.

#include "line/booking.h"
#include "util/json.h"

#include <QByteArray>
#include <QCoroTask>

#include <functional>
#include <memory>

class ApiClient;
class QPrinter;
class Repo;
class QWidget;

namespace StaffBooking {

// Neither cancelled nor flown.
bool bookable(const LineFlight& flight);
// The day's bookable flights, then those from a day ago on not among them.
QList<LineFlight> choices(const Repo& repo, const QList<LineFlight>& dayFlights);

QCoro::Task<> bookPassengerOnFlight(QWidget* context, Repo& repo, std::shared_ptr<ApiClient> client, LineFlight flight,
                                    QList<ManifestPax> current, std::function<void()> done = {});
QCoro::Task<> newStaffBooking(QWidget* context, Repo& repo, std::shared_ptr<ApiClient> client, QList<LineFlight> dayFlights);
QCoro::Task<> generateSamplePassengers(QWidget* context, std::shared_ptr<ApiClient> client, LineFlight flight,
                                       QList<ManifestPax> current, std::function<void()> done);
QCoro::Task<> openDocument(QWidget* context, std::shared_ptr<ApiClient> client, JsonObject document);

} // namespace StaffBooking
