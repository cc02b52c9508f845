#pragma once

// PDFs and printers for the tests of PDF screens.

#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QString>

#include <memory>

namespace PdfTest {

// A PDF of that many A4 pages, each with its number and a drawing.
inline QByteArray pages(int count)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    for (int i = 0; i < count; ++i) {
        if (i > 0) writer.newPage();
        painter.drawText(200, 200, QStringLiteral("Page %1").arg(i + 1));
        painter.drawEllipse(QRect(400, 600, 4000, 6000));
    }
    painter.end();
    return bytes;
}

// A printer that writes a PDF file, the one kind there is without a real printer; at screen
// resolution unless asked, which keeps long runs quick.
inline std::shared_ptr<QPrinter> filePrinter(const QString& path, QPrinter::PrinterMode mode = QPrinter::ScreenResolution)
{
    auto printer = std::make_shared<QPrinter>(mode);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    return printer;
}

} // namespace PdfTest
