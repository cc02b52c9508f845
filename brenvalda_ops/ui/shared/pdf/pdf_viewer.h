#pragma once

// The one PDF viewer page of the program: every page rasterised once at 144 dpi and shown one
// under the other in a zoomable, pannable view, with sharing or saving and printing of the
// bytes, and an optional notice above the pages.

#include "ui/shared/pdf/pannable_pdf.h"
#include "ui/widgets/page_scaffold.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <stdexcept>

#include <functional>
#include <memory>
#include <optional>

class QPrinter;

class PdfViewScreen : public PageScaffold {
    Q_OBJECT
public:
    PdfViewScreen(QByteArray bytes, QString fileName, std::optional<QString> notice = std::nullopt, QWidget* parent = nullptr);

    const QByteArray& bytes() const { return bytes_; }
    const QString& fileName() const { return fileName_; }
    PannablePdf* pdf() const { return pdf_; }

    // The platform's parts, replaceable by tests: sharing or saving the bytes under a name (an
    // error text, empty on success or when the person cancelled), and the printer chosen for a
    // job of that name (none when the person cancelled).
    std::function<QString(QWidget*, const QByteArray&, const QString&)> share;
    std::function<std::shared_ptr<QPrinter>(QWidget*, const QString&)> choosePrinter;

private:
    QCoro::Task<> printNow();

    QByteArray bytes_;
    QString fileName_;
    PannablePdf* pdf_;
};

// Saves the bytes through the save dialog; the platform's share-or-save on the desktop.
QString savePdfWithDialog(QWidget* from, const QByteArray& bytes, const QString& fileName);
// The print dialog for a job of that name: the chosen printer, none when cancelled.
std::shared_ptr<QPrinter> choosePrinterWithDialog(QWidget* from, const QString& jobName);
