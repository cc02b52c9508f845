#pragma once

// The code tables of the ICAO flight plan and the text operations on its code fields:
// item 10 (equipment / surveillance), the prefixed item 15 values and item 18 indicators.
// Everything is constant; no operation fails on any text.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

struct FplCode {
    QString code;  // as written in the plan, upper case
    QString label; // meaning shown beside the code
};

struct Item18Pair {
    QString indicator;
    QString text;
};

namespace FplCodes {

// Tables in picker order; the order also decides the tie-breaks of join and setItem18.
const QList<FplCode>& flightRuleCodes();
const QList<FplCode>& flightTypeCodes();
const QList<FplCode>& wakeCodes();
const QList<FplCode>& equipmentCodes();
const QList<FplCode>& surveillanceCodes();
const QList<FplCode>& speedUnitCodes();
const QList<FplCode>& levelUnitCodes();
const QList<FplCode>& emergencyRadioCodes();
const QList<FplCode>& survivalCodes();
const QList<FplCode>& jacketCodes();
const QList<FplCode>& item18Indicators();
const QList<FplCode>& stsCodes();
const QList<FplCode>& perCodes();
const QList<FplCode>& pbnCodes();

// Codes of a code string; a known two-character code wins over two single letters.
QStringList split(const QString& text, const QList<FplCode>& table);
// (equipment, surveillance) of an item 10 text such as "SDFGY/S".
std::pair<QString, QString> splitEquipment(const QString& text);
// (rest, prefix) of a prefixed value such as "N0140" or "VFR".
std::pair<QString, QString> splitPrefixed(const QString& text, const QList<FplCode>& table);
// One code string from a set of codes; `first` leads when it is among them.
QString join(const QStringList& codes, const QList<FplCode>& table, const std::optional<QString>& first = std::nullopt);

QList<Item18Pair> splitItem18(const QString& text);
QString item18Text(const QString& text, const QString& indicator);
// Sets, replaces or (with an empty value) removes one indicator, keeping ICAO order for new ones.
QString setItem18(const QString& text, const QString& indicator, const QString& value);

} // namespace FplCodes
