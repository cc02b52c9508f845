/*
 * Shows how far the flight report to the operations centre has come, and lets a permitted person
 * confirm sending it. The card chooses its look once, in its constructor, and offers a button that
 * starts reviewOcReport() when the report is due. That opens a sheet with a note and a live
 * preview; accepting it patches the confirmation into the form record and kicks the sync, and the
 * sending is left to the server. The card does not redraw its state, so a new one has to be built
 * to show the change.
 */
#include "ui/shared/forms/oc_report_card.h"
#include "ui/theme/display_theme.h"

#include "model/lookups.h"
#include "model/person.h"
#include "model/roles.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/sync_service.h"
#include "ui/theme/look_changes.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "util/dates.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace OcReportText {

// A text that is no ISO time, the empty one included, gives an empty string. Callers can so pass a
// missing time as an empty text.
QString when(const QString& iso)
{
    const QDateTime t = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!t.isValid()) return {};
    const QDateTime local = toLocal(t);
    return formDate(isoDate(local)) + u' ' + hhmm(local);
}

// Shows the body as it would read with the note now in the editor. The body may already hold a
// stored note, so lines with the note's prefix are dropped before the typed one goes in.
QString previewBody(const OcReport& report, const QString& confirmer, const QString& note, const QDateTime& now)
{
    static const QString notePrefix = QStringLiteral("Note of the commander: ");
    QStringList lines;
    for (const QString& line : report.body(now.toUTC().toString(Qt::ISODateWithMs), confirmer).split(u'\n'))
        if (!line.startsWith(notePrefix)) lines << line;
    if (!note.trimmed().isEmpty()) {
        const QStringList added{QString(), notePrefix + note.trimmed()};
        // The note goes below the first line that starts with "Flight time", or to the top when
        // there is none. With that line at index 1, the blank line lands at 2 and the note at 3,
        // ahead of what followed.
        qsizetype at = -1;
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(u"Flight time")) {
                at = i;
                break;
            }
        if (at < 0) lines = added + lines;
        else
            for (qsizetype k = 0; k < added.size(); ++k) lines.insert(at + 1 + k, added[k]);
    }
    QString out = lines.join(u'\n');
    // Taking a note out or putting one in can leave two blank lines in a row; they become one.
    out.replace(QStringLiteral("\n\n\n"), QStringLiteral("\n\n"));
    return out;
}

// Encoding keys and values keeps a "&", "=" or line break in the note from ending its entry early.
// The text "A & B" becomes A%20%26%20B; a space is %20 and not "+", which a mailto link does not
// read as a space.
QString mailQuery(const QList<std::pair<QString, QString>>& entries)
{
    QStringList parts;
    for (const auto& [key, value] : entries)
        parts << QString::fromLatin1(QUrl::toPercentEncoding(key)) + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value));
    return parts.join(u'&');
}

} // namespace OcReportText

namespace {

// A person who cannot be found shows as "?", so the sentence around the name still reads.
QString ocReportConfirmer(const RecordLookup& lookup, const OcReport& report)
{
    const auto p = Lookups::person(lookup, report.confirmedBy());
    return p ? p->fullName() : QStringLiteral("?");
}

struct OcReportLook {
    QColor colour;
    QString icon;
    QString text;
};

// The order of the cases decides: a report that was sent shows as sent even if it also holds an
// error, an error comes before the waiting state, and due() matters only while nothing is
// confirmed.
OcReportLook ocReportLook(const RecordLookup& lookup, const OcReport& report, const QColor& outline)
{
    if (report.confirmed() && report.sent()) {
        // Prefers the address noted at sending, and falls back on the report's recipient when none
        // was noted.
        const QString to = report.sentTo().value_or(QString()).isEmpty() ? report.recipient() : *report.sentTo();
        return {ScreenColours::now().green, QStringLiteral("mark_email_read"),
                "Sent to " + to + " on " + OcReportText::when(report.sentAt().value_or(QString())) + " (confirmed by " +
                    ocReportConfirmer(lookup, report) + ")"};
    }
    if (report.confirmed() && !report.error().value_or(QString()).isEmpty())
        return {ScreenColours::now().red, QStringLiteral("error"), "Not sent: " + *report.error()};
    if (report.confirmed())
        return {ScreenColours::now().brand, QStringLiteral("schedule_send"),
                "Confirmed by " + ocReportConfirmer(lookup, report) + " on " + OcReportText::when(report.confirmedAt().value_or(QString())) +
                    " - being sent (needs a connection)"};
    if (report.due())
        return {ScreenColours::now().orange, QStringLiteral("outgoing_mail"),
                QStringLiteral("The flight is over: the commander confirms sending the flight data to the operations centre.")};
    return {outline, QStringLiteral("mail"),
            QStringLiteral("When all legs are blocked on, the commander confirms sending the flight data to the operations centre.")};
}

QLabel* ocReportKv(QWidget* parent, const QString& label, const QString& value, QVBoxLayout* into)
{
    auto* row = new QHBoxLayout;
    auto* l = new QLabel(label, parent);
    // Each row is a layout of its own, so the fixed width is what lines the values up below one
    // another.
    l->setFixedWidth(90);
    QFont bold = l->font();
    bold.setBold(true);
    l->setFont(bold);
    auto* v = new QLabel(value, parent);
    v->setWordWrap(true);
    row->addWidget(l);
    row->addWidget(v, 1);
    into->addLayout(row);
    return v;
}

} // namespace

bool mayConfirmOcReport(const Repo& repo, const OcReport& report)
{
    return OcReportRules::canConfirm(repo.signedInPerson(), report);
}

namespace ocReportSheet {

// The note field and the preview of the text the server sends, redrawn as the note is typed.
struct NoteParts {
    QPlainTextEdit* note = nullptr;
    QLabel* preview = nullptr;
};

void addHeading(QDialog* sheet, QVBoxLayout* l, const OcReport& report, const QString& recipient)
{
    auto* title = new QLabel(QStringLiteral("Flight data to the operations centre"), sheet);
    QFont tf = title->font();
    tf.setBold(true);
    tf = scaledFont(tf, 1.2);
    title->setFont(tf);
    l->addWidget(title);
    ocReportKv(sheet, QStringLiteral("To"), recipient.isEmpty() ? QStringLiteral("(no address set for the base)") : recipient, l);
    ocReportKv(sheet, QStringLiteral("Subject"), report.subject(), l);
    ocReportKv(sheet, QStringLiteral("Attachment"), QStringLiteral("OFP PDF (when generated)"), l);
}

NoteParts addNoteAndPreview(QDialog* sheet, QVBoxLayout* l, const OcReport& report, const QString& confirmer, Repo& repo)
{
    auto* note = new QPlainTextEdit(report.note(), sheet);
    note->setObjectName(QStringLiteral("oc-report-note"));
    note->setPlaceholderText(QStringLiteral("Note for the operations centre (optional)"));
    // Room for about three lines, which leaves the rest of the sheet to the preview.
    note->setMaximumHeight(note->fontMetrics().lineSpacing() * 3 + 16);
    l->addWidget(new QLabel(QStringLiteral("Note for the operations centre (optional)"), sheet));
    l->addWidget(note);
    auto* preview = new QLabel(sheet);
    preview->setObjectName(QStringLiteral("oc-report-preview"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(12.5 * 0.75);
    preview->setFont(mono);
    preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    preview->setWordWrap(true);
    preview->setFrameShape(QFrame::StyledPanel);
    preview->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    l->addWidget(preview, 1);
    // Runs long after this function has returned, so it holds copies of the report and the name.
    // repo is held by reference and has to outlive the sheet.
    const auto refresh = [preview, note, report, confirmer, &repo] {
        preview->setText(OcReportText::previewBody(report, confirmer, note->toPlainText(),
                                                   QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC)));
    };
    // Fills the preview once by hand, because textChanged comes only with a later edit.
    refresh();
    QObject::connect(note, &QPlainTextEdit::textChanged, preview, refresh);
    return {note, preview};
}

// "Open in my mail app" when the base has an address, and "Confirm and send".
void addButtons(QDialog* sheet, QVBoxLayout* l, const OcReport& report, const QString& recipient, QLabel* preview)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    if (!recipient.isEmpty()) {
        auto* mail = new QPushButton(QStringLiteral("Open in my mail app"), sheet);
        mail->setObjectName(QStringLiteral("oc-report-mail"));
        const QString subject = report.subject();
        // Reads the preview at the click, so the mail carries the note as it stands then and not
        // as it was when the sheet opened.
        QObject::connect(mail, &QPushButton::clicked, sheet, [recipient, subject, preview] {
            QUrl url;
            url.setScheme(QStringLiteral("mailto"));
            url.setPath(recipient);
            url.setQuery(OcReportText::mailQuery({{QStringLiteral("subject"), subject}, {QStringLiteral("body"), preview->text()}}),
                         QUrl::StrictMode);
            QDesktopServices::openUrl(url);
        });
        buttons->addWidget(mail);
    }
    auto* send = new QPushButton(materialIcon(QStringLiteral("send")), QStringLiteral("Confirm and send"), sheet);
    send->setObjectName(QStringLiteral("oc-report-confirm"));
    // Without an address there is nowhere to send the report, so it cannot be confirmed, and the
    // mail button above is left out too.
    send->setEnabled(!recipient.isEmpty());
    QObject::connect(send, &QPushButton::clicked, sheet, &QDialog::accept);
    buttons->addWidget(send);
    l->addLayout(buttons);
}

} // namespace ocReportSheet

// The screen can go away while the sheet is open, so it comes as a QPointer and is checked again
// after the wait. formId is a copy for the same reason. Nothing is written unless the sheet was
// accepted.
QCoro::Task<> reviewOcReport(QPointer<QWidget> screen, Repo& repo, QString formId)
{
    if (!screen) co_return;
    const auto me = repo.signedInPerson();
    const auto found = OcReport::byId(repo, formId);
    if (!me || !found) co_return;
    // The report and its recipient are taken once; the heading, the preview and the closing
    // message all use them as they were when the sheet opened.
    const OcReport report = *found;
    const QString recipient = report.recipient();

    QPointer<QDialog> sheet = new QDialog(screen);
    sheet->setObjectName(QStringLiteral("oc-report-sheet"));
    sheet->setWindowTitle(QStringLiteral("Flight data to the operations centre"));
    // 85% of the window's height, but at least 420: a window 1000 high gives 850, while one of 400
    // would give 340 and is raised to 420.
    sheet->resize(560, std::max(420, static_cast<int>((screen->window()->height()) * 0.85)));
    auto* l = new QVBoxLayout(sheet);
    ocReportSheet::addHeading(sheet, l, report, recipient);
    const ocReportSheet::NoteParts parts = ocReportSheet::addNoteAndPreview(sheet, l, report, me->fullName(), repo);
    ocReportSheet::addButtons(sheet, l, report, recipient, parts.preview);

    // Watched on its own, because the editor goes with the sheet if that is destroyed during the
    // wait.
    const QPointer<QPlainTextEdit> typed(parts.note);
    ModalResult<bool> result;
    QObject::connect(sheet, &QDialog::finished, sheet, [result](int code) { result.complete(code == QDialog::Accepted); });
    // Ends the wait with a no when the sheet is destroyed unanswered, for instance along with the
    // screen that owns it.
    QObject::connect(sheet, &QObject::destroyed, [result] { result.complete(false); });
    sheet->open();
    const bool yes = (co_await result).value_or(false);
    // Read before the sheet goes; a sheet destroyed without an answer confirmed nothing.
    const QString trimmed = typed ? typed->toPlainText().trimmed() : QString();
    // Deleted later and not at once, because this code may be running from inside the sheet's own
    // finished signal.
    if (sheet) sheet->deleteLater();
    if (!yes || !screen) co_return;
    // Taken from the repo's clock, as the preview's time is.
    const QString now = QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC).toString(Qt::ISODateWithMs);
    // Time, person and note go in one patch, so a confirmation is not stored without its note. A
    // blank note is written as null, which removes one left from an earlier confirmation.
    repo.patch(FormRecord::recordType, formId,
                {{OcReport::confirmedAtKey, toJson(now)},
                 {OcReport::confirmedByKey, toJson(me->id())},
                 {OcReport::noteKey, trimmed.isEmpty() ? Json(nullptr) : toJson(trimmed)}});
    // When no AppServices is found for the screen the patch still stands; only the kick is left
    // out.
    if (AppServices* app = AppScope::of(screen)) app->sync().kick();
    showMessage(screen, "Confirmed - the server sends the flight data to " + recipient + ".");
}

OcReportCard::OcReportCard(Repo& repo, const FormContext& context, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("oc-report-card"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    const auto found = OcReport::byId(repo, context.formId());
    // Without a report that applies to this form the card hides itself and builds nothing more.
    if (!found || !found->applies()) {
        hide();
        return;
    }
    const OcReport& report = *found;
    const OcReportLook look = ocReportLook(repo, report, palette().color(QPalette::Mid));
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("oc-report-state"));
    QColor tint = look.colour;
    tint.setAlphaF(0.08);
    // HexArgb keeps the tint's alpha, which the plain colour name would drop. The selector names
    // the frame, so the icon and text inside do not take on its background and corners.
    box->setStyleSheet(QStringLiteral("#oc-report-state { background: %1; border-radius: 8px; }").arg(tint.name(QColor::HexArgb)));
    auto* bl = new QHBoxLayout(box);
    bl->addWidget(new IconLabel(look.icon, 20, look.colour));
    auto* text = new QLabel(look.text, box);
    text->setObjectName(QStringLiteral("oc-report-text"));
    text->setWordWrap(true);
    bl->addWidget(text, 1);
    l->addWidget(box);
    const QString recipient = report.recipient();
    QLabel* address = nullptr;
    if (!recipient.isEmpty()) {
        address = new QLabel("Operations centre: " + recipient, this);
    } else {
        const auto base = report.base();
        address = new QLabel("No e-mail address of the operations centre is set for " +
                                 (base ? base->name() : QStringLiteral("this base")) + " (Admin > Bases).",
                             this);
        styleFromLook(address, [](const DisplayTheme& theme) { return QStringLiteral("color: %1;").arg(cssColour(ScreenColours::of(theme).red)); });
    }
    address->setObjectName(QStringLiteral("oc-report-address"));
    address->setWordWrap(true);
    l->addWidget(address);
    // Needs both the right to confirm and a report that is due. A sent report offers a correction
    // even when an error is stored, because sent() is tested first.
    if (mayConfirmOcReport(repo, report) && report.due()) {
        QString label = QStringLiteral("Review and send");
        if (report.sent()) label = QStringLiteral("Send again (correction)");
        else if (report.confirmed() && !report.error().value_or(QString()).isEmpty()) label = QStringLiteral("Try again");
        auto* button = new QPushButton(materialIcon(QStringLiteral("send")), label, this);
        button->setObjectName(QStringLiteral("oc-report-review"));
        const QString formId = context.formId();
        // Nothing awaits the task: it starts at once and runs on by itself. The sheet is a child
        // of this card, so a card deleted meanwhile takes the sheet with it and nothing is
        // confirmed.
        QObject::connect(button, &QPushButton::clicked, this, [this, &repo, formId] { reviewOcReport(this, repo, formId); });
        l->addWidget(button, 0, Qt::AlignLeft);
    }
}
