/*
 * Gathers a licence application into one PDF and carries out the two actions around it, adding a
 * document and preparing the mail. AtoPackage works out from the person's record what is present
 * or missing, and buildAtoPackage collects the file bytes before handing the drawing to a worker.
 * sendAtoPec asks first, builds the package, saves it and then opens the mail link. The actions
 * are coroutines that can outlast the widget they started from, so they hold it in a QPointer and
 * test it after waiting.
 */
#include "ui/ato/ato_licence.h"

#include "pdf/ato_pages.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "ui/ato/ato_parts.h"
#include "ui/shared/pdf/pdf_pages.h"
#include "ui/shared/pdf/pdf_viewer.h"
#include "ui/shared/pdf/pdf_worker.h"
#include "ui/shared/pdf/work_busy.h"
#include "ui/shared/people/skill_files.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace AtoColours {
QColor present() { return ScreenColours::now().green; }
QColor missing() { return ScreenColours::now().orange; }
QColor neutral() { return ScreenColours::now().quiet; }
} // namespace AtoColours

namespace AtoLinks {

namespace {
struct AtoSaver {
    SavePdf save = [](QWidget* from, const QByteArray& bytes, const QString& name) { return savePdfWithDialog(from, bytes, name); };
};
} // namespace

// The result is a reference, so assigning to it swaps the way a PDF is saved. Unless replaced, it
// goes to savePdfWithDialog.
SavePdf& saver(const Repo& store) { return StoreState::of<AtoSaver>(store).save; }

// Gives nullopt both when the licence has no form and when the file cannot be opened.
// buildAtoPackage checks formAsset() itself to tell the two apart.
std::optional<QByteArray> blankForm(AtoLicence licence)
{
    const std::optional<QString> path = AtoLicences::formAsset(licence);
    if (!path) return std::nullopt;
    QFile f(*path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

QString packageFileName(AtoLicence licence, const QString& fullName)
{
    QString name;
    // Keeps letters and digits of any script, spaces and hyphens; every other character becomes a
    // hyphen, so "A/B O'C" turns into "A-B O-C".
    for (QChar c : fullName) name += (c.isLetterOrNumber() || c == u' ' || c == u'-') ? c : QChar(u'-');
    return QStringLiteral("ENAC ") + AtoLicences::title(licence) + u' ' + name.trimmed() + QStringLiteral(".pdf");
}

QUrl mailLink(AtoLicence licence, const QString& fullName)
{
    const QString subject = QStringLiteral("Domanda ") + AtoLicences::title(licence) + QStringLiteral(" - ") + fullName;
    // The subject is encoded because a name may hold characters such as & or # that would end it
    // early. Strict mode fits, as the text is already encoded and needs no repair by the parser.
    return QUrl(QStringLiteral("mailto:") + AtoLicences::pecAddress() + QStringLiteral("?subject=") +
                    QString::fromLatin1(QUrl::toPercentEncoding(subject)),
                QUrl::StrictMode);
}

} // namespace AtoLinks

QString atoHm(qint64 minutes)
{
    // The minutes are padded to two digits, so 65 reads "1:05" and not "1:5".
    return QString::number(minutes / 60) + u':' + QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// personId and control are taken by value because the coroutine goes on after its caller's
// arguments may be gone; repo is a reference and must live until the task ends. Failures are
// thrown and reach whoever awaits the task.
QCoro::Task<QByteArray> buildAtoPackage(Repo& repo, QString personId, AtoLicence licence, std::shared_ptr<WorkControl> control)
{
    const std::optional<Person> person = AtoParts::person(repo, personId);
    if (!person) throw std::runtime_error("The person is not on this device");
    const AtoPackage package(repo, *person, licence, skillsToday(repo));
    const QList<std::pair<QString, QList<AtoFile>>> added = package.added();
    // The files as they are, in order (with whether each is a PDF); drawn and joined on a worker.
    QList<std::pair<QByteArray, bool>> files;
    // Once something has been added under "form" the blank one is left out. A licence without a
    // form asset simply starts with its documents, but a form that exists and cannot be read stops
    // the build.
    if (package.addedFor(QStringLiteral("form")).isEmpty()) {
        if (AtoLicences::formAsset(licence)) {
            const std::optional<QByteArray> form = AtoLinks::blankForm(licence);
            if (!form) throw std::runtime_error("The blank form cannot be read");
            files.append({*form, true});
        }
    }
    for (const AtoDocSpec& doc : AtoLicences::docs(licence)) {
        for (const AtoFile& f : package.addedFor(doc.id)) {
            const std::optional<QByteArray> bytes = co_await repo.blob(f.blob);
            if (bytes) files.append({*bytes, f.pdf});
        }
    }
    // Captures copies of the file list and the control, so the worker never touches repo or this
    // coroutine's locals.
    std::function<QByteArray()> join = [files, control] {
        QList<QByteArray> images;
        for (qsizetype i = 0; i < files.size(); ++i) {
            // Called before each file with the number already done: three files report 0, 1 and 2
            // of 3.
            if (control) control->step(int(i), int(files.size()));
            const auto& [bytes, pdf] = files[i];
            if (!pdf) {
                images.append(bytes);
                continue;
            }
            // Each page becomes an image of its own, so a three-page PDF adds three entries in
            // page order, while a picture above is passed on as it is.
            for (const PdfPageImage& page : rasterisePdf(bytes, 150)) images.append(page.png);
        }
        return AtoPages::merge(images);
    };
    // Awaited apart: GCC 12 destroys the temporaries of a co_await inside ?: twice.
    PdfWork joined;
    if (control) joined = co_await runPdfWork(std::move(join), control);
    else joined = co_await runPdfWork(std::move(join));
    // Cancelling has its own exception type so that sendAtoPec can end quietly instead of showing
    // an error.
    if (joined.cancelled) throw WorkCancelled();
    if (!joined.error.isEmpty()) throw std::runtime_error(joined.error.toStdString());
    co_return joined.value;
}

// The colour goes to the icon and the note; the main text keeps the default. The widget comes back
// without a parent, so the caller has to place it in a layout, and a given action becomes its
// child.
QWidget* atoLine(const QString& icon, const QString& text, const QColor& colour, const QString& note, QWidget* action)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("ato-line"));
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 2, 0, 2);
    l->addWidget(new IconLabel(icon, 16, colour), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* t = new QLabel(text);
    t->setObjectName(QStringLiteral("ato-line-text"));
    t->setWordWrap(true);
    texts->addWidget(t);
    if (!note.isEmpty()) {
        auto* n = new QLabel(note);
        n->setObjectName(QStringLiteral("ato-line-note"));
        n->setWordWrap(true);
        n->setStyleSheet(AtoParts::style(colour) + QStringLiteral("font-size: 11px;"));
        texts->addWidget(n);
    }
    l->addLayout(texts, 1);
    if (action) l->addWidget(action);
    w->setProperty("lineColour", colour);
    return w;
}

// Asks for the document, then for the file, and patches the person's record. Dismissing either
// step, or losing the page meanwhile, ends it with nothing changed.
QCoro::Task<> addAtoDocument(QWidget* context, Repo& repo, QString personId, AtoLicence licence)
{
    QPointer<QWidget> page(context);
    std::optional<Person> person = AtoParts::person(repo, personId);
    if (!person) co_return;
    const AtoPackage package(repo, *person, licence, skillsToday(repo));
    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    auto* heading = new QLabel(QStringLiteral("Which document?"));
    heading->setStyleSheet(QStringLiteral("font-weight: 700;"));
    l->addWidget(heading);
    // Created before the buttons because each click handler needs the sheet to close it.
    auto* sheet = new BottomSheet(context, content, {});
    sheet->setObjectName(QStringLiteral("ato-which"));
    for (const AtoDocSpec& d : AtoLicences::docs(licence)) {
        // The icon only informs: documents already present can still be chosen, to add another
        // file.
        const bool present = package.present(d);
        auto* b = new QPushButton(materialIcon(present ? QStringLiteral("check") : QStringLiteral("radio_button_unchecked"),
                                               present ? AtoColours::present() : AtoColours::missing()),
                                  d.description);
        b->setObjectName(QStringLiteral("ato-doc-") + d.id);
        b->setFlat(true);
        // The id is copied into the handler, since the click comes long after this loop and its
        // list are gone.
        QObject::connect(b, &QPushButton::clicked, sheet, [sheet, id = d.id] { sheet->close(id); });
        l->addWidget(b);
    }
    const std::optional<QVariant> chosen = co_await sheet->open();
    if (!chosen || !page) co_return;
    const QString docId = chosen->toString();
    const std::optional<SkillFile> file = co_await pickSkillFile(page, repo);
    if (!file || !page) co_return;
    // The person is read again and a second package made, because the record may have changed
    // while the user was choosing. A patch worked out from the earlier package could lose those
    // changes.
    person = AtoParts::person(repo, personId);
    if (!person) co_return;
    const AtoPackage now(repo, *person, licence, skillsToday(repo));
    repo.patch(Person::recordType, personId, now.addPatch(docId, AtoFile{file->blob, file->name, file->pdf}));
    // The id stands in if no document matches it.
    QString description = docId;
    for (const AtoDocSpec& d : AtoLicences::docs(licence))
        if (d.id == docId) description = d.description;
    showMessage(page, QStringLiteral("Added to \"") + description + u'"');
}

QCoro::Task<> sendAtoPec(QWidget* context, Repo& repo, QString personId, AtoLicence licence)
{
    QPointer<QWidget> page(context);
    const std::optional<Person> person = AtoParts::person(repo, personId);
    if (!person) co_return;
    const QString fullName = person->fullName();
    const AtoPackage package(repo, *person, licence, skillsToday(repo));
    const QList<AtoDocSpec> missing = package.missingDocs();
    QString message;
    // Missing documents change the question but do not block the user from continuing.
    if (!missing.isEmpty()) {
        QStringList names;
        for (const AtoDocSpec& d : missing) names << d.description;
        message = QStringLiteral("Still missing: ") + names.join(QStringLiteral("; ")) + QStringLiteral(". ENAC wants everything in one PDF; send anyway?");
    } else {
        message = QStringLiteral("One PDF with the form and every added document will be saved, and your mail app opens addressed to ") +
                  AtoLicences::pecAddress() + QStringLiteral(". Nothing is sent until you press Send there.");
    }
    // The page can disappear while the question is open, so it is tested again even after a yes.
    if (!co_await confirm(context, QStringLiteral("Prepare the PEC to ENAC?"), message, QStringLiteral("Continue")) || !page) co_return;
    try {
        // Held in an optional so that it can be ended by hand below. Its control carries the
        // progress, and a cancel, into the build.
        std::optional<WorkBusy> busy(std::in_place, page.data(), QStringLiteral("Making the PDF"));
        const QByteArray pdf = co_await buildAtoPackage(repo, personId, licence, busy->control());
        // Ends the busy state before the save step, not at the end of the block.
        busy.reset();
        if (!page) co_return;
        const QString error = AtoLinks::saver(repo)(page, pdf, AtoLinks::packageFileName(licence, fullName));
        // Joins the failures of the build in the handler below, and keeps the mail from opening
        // when the PDF was not saved.
        if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
        // The link holds only an address and a subject; the saved PDF has to be attached by the
        // user.
        LinkOpener::open(repo, AtoLinks::mailLink(licence, fullName));
    } catch (const WorkCancelled&) {
    } catch (const std::exception& e) {
        if (page) showMessage(page, QStringLiteral("Could not prepare the PDF: ") + QString::fromUtf8(e.what()), {.error = true});
    }
}
