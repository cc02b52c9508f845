#pragma once

// The operation-centre mission sheet carried in a mission message, and its parts. All are
// values read from untrusted JSON: a reader never fails, it drops what does not validate.

#include "util/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class LandingSite;
class SyncRecord;

// A position shared in a chat or on a mission.
struct ChatPosition {
    double lat = 0;
    double lon = 0;
    QString label;
    std::optional<QString> siteId;

    // nullopt unless a map whose "lat" and "lon" are numbers within ±90 and ±180.
    static std::optional<ChatPosition> fromJson(const Json& value);
    JsonObject toJson() const;
    // The site as a position; nullopt when the site has no point.
    static std::optional<ChatPosition> ofSite(const LandingSite& site);

    bool operator==(const ChatPosition&) const = default;
};

// A further place of a mission; never both empty.
struct MissionStop {
    QString label;
    std::optional<ChatPosition> position;

    static std::optional<MissionStop> fromJson(const Json& value);
    JsonObject toJson() const;

    bool operator==(const MissionStop&) const = default;
};

// A contact for the crew; never both empty.
struct MissionContact {
    QString name;
    QString phone;

    static std::optional<MissionContact> fromJson(const Json& value);
    JsonObject toJson() const;

    bool operator==(const MissionContact&) const = default;
};

// A mark drawn on the mission map by the operation centre.
struct MapMark {
    QString id;
    QString kind;
    double lat = 0;
    double lon = 0;
    QString label;
    // The end of an arrow; both set or both none.
    std::optional<double> endLat;
    std::optional<double> endLon;
    // Above 0 and at most 50 km.
    std::optional<double> radiusM;

    // The nine kinds in their order.
    static const QStringList& kinds();
    // The display name of a kind; an unknown kind unchanged.
    static QString nameOf(const QString& kind);
    static std::optional<MapMark> fromJson(const Json& value);
    JsonObject toJson() const;

    bool operator==(const MapMark&) const = default;
};

struct CocMission {
    // Never empty: "Mission" when none is given.
    QString type = QStringLiteral("Mission");
    // Taken unchanged, neither trimmed nor cut.
    QString baseId;
    QString place;
    std::optional<ChatPosition> position;
    QString notes;
    // "", "red", "yellow", "green" or "white".
    QString priority;
    std::optional<int> patients;
    QString town;
    QString landingSite;
    QString hospital;
    QString reference;
    QString contact;
    QString schedaNumber;
    QString ocDoctor;
    QList<MissionStop> morePlaces;
    QStringList moreLandingSites;
    QStringList moreHospitals;
    QStringList moreContacts;
    QList<MissionContact> contactList;
    // "", "primary", "secondary" or "other".
    QString kind;
    QList<MapMark> marks;

    // nullopt unless a map whose "baseId" is a text.
    static std::optional<CocMission> fromJson(const Json& value);
    JsonObject toJson() const;

    // The four priority keys in their order.
    static const QStringList& priorities();
    static QString priorityLabelOf(const QString& key);
    // "primary", "secondary", "other" and their labels.
    static const QStringList& kinds();
    static QString kindLabelOf(const QString& key);

    QString priorityLabel() const { return priorityLabelOf(priority); }
    // ARGB; nullopt without a priority.
    std::optional<quint32> priorityColor() const;
    // "Cardiac · Red · 1 patient · Town".
    QString summary() const;
    QStringList hospitals() const;
    QStringList contacts() const;
    QList<MissionContact> allContacts() const;
    QList<MissionStop> places() const;

    bool operator==(const CocMission&) const = default;
};

// A type of mission offered when a mission is composed.
struct MissionType {
    QString group;
    QString name;

    // The settings' "cocMissionTypes", else the 31 built-in types.
    static QList<MissionType> of(const SyncRecord* settingsRecord);
    static const QList<MissionType>& builtIn();
    JsonObject toJson() const;

    bool operator==(const MissionType&) const = default;
};
