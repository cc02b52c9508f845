#pragma once

// The aerodrome chart lists and chart addresses the company server serves, as read and
// written, and the cache keys under which the device keeps them.

#include "util/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

enum class ChartKind { aerodrome, departure, arrival, approach, visual, other };
QString key(ChartKind kind);
QString label(ChartKind kind);
QString shortLabel(ChartKind kind);
// The kind of that value name; other when none matches.
ChartKind chartKindByName(const QString& name);

struct PlateChart {
    QString id; // also the file part of its PDF address
    QString title;
    ChartKind kind = ChartKind::other;
    QString url;
    QString page; // written only when not empty

    static PlateChart fromJson(const JsonObject& object);
    Json toJson() const;
};

struct AirportPlates {
    QString icao;
    QString name;
    QString airac;
    QString source;
    std::optional<QDateTime> fetchedAt; // UTC
    QList<PlateChart> charts;

    static AirportPlates fromJson(const JsonObject& object);
    Json toJson() const;
    QList<PlateChart> ofKind(ChartKind kind) const;
};

// An aerodrome remembered by the charts screen.
struct PlateAirport {
    QString icao;
    QString name;
    QString detail;
    bool inAip = false;

    static PlateAirport fromJson(const JsonObject& object);
    Json toJson() const;
};

namespace PlatesPaths {
// "/api/plates/" and the URI-encoded code; cached as "plates:" and the code as typed.
QString listPath(const QString& icao);
QString listKey(const QString& icao);
// The chart's PDF; one cache entry per AIRAC cycle, so a new cycle downloads afresh.
QString pdfPath(const QString& icao, const QString& chartId);
QString pdfKey(const QString& icao, const QString& airac, const QString& chartId);
} // namespace PlatesPaths
