#pragma once

// Opens built PDFs the way an outside reader does: QPDF for the structure (pages, fonts,
// attached files, document information), pdftotext (poppler-utils) for the text layer, and
// Qt PDF to render pages.

#include "pdf/resources.h"
#include "support/qt_printers.h"

#include <QBuffer>
#include <QImage>
#include <QPdfDocument>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace PdfFixture {

// Loaded once for all tests, as the program does.
inline const PdfResources& resources()
{
    static const PdfResources res = PdfResources::builtIn();
    return res;
}

struct Fonts {
    std::set<std::string> names;
    bool allEmbedded = true;
};

struct Opened {
    int pages = 0;
    Fonts fonts;
    // Attached file name → its bytes and /Subtype.
    std::map<std::string, std::pair<std::string, std::string>> attachments;
    std::string title;
    std::string author;
    std::string subject;
    // Page sizes in points.
    std::vector<std::pair<double, double>> sizes;
    // Images drawn on each page.
    std::vector<int> images;
};

inline bool pdfFixtureEmbedded(QPDFObjectHandle font)
{
    if (font.getKey("/Subtype").isName() && font.getKey("/Subtype").getName() == "/Type0") {
        QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
        if (!descendants.isArray() || descendants.getArrayNItems() == 0)
            return false;
        font = descendants.getArrayItem(0);
    }
    QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
    if (!descriptor.isDictionary())
        return false;
    return descriptor.hasKey("/FontFile2") || descriptor.hasKey("/FontFile") || descriptor.hasKey("/FontFile3");
}

inline Opened open(const QByteArray& bytes)
{
    Opened out;
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    const std::string data(bytes.constData(), std::size_t(bytes.size()));
    pdf.processMemoryFile("test.pdf", data.data(), data.size());
    QPDFPageDocumentHelper pages(pdf);
    for (QPDFPageObjectHelper& page : pages.getAllPages()) {
        ++out.pages;
        QPDFObjectHandle box = page.getMediaBox();
        out.sizes.emplace_back(box.getArrayItem(2).getNumericValue() - box.getArrayItem(0).getNumericValue(),
                               box.getArrayItem(3).getNumericValue() - box.getArrayItem(1).getNumericValue());
        out.images.push_back(int(page.getImages().size()));
        QPDFObjectHandle resources = page.getAttribute("/Resources", false);
        if (!resources.isDictionary())
            continue;
        QPDFObjectHandle fonts = resources.getKey("/Font");
        if (!fonts.isDictionary())
            continue;
        for (const std::string& key : fonts.getKeys()) {
            QPDFObjectHandle font = fonts.getKey(key);
            out.fonts.names.insert(font.getKey("/BaseFont").isName() ? font.getKey("/BaseFont").getName() : key);
            out.fonts.allEmbedded = out.fonts.allEmbedded && pdfFixtureEmbedded(font);
        }
    }
    QPDFEmbeddedFileDocumentHelper embedded(pdf);
    for (auto& [name, spec] : embedded.getEmbeddedFiles()) {
        QPDFObjectHandle stream = spec->getEmbeddedFileStream();
        auto buffer = stream.getStreamData(qpdf_dl_all);
        std::string subtype = stream.getDict().getKey("/Subtype").isName() ? stream.getDict().getKey("/Subtype").getName() : "";
        out.attachments[name] = {std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()),
                                 subtype};
    }
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    if (info.isDictionary()) {
        if (info.getKey("/Title").isString())
            out.title = info.getKey("/Title").getUTF8Value();
        if (info.getKey("/Author").isString())
            out.author = info.getKey("/Author").getUTF8Value();
        if (info.getKey("/Subject").isString())
            out.subject = info.getKey("/Subject").getUTF8Value();
    }
    return out;
}

// The text layer of the whole file (pages separated by form feeds) as pdftotext reads it.
inline QString textLayer(const QByteArray& bytes, bool layout = false)
{
    QProcess process;
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    args << QStringLiteral("-enc") << QStringLiteral("UTF-8") << QStringLiteral("-") << QStringLiteral("-");
    process.start(QStringLiteral("pdftotext"), args);
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "pdftotext is missing (poppler-utils, scripts/setup.sh)";
        return {};
    }
    process.write(bytes);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A word of the text layer and where it stands on its page, in points from the top left.
struct PlacedWord {
    int page = 0;
    QString text;
    QRectF box;
};

// Every word of the text layer with its box, as pdftotext -bbox reads them.
inline std::vector<PlacedWord> placedWords(const QByteArray& bytes)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                QStringLiteral("-"), QStringLiteral("-")});
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "pdftotext is missing (poppler-utils, scripts/setup.sh)";
        return {};
    }
    process.write(bytes);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression element(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<PlacedWord> out;
    int page = -1;
    for (auto it = element.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"));
        out.push_back({page, text,
                       QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                              QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return out;
}

// Headings printed whole on a page: each word of each heading is a word of the text layer (a
// word broken across lines reads as two), and no word of the page lies over another (a line
// that does not fit its cell runs into the next one). The faults found, one a line.
inline QStringList headingFaults(const std::vector<PlacedWord>& words, int page, const QStringList& headings)
{
    QStringList faults;
    QSet<QString> onPage;
    std::vector<const PlacedWord*> placed;
    for (const PlacedWord& w : words)
        if (w.page == page) {
            onPage.insert(w.text);
            placed.push_back(&w);
        }
    for (const QString& heading : headings)
        for (const QString& word : heading.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            if (!onPage.contains(word))
                faults << QStringLiteral("\"%1\" of \"%2\" is not printed whole").arg(word, heading);
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const QRectF overlap = placed[i]->box.intersected(placed[j]->box);
            if (overlap.width() > 0.5 && overlap.height() > 0.5)
                faults << QStringLiteral("\"%1\" lies over \"%2\"").arg(placed[i]->text, placed[j]->text);
        }
    return faults;
}

// The text of each page.
inline QStringList pageTexts(const QByteArray& bytes, bool layout = false)
{
    QStringList pages = textLayer(bytes, layout).split(QChar('\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Text with every run of whitespace made one blank, for phrase searches across line breaks.
inline QString flat(const QString& text) { return text.simplified(); }
// Text without any whitespace, for page numbers whose blanks a reader may drop ("1 / 2").
inline QString squeezed(const QString& text) { return text.simplified().remove(QChar(' ')); }

struct Rendered {
    int pages = 0;
    QImage first;
    // The share of the first page's pixels that are not white.
    double inked = 0;
};

// Renders with Qt PDF, the program's viewer.
inline Rendered render(const QByteArray& bytes, int page = 0)
{
    Rendered out;
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/render.pdf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return out;
    file.write(bytes);
    file.close();
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None)
        return out;
    out.pages = document.pageCount();
    const QSizeF points = document.pagePointSize(page);
    out.first = document.render(page, (points * 1.0).toSize());
    qint64 inked = 0;
    for (int y = 0; y < out.first.height(); ++y)
        for (int x = 0; x < out.first.width(); ++x)
            if (qGray(out.first.pixel(x, y)) < 200)
                ++inked;
    const qint64 all = qint64(out.first.width()) * out.first.height();
    out.inked = all > 0 ? double(inked) / double(all) : 0;
    return out;
}

// Writes the PDF into the folder named by BRENVALDA_PDF_KEEP, when set, for a look by eye.
inline void keep(const QString& name, const QByteArray& bytes)
{
    const QString folder = qEnvironmentVariable("BRENVALDA_PDF_KEEP");
    if (folder.isEmpty())
        return;
    QFile file(folder + QChar('/') + name);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Opens, renders and reads the text of one report, with the checks every report must pass.
inline Opened checkReport(const QByteArray& bytes, int expectedPages)
{
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    Opened opened = open(bytes);
    EXPECT_EQ(opened.pages, expectedPages);
    EXPECT_FALSE(opened.fonts.names.empty());
    EXPECT_TRUE(opened.fonts.allEmbedded);
    for (const std::string& name : opened.fonts.names)
        EXPECT_NE(name.find("Liberation"), std::string::npos) << name;
    const Rendered shown = render(bytes);
    EXPECT_EQ(shown.pages, expectedPages);
    EXPECT_GT(shown.inked, 0.002);
    return opened;
}

} // namespace PdfFixture
