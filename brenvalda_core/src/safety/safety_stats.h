#pragma once

// The figures of the safety module's analysis pages and the CSV export of reports; pure
// functions of the lists they are given. Days are year-month-day texts.

#include "safety/safety_records.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <utility>

class RecordLookup;

struct SmsKpi {
    QString label;
    QString value;
    bool alert = false;
    bool operator==(const SmsKpi&) const = default;
};

struct SmsBar {
    QString label;
    double value = 0;
    // For stacked bars, in insertion order.
    QList<std::pair<QString, int>> counts;
    bool operator==(const SmsBar&) const = default;
};

struct SmsTrendRow {
    QString label;
    int recent = 0;
    int before = 0;
    bool operator==(const SmsTrendRow&) const = default;
};

namespace SmsStats {

// The 12 month keys ("2024-03") ending with the day's month, oldest first.
QStringList months(const QString& day);
QString monthLabel(const QString& key);
QList<SmsKpi> kpis(const QList<Occurrence>& reports, const QList<Hazard>& hazards, const QList<SmsAction>& actions,
                   const QString& day);
QList<SmsBar> actionsByStatus(const QList<SmsAction>& actions, const QString& day);
QList<SmsBar> byCategory(const QList<Occurrence>& reports);
QList<SmsBar> byStatus(const QList<Occurrence>& reports);
QList<SmsBar> byTolerability(const QList<Occurrence>& reports, const QList<Hazard>& hazards);
QList<SmsBar> byMonth(const QList<Occurrence>& reports, const QString& day);
QList<SmsBar> tolerabilityByMonth(const QList<Occurrence>& reports, const QString& day);
// Risk code to count, in order of first appearance; codes nobody has are absent.
QList<std::pair<QString, int>> matrix(const QList<Occurrence>& reports, const QList<Hazard>& hazards);
QList<SmsBar> costByCategory(const QList<Occurrence>& reports);
QList<SmsBar> costByMonth(const QList<Occurrence>& reports, const QString& day);
QList<SmsBar> byBase(const RecordLookup& store, const QList<Occurrence>& reports);
QList<SmsBar> byHelicopter(const RecordLookup& store, const QList<Occurrence>& reports);
QList<SmsTrendRow> trend(const QList<Occurrence>& reports, const QString& day);
// ";"-separated, every field quoted, CR LF line ends. A cell that begins with "=", "+", "-"
// or "@" gets a leading apostrophe so that a spreadsheet shows it as text.
QString csv(const RecordLookup& store, const QList<Occurrence>& reports);

} // namespace SmsStats
