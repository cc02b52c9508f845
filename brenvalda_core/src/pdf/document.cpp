/*
 * Turns sections of elements into a finished PDF. Saving first paginates the sections into sheets,
 * then paints the sheets with QPdfWriter at 72 dots per inch, so that one unit is one point, and
 * last passes the bytes through QPDF, which adds the author, the subject and the attached files.
 * Counting pages runs the same pagination against a measuring device of the same resolution,
 * without painting. withSubjectAndKeywords stands apart and works on a PDF already built.
 */
#include "pdf/document.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEFStreamObjectHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>

namespace Pdf {

namespace {

QPageLayout documentPageLayout(const PageFormat& format)
{
    const QSizeF size = format.size;
    const bool landscape = size.width() > size.height();
    // QPageLayout wants the size in portrait with the orientation beside it: 842 by 595 becomes
    // 595 by 842 and Landscape.
    const QSizeF portrait = landscape ? size.transposed() : size;
    const QSizeF a4 = QPageSize(QPageSize::A4).definitionSize(); // millimetres
    const QSizeF a4pt(a4.width() / 25.4 * 72, a4.height() / 25.4 * 72);
    // A4 is about 595.28 by 841.89 points; a size less than one point off in both directions
    // counts as A4, and any other is kept exactly.
    QPageSize pageSize = (std::abs(portrait.width() - a4pt.width()) < 1 && std::abs(portrait.height() - a4pt.height()) < 1)
                             ? QPageSize(QPageSize::A4)
                             : QPageSize(portrait, QPageSize::Point, QString(), QPageSize::ExactMatch);
    // The margins are zero because save applies the section's margins itself; margins here would
    // be added on top.
    return QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Point);
}

std::string documentStd(const QByteArray& bytes) { return std::string(bytes.constData(), std::size_t(bytes.size())); }

// The document's information dictionary, made when the file has none.
QPDFObjectHandle documentInfo(QPDF& pdf)
{
    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    // The trailer must point at the information dictionary by reference, hence the indirect
    // object. The handle returned shares that object, so keys replaced through it land in the
    // file.
    if (!info.isDictionary()) {
        info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", info);
    }
    return info;
}

// Author, subject and attached files, written by QPDF over what QPdfWriter made. The existing streams
// are copied as they are; only the attached files are written uncompressed.
QByteArray documentFinish(const QByteArray& painted, const QString& author, const QString& subject, const std::vector<Attachment>& files)
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        // QPDF reads from this memory without copying it, so the string has to stay alive until
        // the writer has finished.
        const std::string input = documentStd(painted);
        pdf.processMemoryFile("document.pdf", input.data(), input.size());
        QPDFObjectHandle info = documentInfo(pdf);
        if (!author.isEmpty())
            info.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(author.toStdString()));
        if (!subject.isEmpty())
            info.replaceKey("/Subject", QPDFObjectHandle::newUnicodeString(subject.toStdString()));
        if (!files.empty()) {
            QPDFEmbeddedFileDocumentHelper embedded(pdf);
            for (const auto& [name, spec] : embedded.getEmbeddedFiles())
                embedded.removeEmbeddedFile(name);
            QPDFObjectHandle associated = QPDFObjectHandle::newArray();
            for (const Attachment& file : files) {
                QPDFEFStreamObjectHelper stream = QPDFEFStreamObjectHelper::createEFStream(pdf, documentStd(file.data));
                stream.setSubtype(file.mimeType.toStdString());
                QPDFFileSpecObjectHelper spec =
                    QPDFFileSpecObjectHelper::createFileSpec(pdf, file.name.toStdString(), stream);
                QPDFObjectHandle handle = spec.getObjectHandle();
                handle.replaceKey("/AFRelationship", QPDFObjectHandle::newName("/" + file.relationship.toStdString()));
                // The file specification is used twice, in the name tree of embedded files and in
                // /AF; as an indirect object it is written once and both refer to it.
                if (!handle.isIndirect())
                    handle = pdf.makeIndirectObject(handle);
                embedded.replaceEmbeddedFile(file.name.toStdString(), QPDFFileSpecObjectHelper(handle));
                associated.appendItem(handle);
            }
            pdf.getRoot().replaceKey("/AF", associated);
        }
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(false);
        writer.setObjectStreamMode(qpdf_o_disable);
        writer.write();
        auto buffer = writer.getBufferSharedPointer();
        QByteArray out(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
        // QPDF writes the "/" of a MIME type name as "#2f"; the usual form is "#2F". Both have the
        // same length, so no offset of the file moves.
        for (const Attachment& file : files) {
            if (!file.mimeType.contains('/'))
                continue;
            // For "text/xml" the search text is "/Subtype /text#2fxml" and its replacement
            // "/Subtype /text#2Fxml"; the second replace below puts back the two slashes that
            // aren't part of the type.
            QByteArray upper = "/Subtype /" + file.mimeType;
            upper.replace("/", "#2F").replace("#2FSubtype #2F", "/Subtype /");
            QByteArray lower = upper;
            lower.replace("#2F", "#2f");
            out.replace(lower, upper);
        }
        return out;
    } catch (const std::exception& error) {
        throw BuildError(std::string("The PDF could not be finished: ") + error.what());
    }
}

} // namespace

// A PDF writer to measure against. The members must stay in this order, since the buffer points at
// the bytes and the writer at the buffer.
struct MeasureDevice::Impl {
    QByteArray bytes;
    QBuffer buffer{&bytes};
    QPdfWriter writer{&buffer};
    Impl()
    {
        // The same 72 as in save; otherwise text could measure differently here and pageCount
        // could disagree with the saved file.
        writer.setResolution(72);
    }
};

MeasureDevice::MeasureDevice() : d_(std::make_unique<Impl>()) {}
MeasureDevice::~MeasureDevice() = default;
QPaintDevice* MeasureDevice::device() const { return &d_->writer; }

Document::Document(Theme theme, QString title, QString author)
    : theme_(std::move(theme)), title_(std::move(title)), author_(std::move(author))
{
}

void Document::addPage(const PageFormat& format, std::vector<El> body)
{
    // A single page is never divided: paginate takes the section as one sheet whatever its height,
    // and save draws neither header nor footer on it.
    add(Section{.format = format, .body = {Pdf::flexible(Pdf::column(std::move(body), Cross::stretch))}, .singlePage = true});
}

std::vector<Document::Sheet> Document::paginate(const Ctx& ctx) const
{
    // The header and footer may depend on the number of sheets; lay out again until it holds.
    int assumed = 1;
    std::vector<Sheet> sheets;
    // The first round assumes one page; if that gives three, the next lays out with three, and the
    // loop stops once the count repeats. After four rounds the last layout is taken as it is,
    // while save hands the true count to the headers.
    for (int round = 0; round < 4; ++round) {
        sheets.clear();
        for (const Section& section : sections_) {
            const QSizeF content = section.format.contentSize();
            if (section.singlePage) {
                // A sheet keeps a pointer to its section, so the sheets are valid only while
                // sections_ isn't changed.
                sheets.push_back({&section, section.body});
                continue;
            }
            // Reversed, so that the next item is at the back, where it can be popped or replaced
            // by its remainder cheaply.
            std::vector<El> pending(section.body.rbegin(), section.body.rend());
            bool first = true;
            // `first` gives a section with an empty body one sheet all the same, with its header
            // and footer.
            while (first || !pending.empty()) {
                first = false;
                const PageInfo info{int(sheets.size()) + 1, assumed};
                double free = content.height();
                if (section.header)
                    free -= section.header(info)->measure(ctx, content.width()).height();
                if (section.footer)
                    free -= section.footer(info)->measure(ctx, content.width()).height();
                Sheet sheet{&section, {}};
                double used = 0;
                while (!pending.empty()) {
                    El item = pending.back();
                    const double h = item->measure(ctx, content.width()).height();
                    // The 0.01 absorbs rounding, so an item that fills the sheet exactly isn't
                    // moved on.
                    if (used + h <= free + 0.01) {
                        sheet.items.push_back(item);
                        used += h;
                        pending.pop_back();
                        continue;
                    }
                    // With 700 free and 650 used, an item 80 high is offered 50. If it can be
                    // split, the first part ends this sheet and the rest becomes the next item; if
                    // not, the whole item waits for the next sheet.
                    if (auto parts = item->split(ctx, content.width(), free - used)) {
                        sheet.items.push_back(parts->first);
                        pending.back() = parts->second;
                        break;
                    }
                    // Every sheet thus takes at least one item or part, without which the loop
                    // would never end.
                    if (sheet.items.empty()) {
                        // Taller than a whole sheet and not divisible: it is cut at the foot.
                        sheet.items.push_back(item);
                        pending.pop_back();
                    }
                    break;
                }
                sheets.push_back(std::move(sheet));
            }
        }
        if (int(sheets.size()) == assumed)
            break;
        assumed = int(sheets.size());
    }
    return sheets;
}

int Document::pageCount() const
{
    MeasureDevice device;
    const Ctx ctx{device.device(), &theme_};
    return int(paginate(ctx).size());
}

QByteArray Document::save(const std::function<void(int, int)>& step) const
{
    QByteArray painted;
    {
        QBuffer buffer(&painted);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setTitle(title_);
        writer.setCreator(QStringLiteral("Brenvalda Ops"));
        const Ctx ctx{&writer, &theme_};
        const std::vector<Sheet> sheets = paginate(ctx);
        const int count = int(sheets.size());
        if (sheets.empty()) {
            // A document without sections still gives one blank A4 page, since starting a painter
            // opens a page; `step` isn't called for it.
            writer.setPageLayout(documentPageLayout(PageFormat::a4Portrait({})));
            QPainter painter(&writer);
        } else {
            // The layout has to be set before the painter begins, and for later sheets before
            // newPage, or the page would keep the size that was set earlier.
            writer.setPageLayout(documentPageLayout(sheets.front().section->format));
            QPainter painter;
            if (!painter.begin(&writer))
                throw BuildError("The PDF writer could not start.");
            for (int i = 0; i < count; ++i) {
                const Sheet& sheet = sheets[std::size_t(i)];
                const Section& section = *sheet.section;
                if (i > 0) {
                    writer.setPageLayout(documentPageLayout(section.format));
                    if (!writer.newPage())
                        throw BuildError("The PDF writer could not add a page.");
                }
                const PageFormat& format = section.format;
                const QRectF content(format.margins.left, format.margins.top, format.contentSize().width(),
                                     format.contentSize().height());
                std::vector<El> parts;
                const PageInfo info{i + 1, count};
                if (!section.singlePage && section.header)
                    parts.push_back(section.header(info));
                // `make` builds the page's content only now and its result replaces the body;
                // pagination has counted the page as one sheet without calling it.
                if (section.singlePage && section.make) {
                    std::vector<El> made = section.make();
                    parts.insert(parts.end(), made.begin(), made.end());
                } else {
                    parts.insert(parts.end(), sheet.items.begin(), sheet.items.end());
                }
                if (!section.singlePage && section.footer) {
                    parts.push_back(Pdf::spacer());
                    parts.push_back(section.footer(info));
                }
                painter.save();
                painter.setClipRect(QRectF(QPointF(0, 0), format.size));
                Pdf::column(std::move(parts), Cross::stretch)->paint(ctx, painter, content);
                painter.restore();
                if (step) step(i + 1, count);
            }
            painter.end();
        }
    }
    if (painted.isEmpty())
        throw BuildError("The PDF writer produced no bytes.");
    return documentFinish(painted, author_, subject_, attachments_);
}

QByteArray withSubjectAndKeywords(const QByteArray& built, const QString& subject, const QString& keywords)
{
    const std::string input(built.constData(), std::size_t(built.size()));
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("built.pdf", input.data(), input.size());
    QPDFObjectHandle info = documentInfo(pdf);
    // Both keys are written even when empty, unlike in save, and errors of QPDF reach the caller
    // unwrapped.
    info.replaceKey("/Subject", QPDFObjectHandle::newUnicodeString(subject.toStdString()));
    info.replaceKey("/Keywords", QPDFObjectHandle::newUnicodeString(keywords.toStdString()));
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setStreamDataMode(qpdf_s_preserve);
    writer.write();
    const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(out->getBuffer()), qsizetype(out->getSize()));
}

} // namespace Pdf
