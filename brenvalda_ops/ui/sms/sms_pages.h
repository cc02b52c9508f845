#pragma once

// What the screens of the safety management system share: the section texts, the opener of a
// page by its kind, the list rows of reports, hazards and actions, the actions card, the risk
// legend, and creating and exporting reports. Every page reads the store on each rebuild; only
// safety managers change anything.

#include "safety/safety_pages.h"

#include <QByteArray>
#include <QCoroTask>
#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class QWidget;
class Repo;
class RecordLookup;

namespace SmsTexts {
// The line under a page's title on its section page.
QString hint(const SmsPage& page, int count);
// The sum of the section's page counts.
int sectionCount(const RecordLookup& store, SmsSection section);
QString icon(SmsSection section);
QColor colour(SmsSection section);
} // namespace SmsTexts

// Pushes the screen of the page's kind.
void openSmsPage(QWidget* from, Repo& repo, const SmsPage& page);

// A report's list row; opens its page.
QWidget* smsOccurrenceRow(Repo& repo, const Occurrence& report, bool showCategory);
// Creates a report (after the category sheet when none is given) and opens it; nothing for
// anyone but a safety manager.
QCoro::Task<> newSafetyReport(QWidget* from, Repo& repo, std::optional<OccurrenceCategory> category = std::nullopt);
// The reports as CSV through the save dialog.
QCoro::Task<> exportSafetyReports(QWidget* from, Repo& repo, QList<Occurrence> reports);
// The file's bytes: the byte order mark and the CSV text in UTF-8.
QByteArray smsCsvBytes(const RecordLookup& store, const QList<Occurrence>& reports);

QWidget* smsHazardRow(Repo& repo, const Hazard& hazard, const QString& today);

QWidget* smsRiskLegend();

QWidget* smsActionRow(Repo& repo, const SmsAction& action, const QString& today, bool showSource);
// The card of a report's or hazard's actions.
QWidget* smsActionsCard(Repo& repo, const QString& sourceId, const QList<SmsAction>& actions);
void newSmsAction(QWidget* from, Repo& repo, std::optional<QString> sourceId = std::nullopt);
