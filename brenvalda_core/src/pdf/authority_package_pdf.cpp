/*
 * Assembles a request and its enclosures into one PDF. document() adds the application page first,
 * then a numbered list of the attachments, then the pages of each attachment in list order: its
 * pictures, followed by a training report or logbook pages when the request covers them. build()
 * is the same path starting from raw image bytes and ending in a saved file. Times are made local
 * once in document(), and the helpers rely on that.
 */
#include "pdf/authority_package_pdf.h"

#include "logbook/logbook_entries.h"
#include "model/checklists.h"
#include "model/lookups.h"
#include "model/record_lookup.h"
#include "pdf/ato_pdf.h"
#include "pdf/common.h"
#include "pdf/fcl050_pdf.h"
#include "skills/training.h"
#include "util/dates.h"

#include <stdexcept>

using namespace Pdf;

namespace {

// Title, shade and small print have the same values as in the training application form, so change
// both if the pages are to keep matching.
const QColor packageTitle{11, 69, 132};
const QColor packageShade{241, 245, 249};
const QColor packageSmall{97, 97, 97};
const QColor packageRule{156, 163, 175};

// A typed date is printed as it stands. Otherwise the build day is used without conversion, so
// buildTime must already be local, as document() passes it.
QString packageDay(const AuthorityFill& fill, const QDateTime& buildTime)
{
    const QString typed = fill.value(QStringLiteral("data")).trimmed();
    return typed.isEmpty() ? formDate(isoDate(buildTime)) : typed;
}

// Gives nothing for an unconfirmed request and throws for a confirmed one whose time cannot be
// read, so the two cases are never mixed up.
std::optional<QDateTime> packageConfirmedAt(const AuthorityFill& fill)
{
    if (!fill.confirmed)
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(fill.confirmed->at, Qt::ISODateWithMs);
    if (!at.isValid())
        throw std::invalid_argument("The confirmation time of the request cannot be read: " +
                                    fill.confirmed->at.toStdString());
    return toLocal(at);
}

// Builds the application page for requests without the ATO form. A request with an ENAC form
// prints that form's prepared lines; any other prints recipient, title and its fields one by one.
// Date, signature and confirmation note are shared by both.
Section packageFormPage(const AuthorityFill& fill, const QDateTime& buildTime, const std::optional<QByteArray>& signature)
{
    const std::optional<QDateTime> confirmedAt = packageConfirmedAt(fill);
    std::vector<El> body;
    if (!fill.enacForm) {
        if (!fill.recipient.trimmed().isEmpty()) {
            body.push_back(txt(fill.recipient.trimmed(), {.bold = true, .size = 10.5}));
            body.push_back(Pdf::vgap(12));
        }
        body.push_back(txt(fill.templateName(), {.bold = true, .color = packageTitle, .size = 13}));
        body.push_back(Pdf::vgap(8));
        for (const AuthorityFieldValue& field : fill.fields) {
            body.push_back(Pdf::vgap(3));
            // An empty field is still listed, with a dash, so that the reader sees it was left
            // open.
            body.push_back(txt(field.label + QStringLiteral(": ") +
                                   (field.value.isEmpty() ? QStringLiteral("-") : field.value),
                               {.size = 10}));
        }
    } else {
        for (const EnacLine& line : fill.enacForm->lines) {
            // Each line has a gap of at least 3, and its own spaceAbove is added to it: a value of
            // 8 gives 11.
            body.push_back(Pdf::vgap(3 + line.spaceAbove));
            body.push_back(txt(line.text, {.bold = line.bold, .size = 10.5}));
        }
    }
    body.push_back(Pdf::vgap(24));
    // The signature image is passed on only when the request is confirmed. Otherwise the box stays
    // empty above its rule, even if the caller supplied an image.
    body.push_back(Pdf::row(
        {txt(QStringLiteral("Data ") + packageDay(fill, buildTime), {.size = 10.5}), Pdf::spacer(),
         Pdf::column({signatureBox(confirmedAt ? signature : std::nullopt, 44, 160),
                      Pdf::rule({.thickness = 0.6, .width = 180}),
                      txt(fill.enacForm ? QStringLiteral("Il richiedente") : QStringLiteral("Firma"), {.size = 8})},
                     Cross::center)},
        Cross::end));
    // Takes up the free height, so the form reference and the confirmation note sit at the foot of
    // the page. This needs the flexible column in the returned section, which gives the body the
    // full page height to share out.
    body.push_back(Pdf::spacer());
    if (fill.enacForm) {
        body.push_back(txt(QStringLiteral("Modulo ENAC ") + fill.enacForm->reference + QStringLiteral(" (") +
                               fill.enacForm->secondReference + u')',
                           {.color = packageSmall, .size = 6.5}));
    }
    if (confirmedAt) {
        body.push_back(txt(QStringLiteral("Confermato da ") + fill.confirmerName() + QStringLiteral(" il ") +
                               formDate(isoDate(*confirmedAt)) + QStringLiteral(" con Brenvalda Ops."),
                           {.color = packageSmall, .size = 6.5}));
    }
    return Section{.format = reportPageFormat(), .body = {Pdf::flexible(Pdf::column(std::move(body), Cross::stretch))},
                   .singlePage = true};
}

// Known training roles get their label. Any other text only has its first letter raised, so "crew"
// becomes "Crew", and an empty one stays empty.
QString packageAudience(const SyncRecord& checklist)
{
    const QString audience = checklist.str("audience").value_or(QString()).trimmed();
    if (TrainingFlight::roles().contains(audience))
        return TrainingFlight::roleLabel(audience);
    return audience.isEmpty() ? QString() : audience.left(1).toUpper() + audience.mid(1);
}

// Expands to the height of its row, so that the borders of a short cell and a tall neighbour end
// at the same level.
El packageCell(const QString& value, double flex, bool bold, std::optional<QColor> fill = std::nullopt)
{
    return Pdf::flexible(Pdf::box(BoxSpec{.child = txt(value, {.bold = bold, .size = 8}), .padding = Insets::all(3),
                                          .fill = fill, .border = packageRule, .borderWidth = 0.5, .left = false,
                                          .top = false, .expand = true}),
                         flex);
}

// The columns share the width as 4 : 1.4 : 2. Only the head row draws a top line, since each later
// row sits directly under the bottom line of the one before; a table started without a head row
// would be open at the top.
El packageTableRow(const QString& a, const QString& b, const QString& c, bool head, bool boldResult)
{
    const std::optional<QColor> fill = head ? std::optional<QColor>(packageShade) : std::nullopt;
    // Left and top lines of the table are drawn by the row boxes below; each cell draws its
    // right and bottom line, so neighbours share one.
    return Pdf::box(BoxSpec{.child = Pdf::row({packageCell(a, 4, head, fill), packageCell(b, 1.4, head || boldResult, fill),
                                               packageCell(c, 2, head, fill)},
                                              Cross::stretch),
                            .border = packageRule, .borderWidth = 0.5, .left = true, .top = head, .right = false,
                            .bottom = false, .expand = true, .fillChild = true});
}

} // namespace

namespace AuthorityPackagePdf {

// Tells whether the list calls an attachment enclosed. One decoded picture is enough, whether or
// not the request covers the attachment. With none, it must be covered and be a kind that can be
// generated: a training report needs the training duty, a logbook needs the person and the store.
// The logbook test is the same one document() makes before adding those pages, so keep the two in
// step.
bool attached(const AuthorityAttachment& attachment, const AuthorityFill& fill, int imagePages)
{
    if (imagePages > 0)
        return true;
    if (!attachment.covered)
        return false;
    if (attachment.kind == AuthorityAttachmentKind::trainingReport)
        return fill.trainingDuty.has_value();
    if (attachment.kind == AuthorityAttachmentKind::logbook)
        return fill.person.has_value() && fill.store;
    return false;
}

// Adds nothing when the duty or the store is absent. Otherwise it writes a summary line, the
// people by role and a result table for each checklist. The section is not limited to one page, as
// the tables grow with the checklists.
void addReport(Document& document, const AuthorityFill& fill, const QString& title, const QDateTime& buildTime)
{
    if (!fill.trainingDuty || !fill.store)
        return;
    const RecordLookup& store = *fill.store;
    const Duty& duty = *fill.trainingDuty;
    const TrainingFlight flight(duty);
    std::vector<El> body{txt(title, {.bold = true, .color = packageTitle, .size = 9}), Pdf::vgap(6)};
    QStringList summary{formDate(duty.record().str("date").value_or(QString()))};
    if (!flight.kind().trimmed().isEmpty())
        summary << flight.kind().trimmed();
    if (const auto heli = Lookups::helicopter(store, duty.helicopterId()))
        summary << (heli->registration() + u' ' + heli->model()).trimmed();
    body.push_back(txt(summary.join(QStringLiteral(" · ")), {.bold = true, .size = 10}));
    for (const QString& role : {QStringLiteral("instructor"), QStringLiteral("examiner"), QStringLiteral("trainee")}) {
        const QStringList ids = flight.withRole(role);
        // A role nobody held gets no line at all.
        if (ids.isEmpty())
            continue;
        QStringList names;
        for (const QString& id : ids) {
            const auto person = Lookups::person(store, id);
            names << (person ? person->fullName() : QString());
        }
        body.push_back(txt(TrainingFlight::roleLabel(role) + QStringLiteral(": ") + names.join(QStringLiteral(", ")),
                           {.size = 9}));
    }
    for (const QString& checklistId : flight.checklistIds()) {
        const SyncRecord* record = store.get(checklistId);
        // The id may lead to no record, a deleted one or one of another type. The type is checked
        // before a Checklist is made from the record.
        if (!record || record->isDeleted() || record->type != Checklist::recordType)
            continue;
        const Checklist checklist(*record);
        body.push_back(Pdf::vgap(10));
        body.push_back(txt(packageAudience(*record) + QStringLiteral(" checklist: ") +
                               record->str("name").value_or(QString()),
                           {.bold = true, .size = 10}));
        body.push_back(Pdf::vgap(3));
        body.push_back(packageTableRow(QStringLiteral("Item"), QStringLiteral("Result"), QStringLiteral("By, when (UTC)"),
                                       true, false));
        for (const ChecklistSection& section : checklist.sections()) {
            for (const ChecklistItem& item : section.items) {
                // A result is found by checklist, section and item together. An item without one
                // keeps its row, with a dash as the result and an empty last column.
                const auto result = flight.result(checklistId, section.id, item.id);
                QString by;
                if (result) {
                    const auto who = Lookups::person(store, result->by);
                    // Converted because the column head promises UTC. Day and time both come from
                    // the converted value, so they agree around midnight.
                    const QDateTime utc = result->at.toUTC();
                    by = (who ? who->fullName() : QString()) + u' ' + formDate(isoDate(utc)) + u' ' + hhmm(utc);
                }
                // An "unsat" result is set in bold so that it stands out in a long table.
                body.push_back(packageTableRow(section.title + QStringLiteral(": ") + item.text,
                                               result ? TrainingResult::label(result->result) : QStringLiteral("-"), by,
                                               false, result && result->result == u"unsat"));
            }
        }
    }
    body.push_back(Pdf::vgap(12));
    body.push_back(generatedNote(QStringLiteral("From the Training mission in Brenvalda Ops, ") +
                                 buildTime.toString(QStringLiteral("dd/MM/yyyy HH:mm")) + u'.'));
    document.add(Section{.format = reportPageFormat(), .body = std::move(body)});
}

// Bytes that cannot be read as an image are left out without an error. The attachment keeps its
// entry, with an empty list if none of its images could be read, and the others keep their order.
AttachmentPictures decode(const AttachmentImages& images)
{
    AttachmentPictures out;
    for (auto it = images.begin(); it != images.end(); ++it) {
        QList<QImage> pictures;
        for (const QByteArray& bytes : it.value()) {
            const QImage picture = QImage::fromData(bytes);
            if (!picture.isNull())
                pictures << picture;
        }
        out.insert(it.key(), pictures);
    }
    return out;
}

// Decodes first, so both entry points take the same path from there on.
QByteArray build(const AuthorityFill& fill, const AttachmentImages& images, const PdfResources& res,
                 const std::optional<QByteArray>& signature, const QDateTime& buildTime)
{
    return document(fill, decode(images), res, signature, buildTime).save();
}

Document document(const AuthorityFill& fill, const AttachmentPictures& pictures, const PdfResources& res,
                  const std::optional<QByteArray>& signature, const QDateTime& buildTime)
{
    // An invalid build time is replaced by the current one. From here on only this local value is
    // passed down, so one document does not mix different times.
    const QDateTime now = buildTime.isValid() ? toLocal(buildTime) : localNow();
    Document doc = pdfDocument(res, fill.templateName() + QStringLiteral(" · ") + fill.subjectLabel,
                               fill.person ? fill.person->fullName() : QString());
    doc.add(fill.atoForm ? AtoPdf::page(fill, now, signature) : packageFormPage(fill, now, signature));

    // Only images the builder could decode become pages; the list says what was really enclosed.
    std::vector<QList<QImage>> decoded;
    // Same order and length as fill.attachments, because the loops below use one index for both.
    // An id without pictures gives an empty list, not a gap.
    for (const AuthorityAttachment& attachment : fill.attachments)
        decoded.push_back(pictures.value(attachment.id));
    std::vector<El> list{txt(QStringLiteral("Allegati"), {.bold = true, .color = packageTitle, .size = 13}), Pdf::vgap(8)};
    // The list is written before the attachments' own pages are added, so it relies on attached()
    // and the decoded count, not on pages already present. Numbers start at 1 and are the same as
    // in the page titles below: index 0 is "1." here and "Allegato 1" there.
    for (qsizetype i = 0; i < fill.attachments.size(); ++i) {
        const AuthorityAttachment& a = fill.attachments[i];
        QString line = QString::number(i + 1) + QStringLiteral(". ") + a.label;
        if (!a.note.isEmpty())
            line += QStringLiteral(" (") + a.note + u')';
        line += QStringLiteral(": ") +
                (attached(a, fill, int(decoded[std::size_t(i)].size())) ? QStringLiteral("allegato")
                                                                        : QStringLiteral("non allegato"));
        list.push_back(Pdf::vgap(4));
        list.push_back(txt(line, {.size = 10}));
    }
    doc.addPage(reportPageFormat(), std::move(list));

    for (qsizetype i = 0; i < fill.attachments.size(); ++i) {
        const AuthorityAttachment& a = fill.attachments[i];
        const QString title = QStringLiteral("Allegato %1: ").arg(i + 1) + a.label;
        for (const QImage& picture : decoded[std::size_t(i)]) {
            // Title and picture are captured by value, so the section does not depend on loop
            // variables that are gone when make is called later. Each picture gets its own page
            // and takes the height left under the title.
            doc.add(Section{.format = reportPageFormat(), .singlePage = true, .make = [title, picture] {
                                return std::vector<El>{Pdf::flexible(Pdf::column(
                                    {txt(title, {.bold = true, .color = packageTitle, .size = 9}), Pdf::vgap(6),
                                     Pdf::image(ImageSpec{.image = picture, .flex = 1})},
                                    Cross::center))};
                            }});
        }
        // Only the generated pages depend on this; the pictures above are added in any case. A
        // covered attachment with pictures therefore gets both, pictures first.
        if (!a.covered)
            continue;
        if (a.kind == AuthorityAttachmentKind::trainingReport)
            addReport(doc, fill, title, now);
        else if (a.kind == AuthorityAttachmentKind::logbook && fill.person && fill.store)
            Fcl050Pdf::addPages(doc, PersonLogbook(*fill.store, fill.person->id()), LogCategory::helicopter, now,
                                fill.person, fill.date, {.type = fill.logbookType});
    }
    return doc;
}

} // namespace AuthorityPackagePdf
