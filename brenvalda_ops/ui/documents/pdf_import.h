#pragma once

// Opening a PDF of this program again for correction: the records it carries are brought into
// the store (see PdfImportPlan for what is taken) and the form opens in the form editor.

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <functional>

class QWidget;
class Repo;

enum class PdfImportOutcome { cancelled, notOurs, incomplete, opened };

// The chosen file's path, empty when the person cancelled.
using ChoosePdf = std::function<QCoro::Task<QString>(QWidget* from)>;
// The open-file dialog limited to PDFs, titled "Choose a PDF created by Brenvalda Ops".
QCoro::Task<QString> choosePdfWithDialog(QWidget* from);

// The whole flow with its messages; nothing happens when cancelled or the page went away.
QCoro::Task<PdfImportOutcome> importPdf(QWidget* page, Repo& repo, ChoosePdf choose = choosePdfWithDialog);
// From the bytes on: import, then the form (or the message).
PdfImportOutcome importPdfBytes(QWidget* page, Repo& repo, const QByteArray& bytes);
