#pragma once

// A PDF document made of sections of pages, laid out from pdf/layout.h elements and saved to
// bytes. A flowing section carries its body on over as many sheets as it needs, with a header
// and a footer on every sheet that may show the sheet's number and the number of sheets; a
// single-page section puts its body on one sheet, and flexible spaces in it push what follows
// to the foot of the page.
//
// Saving paints every sheet with QPdfWriter (fonts embedded as subsets) and then, with QPDF,
// sets the author and writes the attached files as PDF/A-3 associated files, uncompressed so
// that their text can be found again in the raw bytes (pdf/embed.h).

#include "pdf/layout.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <functional>
#include <stdexcept>
#include <vector>

class QPaintDevice;

namespace Pdf {

// A failure of the document builder; the message says what went wrong.
class BuildError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct PageFormat {
    QSizeF size;
    Insets margins;

    QSizeF contentSize() const
    {
        return {size.width() - margins.width(), size.height() - margins.height()};
    }
    static PageFormat a4Portrait(const Insets& margins) { return {{595.28, 841.89}, margins}; }
    static PageFormat a4Landscape(const Insets& margins) { return {{841.89, 595.28}, margins}; }
};

// The sheet being laid out: its number in the document (from 1) and the number of sheets.
struct PageInfo {
    int number = 1;
    int count = 1;
};
using PageBlock = std::function<El(const PageInfo&)>;

struct Section {
    PageFormat format;
    std::vector<El> body;
    // One sheet only; content that does not fit is cut at the foot of the page.
    bool singlePage = false;
    // None: no header or footer. They are not used by single-page sections.
    PageBlock header;
    PageBlock footer;
    // For a single page: makes the body when the page is painted (instead of `body`), so that a
    // long document never holds the elements of all its sheets at once.
    std::function<std::vector<El>()> make;
};

// A file attached to the document.
struct Attachment {
    QString name;
    QByteArray mimeType = "text/plain";
    QByteArray data;
    // The PDF/A-3 relationship name, without the slash.
    QByteArray relationship = "Data";
};

class Document
{
public:
    explicit Document(Theme theme, QString title = {}, QString author = {});

    const Theme& theme() const { return theme_; }
    const QString& title() const { return title_; }
    const QString& author() const { return author_; }
    void setTitle(const QString& title) { title_ = title; }
    void setAuthor(const QString& author) { author_ = author; }
    const QString& subject() const { return subject_; }
    void setSubject(const QString& subject) { subject_ = subject; }

    void add(Section section) { sections_.push_back(std::move(section)); }
    // A single page of the given format holding the body column.
    void addPage(const PageFormat& format, std::vector<El> body);
    const std::vector<Section>& sections() const { return sections_; }

    // A document carries one set of attached files: this replaces the earlier set.
    void setAttachments(std::vector<Attachment> attachments) { attachments_ = std::move(attachments); }
    const std::vector<Attachment>& attachments() const { return attachments_; }

    // The number of sheets the sections make.
    int pageCount() const;
    // The whole PDF file. Throws BuildError when the PDF cannot be written. The step, when given,
    // hears of each painted sheet (done, count) and may throw to stop the painting.
    QByteArray save(const std::function<void(int, int)>& step = {}) const;

private:
    struct Sheet {
        const Section* section = nullptr;
        std::vector<El> items;
    };
    std::vector<Sheet> paginate(const Ctx& ctx) const;

    Theme theme_;
    QString title_;
    QString author_;
    QString subject_;
    std::vector<Section> sections_;
    std::vector<Attachment> attachments_;
};

// Sets the subject and keywords of a built PDF; its streams are copied as they are, so attached
// data stays readable in the raw bytes.
QByteArray withSubjectAndKeywords(const QByteArray& built, const QString& subject, const QString& keywords);

// A paint device at 72 dots per inch for measuring elements outside a document (tests, and
// callers that need to know a size before they build).
class MeasureDevice
{
public:
    MeasureDevice();
    ~MeasureDevice();
    MeasureDevice(const MeasureDevice&) = delete;
    MeasureDevice& operator=(const MeasureDevice&) = delete;
    QPaintDevice* device() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace Pdf
