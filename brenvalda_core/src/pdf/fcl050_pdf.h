#pragma once

// The pilot logbook of one category in the layout of FCL.050 (AMC1): a cover page with the
// holder's data, then A4 landscape pages of fourteen lines with the standard column groups and
// three totals rows per page (this page, previous pages, total). Times are UTC; lines kept in
// the operator's local time are converted with a fixed Central European rule.

#include "logbook/logbook_entries.h"
#include "model/person.h"
#include "pdf/document.h"
#include "pdf/resources.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>

namespace Fcl050Pdf {

inline constexpr int linesPerPage = 14;

struct AddOptions {
    // First date of the period (ISO); earlier lines are brought forward. None: from the first.
    std::optional<QString> fromIso;
    // Only lines of this aircraft type (by type key); the opening totals are then left out.
    std::optional<QString> type;
    // The logbook's lines as the caller has them already (hidden ones and those after toIso
    // may be among them): a logbook of years is not worked out again.
    const QList<LogbookLine>* lines = nullptr;
};

// The whole document: cover and table pages for the period up to toIso. The document holds
// copies of what it prints, so it may be saved on another thread.
Pdf::Document document(const PersonLogbook& logbook, LogCategory category, const std::optional<QString>& fromIso,
                       const std::optional<Person>& person, const PdfResources& res, const QString& toIso,
                       const QList<LogbookLine>* lines = nullptr);
QByteArray build(const PersonLogbook& logbook, LogCategory category, const std::optional<QString>& fromIso,
                 const std::optional<Person>& person, const PdfResources& res, const QString& toIso);
// Adds the cover and the table pages to a document being built; printed is the print time
// (now when none).
void addPages(Pdf::Document& document, const PersonLogbook& logbook, LogCategory category,
              const std::optional<QDateTime>& printed, const std::optional<Person>& person, const QString& toIso,
              const AddOptions& options = {});
// "Logbook_FCL050_<category>_<name>.pdf", "Pilot" without a person.
QString fileName(const std::optional<Person>& person, LogCategory category);
// The UTC date (ISO) and time (HH:MM) of a local date and time, whatever the machine's zone.
std::optional<std::pair<QString, QString>> localToUtc(const QString& isoDate, const QString& time);
// The pic minutes when at least 1, else the examiner minutes.
qint64 picOf(const LogbookLine& line);

} // namespace Fcl050Pdf
