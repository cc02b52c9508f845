// GET /v1/forecast: a stand-in for the public forecast service's current sea-level pressure,
// answering the map's grid query (comma-joined "latitude" and "longitude") from a fixed field
// with one high over the Alps and one low west of Scotland, so that tests see real centres.
#include "http/http_error.h"
#include "http/http_routes.h"
#include "routes/server_routes.h"
#include "util/json.h"

#include <cmath>
#include <sstream>

namespace DevServer {

namespace {

std::vector<double> forecastNumbers(const std::string& text)
{
    std::vector<double> out;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        std::size_t used = 0;
        double v = 0;
        try {
            v = std::stod(part, &used);
        } catch (const std::exception&) {
            throw HttpError(400, "Bad coordinate: " + part);
        }
        if (used != part.size() || !std::isfinite(v)) throw HttpError(400, "Bad coordinate: " + part);
        out.push_back(v);
    }
    return out;
}

double forecastPressure(double lat, double lon)
{
    const double high = 14 * std::exp(-((lat - 46) * (lat - 46) + (lon - 9) * (lon - 9)) / 60);
    const double low = 24 * std::exp(-((lat - 58) * (lat - 58) + (lon + 15) * (lon + 15)) / 50);
    return std::round((1013 + high - low) * 10) / 10;
}

} // namespace

void addForecastRoutes(Routes& routes, Server& /*server*/)
{
    routes.get("/v1/forecast", RouteAccess::open, [](const Request& request) {
        if (request.query("current") != "pressure_msl") throw HttpError(400, "Only current=pressure_msl is served");
        const std::vector<double> lats = forecastNumbers(request.query("latitude"));
        const std::vector<double> lons = forecastNumbers(request.query("longitude"));
        if (lats.empty() || lats.size() != lons.size() || lats.size() > 1000)
            throw HttpError(400, "latitude and longitude must be lists of the same length");
        JsonArray list;
        for (std::size_t i = 0; i < lats.size(); ++i)
            list.push_back(JsonObject{{"latitude", lats[i]}, {"longitude", lons[i]},
                                      {"current", JsonObject{{"pressure_msl", forecastPressure(lats[i], lons[i])}}}});
        return Reply::bytes(JsonText::serializeStd(Json(std::move(list))), "application/json");
    });
}

} // namespace DevServer
