#pragma once

// The company server's weather assessment of a route (brief) as sent and stored, and the
// company minima kept in the settings record. The program never computes a verdict itself.

#include "util/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

class RecordLookup;

// A brief or minima value of the wrong kind (a text where a number belongs, a map where a
// list belongs).
class WxFormatError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

enum class WxVerdict { go, marginal, noGo, unknown };
QString key(WxVerdict verdict);
QString label(WxVerdict verdict);
// The verdict with that key; anything else is unknown.
WxVerdict parseWxVerdict(const Json& value);

enum class WxTemporaryRule { marginal, noGo };
QString key(WxTemporaryRule rule);
QString label(WxTemporaryRule rule);
WxTemporaryRule parseWxTemporaryRule(const Json& value);

struct WxFinding {
    WxVerdict verdict = WxVerdict::unknown;
    QString station;
    QString source;
    QString text;

    static WxFinding fromJson(const JsonObject& object);
    Json toJson() const;
};

struct WxStationReport {
    QString icao;
    QString name;
    double lat = 0;
    double lon = 0;
    std::optional<QString> metar;
    std::optional<QString> taf;
    double nm = 0; // from the route
    WxVerdict verdict = WxVerdict::unknown;

    static std::optional<WxStationReport> fromJson(const Json& value);
    Json toJson() const;
};

struct WxBrief {
    WxVerdict verdict = WxVerdict::unknown;
    QDateTime checkedAt; // UTC
    QDateTime from;
    QDateTime to;
    bool night = false;
    QList<WxFinding> findings;
    QList<WxStationReport> stations;
    QStringList notes;
    QString minimaSource;

    // Null without the three times; throws WxFormatError for values of the wrong kind.
    static std::optional<WxBrief> fromJson(const Json& value);
    Json toJson() const;
    // No-go findings first, then marginal ones, as "Label: station source: text".
    QStringList reasonLines() const;
};

struct WxMinimaBand {
    int ceilingFt = 0;
    int visM = 0;

    static std::optional<WxMinimaBand> fromJson(const Json& value);
    Json toJson() const;
    bool operator==(const WxMinimaBand&) const = default;
};

struct WxMinima {
    QList<WxMinimaBand> day;
    QList<WxMinimaBand> night;
    std::optional<int> maxWindKt;
    std::optional<int> maxGustKt;
    QStringList noGoWx;
    QStringList marginalWx;
    bool noGoCb = false;
    std::optional<int> marginPercent;
    WxTemporaryRule tempo = WxTemporaryRule::marginal;
    WxTemporaryRule prob = WxTemporaryRule::marginal;
    int radiusNm = 25;
    int windowHours = 2;
    QString source;

    // Defaults for anything but an object; throws WxFormatError for values of the wrong kind.
    static WxMinima fromJson(const Json& value);
    Json toJson() const;
    bool hasBands() const { return !day.isEmpty() || !night.isEmpty(); }
};

namespace WxMinimaLookup {
// The minima of the settings record; the defaults when there are none or they cannot be read.
WxMinima wxMinima(const RecordLookup& lookup);
} // namespace WxMinimaLookup
