// The grid conversions checked against PROJ where PROJ has the same projection and datum shift.
#include "planning/geo_formats.h"

#include <proj.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

class Proj {
public:
    explicit Proj(const std::string& definition)
        : ctx_(proj_context_create(), proj_context_destroy), pj_(proj_create(ctx_.get(), definition.c_str()), proj_destroy)
    {
    }
    bool ok() const { return pj_ != nullptr; }

    // Geodetic degrees to projected metres.
    std::pair<double, double> forward(double lat, double lon) const
    {
        const PJ_COORD out = proj_trans(pj_.get(), PJ_FWD, proj_coord(proj_torad(lon), proj_torad(lat), 0, 0));
        return {out.xy.x, out.xy.y};
    }
    GeoPoint inverse(double x, double y) const
    {
        const PJ_COORD out = proj_trans(pj_.get(), PJ_INV, proj_coord(x, y, 0, 0));
        return {proj_todeg(out.lp.phi), proj_todeg(out.lp.lam)};
    }

private:
    std::unique_ptr<PJ_CONTEXT, decltype(&proj_context_destroy)> ctx_;
    std::unique_ptr<PJ, decltype(&proj_destroy)> pj_;
};

std::string utmDefinition(int zone, bool south)
{
    return "+proj=utm +zone=" + std::to_string(zone) + (south ? " +south" : "") + " +ellps=WGS84";
}

// WGS84 to the Roma 40 grid with the same seven parameters (position-vector rotations in
// seconds of arc, scale in parts per million).
std::string gaussBoagaDefinition(bool east)
{
    return std::string("+proj=pipeline +step +proj=cart +ellps=WGS84 "
                       "+step +proj=helmert +x=104.1 +y=49.1 +z=9.9 +rx=-0.971 +ry=2.917 +rz=-0.714 +s=11.68 "
                       "+convention=position_vector "
                       "+step +inv +proj=cart +ellps=intl "
                       "+step +proj=tmerc +ellps=intl +k_0=0.9996 ")
           + (east ? "+lon_0=15 +x_0=2520000" : "+lon_0=9 +x_0=1500000");
}

constexpr double kCentimetre = 0.01;

} // namespace

TEST(GeoFormatsAgainstProj, UtmForwardAndInverseAcrossZonesAndHemispheres)
{
    // Zone borders, both hemispheres, the Norwegian and Svalbard exceptions and the polar limits.
    const GeoPoint points[] = {
        {45.464204, 9.189982}, {0.0001, 5.9999},  {-0.0001, 6.0001}, {-45, -3.0001}, {-45, -2.9999},
        {30, 179.9999},        {-30, -179.9999},  {55.99, 3.0},      {56.0, 3.0},    {63.99, 11.99},
        {72.0, 8.999},         {78.5, 9.0},       {78.5, 20.999},    {83.99, 41.99}, {-79.99, 100.5},
        {56.0, 5.99},          {72.5, 3.0},       {-60.1, 0.0},
        {-33.868820, 151.209296}, {40.712776, -74.005974}, {-54.8, -68.3},
    };
    for (const GeoPoint& p : points) {
        const auto ours = GeoFormats::utm(p);
        ASSERT_TRUE(ours);
        const Proj proj(utmDefinition(ours->zone, p.lat < 0));
        ASSERT_TRUE(proj.ok());
        const auto [x, y] = proj.forward(p.lat, p.lon);
        EXPECT_NEAR(ours->easting, x, kCentimetre) << p.lat << " " << p.lon << " zone " << ours->zone;
        EXPECT_NEAR(ours->northing, y, kCentimetre) << p.lat << " " << p.lon << " zone " << ours->zone;

        const GeoPoint back = GeoFormats::fromUtm(ours->zone, p.lat >= 0, x, y);
        const GeoPoint theirs = proj.inverse(x, y);
        const double dy = (back.lat - theirs.lat) * 111320.0;
        const double dx = (back.lon - theirs.lon) * 111320.0 * std::cos(p.lat * M_PI / 180);
        // The series inverse stays within a centimetre up to 3 degrees off the central meridian;
        // the widened Norwegian and Svalbard zones reach 6 degrees, where it is good to 5 cm.
        const double offMeridian = std::fabs(p.lon - (ours->zone * 6 - 183));
        EXPECT_LE(std::hypot(dx, dy), offMeridian <= 3.0 ? kCentimetre : 0.05) << p.lat << " " << p.lon;
    }
}

TEST(GeoFormatsAgainstProj, GaussBoagaWithTheSameDatumShift)
{
    // Across Italy, both zones, up to the far ends of each zone.
    const GeoPoint points[] = {
        {45.464204, 9.189982}, {41.9028, 12.4964}, {37.5079, 15.0830}, {39.2238, 9.1217}, {46.4983, 11.3548},
        {40.15, 18.49},        {44.0, 11.99},      {44.0, 12.01},      {36.7, 15.1},      {47.05, 12.2},
        {43.78, 7.53},         {38.1157, 13.3615}, {40.8518, 14.2681},
    };
    for (const GeoPoint& p : points) {
        const auto ours = GeoFormats::gaussBoaga(p);
        const Proj proj(gaussBoagaDefinition(ours.zone == "Est"));
        ASSERT_TRUE(proj.ok());
        const auto [x, y] = proj.forward(p.lat, p.lon);
        EXPECT_NEAR(ours.easting, x, kCentimetre) << p.lat << " " << p.lon;
        EXPECT_NEAR(ours.northing, y, kCentimetre) << p.lat << " " << p.lon;

        const GeoPoint back = GeoFormats::fromGaussBoaga(x, y);
        const GeoPoint theirs = proj.inverse(x, y);
        const double dy = (back.lat - theirs.lat) * 111320.0;
        const double dx = (back.lon - theirs.lon) * 111320.0 * std::cos(p.lat * M_PI / 180);
        EXPECT_LE(std::hypot(dx, dy), kCentimetre) << p.lat << " " << p.lon;
    }
}
