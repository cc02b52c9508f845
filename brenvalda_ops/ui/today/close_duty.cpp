/*
 * Leads the user through closing a day in two dialogs and two server requests. The first dialog
 * settles whether the PDFs stay, a dry run with that choice reports what would go, and the second
 * dialog lists it and asks for consent before the same request is sent for real. Each wait may
 * outlast the page, so run() tests its QPointer before it touches the page again. The helpers read
 * the server's JSON leniently, so that a missing or oddly typed field counts as zero or as an
 * empty list.
 */
#include "ui/today/close_duty.h"

#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/sync_service.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "util/dates.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Accepts each number type the JSON value can hold and cuts off decimals, so 3, 3u and 3.7 all
// count as 3. A missing key or a value that is no number gives 0, and removedLines() then leaves
// its line out.
std::int64_t closeDutyCount(const JsonObject& answer, std::string_view key)
{
    const Json* v = answer.if_contains(key);
    if (!v) return 0;
    if (v->is_int64()) return v->as_int64();
    if (v->is_uint64()) return static_cast<std::int64_t>(v->as_uint64());
    if (v->is_double()) return static_cast<std::int64_t>(v->as_double());
    return 0;
}

// Collects the strings of an array and skips elements of other types; a missing key or a value
// that is no array gives an empty list.
QStringList closeDutyTexts(const JsonObject& answer, std::string_view key)
{
    QStringList out;
    const Json* v = answer.if_contains(key);
    if (!v || !v->is_array()) return out;
    for (const Json& e : v->as_array())
        if (e.is_string()) out.append(toQString(e.as_string()));
    return out;
}

QLabel* closeDutyLabel(const QString& text, QWidget* parent, const QString& key = {})
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    if (!key.isEmpty()) l->setObjectName(key);
    return l;
}

// Opens the dialog without blocking and returns a result to await. Only acceptance gives true.
ModalResult<bool> closeDutyOpen(AskDialog* dialog)
{
    ModalResult<bool> result;
    QObject::connect(dialog, &QDialog::finished, dialog, [result](int code) { result.complete(code == QDialog::Accepted); });
    // A dialog destroyed together with its page must still complete the result, or the coroutine
    // waiting for it would never go on.
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(false); });
    dialog->open();
    return result;
}

} // namespace

namespace CloseDuty {

QCoro::Task<JsonObject> request(std::shared_ptr<ApiClient> client, QString date, QString activityId, bool dryRun,
                                bool keepDocuments)
{
    // The preview and the real closing send the same body except for dryRun, so the list the user
    // confirms is made with the same choices as the deletion.
    JsonObject body{{"date", date.toStdString()}, {"activityId", activityId.toStdString()}, {"includeFuel", false},
                    {"dryRun", dryRun}, {"keepDocuments", keepDocuments}, {"close", true}};
    const RequestOptions options{.waitMillis = 90'000};
    JsonObject answer = co_await client->postJson(QStringLiteral("/api/office/purge-day"), std::move(body), options);
    co_return answer;
}

// For duties 1, flights 2 and legs 5 this gives two lines, the second naming 2 flights with 5
// legs. Legs have no line of their own, so they go unmentioned when flights is 0.
QStringList removedLines(const JsonObject& answer)
{
    QStringList lines;
    const auto n = [&](std::string_view key) { return closeDutyCount(answer, key); };
    if (n("duties") > 0) lines << QString::number(n("duties")) + " duty/duties with crew and weights";
    if (n("forms") > 0) lines << QString::number(n("forms")) + " form(s), checklists and signatures";
    if (n("flights") > 0)
        lines << QString::number(n("flights")) + " flight(s) (OFP) with " + QString::number(n("legs")) +
                     " leg(s) and their loadsheets - their flight times leave the logbooks";
    // The server sends the files as a list of texts, not as a count, so the number shown is the
    // length of that list.
    if (const QStringList files = closeDutyTexts(answer, "files"); !files.isEmpty())
        lines << QString::number(files.size()) + " PDF file(s) in the day folder";
    if (n("meteo") > 0) lines << QString::number(n("meteo")) + " weather/NOTAM report(s)";
    if (n("fuel") > 0) lines << QString::number(n("fuel")) + " fuel uplift(s) with their photos";
    return lines;
}

QCoro::Task<bool> run(QPointer<QWidget> page, std::shared_ptr<ApiClient> client, SyncService* sync, Activity activity,
                      QString date)
{
    if (!client || !page) co_return false;
    // Only for the texts shown; the requests get the date as it was passed in.
    const QString day = formDate(date);

    // The options: closing keeps the crew, flights and legs; only the PDFs are a choice.
    QPointer<AskDialog> options = new AskDialog(page, "Close the duty of " + day, QStringLiteral("Show what will be deleted"));
    options->setObjectName(QStringLiteral("close-duty-options"));
    auto* body = new QWidget(options);
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(closeDutyLabel(activity.displayName() +
                                     ": the checklists, forms, loadsheets and weather of the day are removed. The crew, the "
                                     "flights and their legs stay, so the flight times stay in the logbooks.",
                                 body));
    auto* keep = new QCheckBox(QStringLiteral("Keep the saved PDF documents"), body);
    keep->setObjectName(QStringLiteral("close-duty-keep-pdfs"));
    keep->setChecked(true);
    bl->addWidget(keep);
    options->setBody(body);
    bool keepPdfs = true;
    // Connected before closeDutyOpen() adds its own handler. Qt calls slots in the order of
    // connection, so keepPdfs already holds the choice when the result completes and the coroutine
    // goes on.
    QObject::connect(options, &QDialog::finished, keep, [keep, &keepPdfs] { keepPdfs = keep->isChecked(); });
    const bool chosen = (co_await closeDutyOpen(options)).value_or(false);
    // The dialog is a child of the page and may have gone with it, which the QPointer shows.
    if (options) options->deleteLater();
    if (!chosen || !page) co_return false;

    JsonObject preview;
    try {
        // The dry run: the answer only describes what would be removed, and it fills the
        // confirmation below.
        preview = co_await request(client, date, activity.id(), true, keepPdfs);
    } catch (const ApiException& e) {
        // An ApiException brings its own text to show; any other failure gets the general
        // connection message. Both end the run before the confirmation.
        if (page) showMessage(page, e.message(), {.error = true});
        co_return false;
    } catch (...) {
        if (page) showMessage(page, QStringLiteral("Deleting a day needs a connection to the server."), {.error = true});
        co_return false;
    }
    if (!page) co_return false;

    const QStringList lines = removedLines(preview);
    const QStringList kept = closeDutyTexts(preview, "kept");
    QPointer<AskDialog> confirmDialog = new AskDialog(page, "Close the duty of " + day + "?", QStringLiteral("Close duty"));
    confirmDialog->setObjectName(QStringLiteral("close-duty-confirm"));
    auto* scroll = new QScrollArea(confirmDialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* cl = new QVBoxLayout(content);
    auto* icon = new IconLabel(QStringLiteral("delete_forever"), 48, QColor(0xD3, 0x2F, 0x2F), content);
    cl->addWidget(icon, 0, Qt::AlignHCenter);
    QStringList text;
    if (lines.isEmpty()) {
        text << QStringLiteral("Nothing else to remove: the day is only marked as closed.");
    } else {
        text << "For " + activity.displayName() + " this permanently deletes:";
        for (const QString& l : lines) text << QStringLiteral("• ") + l;
    }
    cl->addWidget(closeDutyLabel(text.join(u'\n'), content, QStringLiteral("close-duty-removed")));
    if (!kept.isEmpty()) {
        auto* heading = closeDutyLabel(QStringLiteral("Kept:"), content);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        cl->addWidget(heading);
        QStringList keptLines;
        for (const QString& k : kept) keptLines << QStringLiteral("• ") + k;
        cl->addWidget(closeDutyLabel(keptLines.join(u'\n'), content, QStringLiteral("close-duty-kept")));
    }
    cl->addWidget(closeDutyLabel(QStringLiteral("The data disappears from the server and from every device. It cannot be restored."), content));
    auto* understood = new QCheckBox(QStringLiteral("I understand that this cannot be undone"), content);
    understood->setObjectName(QStringLiteral("close-duty-understood"));
    cl->addWidget(understood);
    // The scroll area takes ownership of the content, which was created without a parent.
    scroll->setWidget(content);
    confirmDialog->setBody(scroll);
    QPushButton* action = confirmDialog->actionButton();
    action->setObjectName(QStringLiteral("close-duty-run"));
    action->setStyleSheet(QStringLiteral("background: #D32F2F; color: white;"));
    // The button starts disabled and follows the check box both ways, so removing the tick locks
    // it again.
    action->setEnabled(false);
    QObject::connect(understood, &QCheckBox::toggled, action, &QPushButton::setEnabled);
    const bool confirmed = (co_await closeDutyOpen(confirmDialog)).value_or(false);
    if (confirmDialog) confirmDialog->deleteLater();
    if (!confirmed || !page) co_return false;

    try {
        co_await request(client, date, activity.id(), false, keepPdfs);
    } catch (const ApiException& e) {
        if (page) showMessage(page, e.message(), {.error = true});
        co_return false;
    } catch (...) {
        if (page) showMessage(page, QStringLiteral("The server could not be reached - nothing was deleted."), {.error = true});
        co_return false;
    }
    // A failed synchronisation does not change the outcome: the day is closed on the server, so
    // the message still appears and the answer is true.
    if (sync) {
        try {
            co_await sync->syncNow();
        } catch (...) {
            // The closing is done on the server; the next synchronisation brings it.
        }
    }
    if (page) showMessage(page, "Duty of " + day + " closed - its data was removed.");
    co_return true;
}

} // namespace CloseDuty
