/*
 * Turns edits and review decisions into patches of one person's month. The small savers build a
 * single field value from a day, a cost list or a day's pay and hand it to patch, which adds the
 * owner and the month before the Repo gets it. The review steps end in patch too, with a new
 * status. Steps that need an answer are coroutines: they open a dialog, wait, and then check that
 * the person or screen they need is still there. Whether someone may edit is the caller's
 * question: canEdit answers it, and the savers write without asking again.
 */
#include "ui/paychecks/paycheck_actions.h"

#include "model/field_changes.h"
#include "model/lookups.h"
#include "model/person.h"
#include "pdf/paycheck_pdf.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/session.h"
#include "ui/theme/screen_colours.h"
#include "ui/shared/pdf/pdf_viewer.h"
#include "ui/shared/forms/form_signing.h"
#include "ui/widgets/signature_image.h"
#include "ui/theme/hud.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/server_call.h"
#include "util/counted.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Shows the dialog and gives back a result to await: true for Accepted, false for any other way of
// closing. The connections come before open(), which returns at once instead of blocking.
ModalResult<bool> paycheckActionsOpen(AskDialog* dialog)
{
    ModalResult<bool> result;
    QObject::connect(dialog, &QDialog::finished, dialog, [result](int code) { result.complete(code == QDialog::Accepted); });
    // A dialog deleted along with its parent may go without emitting finished. Its destruction
    // therefore answers false as well, or the waiting coroutine would never resume.
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(false); });
    dialog->open();
    return result;
}

// The fallback has to read well inside a sentence, since callers put the name straight into their
// texts.
QString paycheckActionsName(const Repo& repo, const QString& userId, const QString& fallback)
{
    const std::optional<Person> p = Lookups::person(repo, userId);
    return p ? p->fullName() : fallback;
}

} // namespace

// Colours are looked up on each call and copied into the result, so ask again after a change of
// theme rather than keep an old PaycheckLook.
PaycheckLook paycheckLook(const QWidget*, std::optional<PaycheckStatus> status)
{
    if (!status) return {Hud::s().outline, QStringLiteral("Not started"), QStringLiteral("radio_button_unchecked")};
    switch (*status) {
    case PaycheckStatus::draft:
        return {Hud::s().primary, QStringLiteral("Draft"), QStringLiteral("edit_note")};
    case PaycheckStatus::sent:
        return {ScreenColours::now().orange, QStringLiteral("Waiting for review"), QStringLiteral("hourglass_top")};
    case PaycheckStatus::accepted:
        return {ScreenColours::now().green, QStringLiteral("Accepted"), QStringLiteral("check_circle")};
    case PaycheckStatus::denied:
        return {ScreenColours::now().red, QStringLiteral("Denied"), QStringLiteral("cancel")};
    }
    // Reached only by a value outside the four statuses. The switch has no default, so a compiler
    // that warns about enums can point out a status added later.
    return {};
}

namespace PaycheckActions {

// A month without a record is judged as a draft, the same as one that was started but not sent.
bool canEdit(const std::optional<Person>& person, const QString& userId, const std::optional<Paycheck>& paycheck)
{
    return PaycheckRules::canEditDays(person, userId, paycheck ? paycheck->status() : PaycheckStatus::draft);
}

// The record id is derived from the person and the month, so every patch for that pair meets in
// one record. Sending both fields along means that even the first patch of a month says whose it
// is.
void patch(Repo& repo, const QString& userId, const QString& month, const FieldChanges& changes)
{
    FieldChanges all{{QStringLiteral("userId"), toJson(userId)}, {QStringLiteral("month"), toJson(month)}};
    for (const auto& [key, value] : changes) all.set(key, value);
    repo.patch(Paycheck::recordType, Paycheck::idFor(userId, month), all);
}

// Stores the whole day as one field: the day 2024-03-05 goes to "d.2024-03-05", in the record of
// the month its key falls in. Pass the complete day, since whatever is left out of it is missing
// from the new value.
void saveDay(Repo& repo, const QString& userId, const PaycheckDay& day)
{
    // A day with nothing in it is written as null, not as an object without entries.
    const Json value = day.isEmpty() ? Json() : Json(day.toJson());
    patch(repo, userId, Paycheck::monthOf(day.key), {{QStringLiteral("d.") + day.key, value}});
}

void saveExtraCosts(Repo& repo, const QString& userId, const QString& month, const QList<PaycheckCost>& costs)
{
    // Stays null for an empty list. Otherwise it becomes an array of all the costs, so a caller
    // changing one cost still passes the others.
    Json value;
    if (!costs.isEmpty()) {
        JsonArray list;
        for (const PaycheckCost& c : costs) list.push_back(c.toJson());
        value = list;
    }
    patch(repo, userId, month, {{QStringLiteral("extraCosts"), value}});
}

// The new value is built from the given pairs alone: to change one amount, pass the others too or
// they are dropped. If an item occurs twice, the later amount wins. No pairs at all gives null.
void savePayDay(Repo& repo, const QString& userId, const QString& date, const QList<std::pair<PayItem, double>>& amounts)
{
    Json value;
    if (!amounts.isEmpty()) {
        JsonObject object;
        for (const auto& [item, amount] : amounts) object[key(item).toStdString()] = Number(amount).toJson();
        value = object;
    }
    patch(repo, userId, Paycheck::monthOf(date), {{PayRates::dayKey(date), value}});
}

// The month is passed as a copy because the caller's string may be gone when the coroutine
// resumes. Until the dialog is accepted nothing is written to the month, so each early return
// leaves it as it was.
QCoro::Task<> signAndSend(QWidget* context, Repo& repo, QString month)
{
    QPointer<QWidget> self(context);
    if (!repo.signedInPerson()) co_return;
    const bool signedNow = co_await ensureSignature(context, repo);
    if (!signedNow || !self) co_return;
    // Read again after the wait: ensureSignature may have given the person a signature, and the
    // preview in the dialog needs its id.
    const std::optional<Person> me = repo.signedInPerson();
    if (!me) co_return;
    const std::optional<Paycheck> paycheck = PaycheckLookups::paycheck(repo, me->id(), month);
    int days = 0;
    // Counts dates with at least one service label, so two services on one date add a single day.
    // The lookup also runs for a month without a record, whose costs and km are then 0.
    for (const QString& date : Paycheck::datesOf(month))
        if (!PaycheckLookups::dayServiceLabels(repo, paycheck, me->id(), date).isEmpty()) ++days;
    const double costs = paycheck ? paycheck->costTotal().toDouble() : 0;
    const double km = paycheck ? paycheck->km().toDouble() : 0;

    auto* dialog = new AskDialog(context, QStringLiteral("Sign and send ") + Paycheck::monthLabel(month) + u'?',
                                 QStringLiteral("Sign and send"));
    dialog->setObjectName(QStringLiteral("paycheck-send-dialog"));
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* summary = new QLabel(counted(days, QStringLiteral("day")) + QStringLiteral(" with services · costs ") +
                               Paycheck::formatEuro(costs) + QStringLiteral(" · ") + Number(km).toText() +
                               QStringLiteral(" km driven."));
    summary->setObjectName(QStringLiteral("paycheck-send-summary"));
    summary->setWordWrap(true);
    layout->addWidget(summary);
    auto* note = new QLabel(QStringLiteral("The office, management or a creator checks it. Until then you can take it back; if it "
                                           "is denied you can correct it and send it again."));
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* box = new QFrame;
    box->setFixedHeight(70);
    // A signature is ink on paper in every look.
    box->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; border-radius: 8px;")
                           .arg(cssColour(ScreenColours::now().paper), Hud::s().outlineVariant.name()));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(new SignatureImage(repo, me->signatureId(), 56), 0, Qt::AlignCenter);
    layout->addWidget(box);
    dialog->setBody(body);
    const bool sure = (co_await paycheckActionsOpen(dialog)).value_or(false);
    if (!sure || !self) co_return;
    // Read once more, so the signature stored with the month is the one held when the answer came,
    // not the one held when the dialog opened.
    const std::optional<Person> signer = repo.signedInPerson();
    if (!signer) co_return;
    const std::optional<QString> signature = signer->signatureId();
    // Status and signature travel in one patch, so the month is not marked as sent in one write
    // and signed in another.
    patch(repo, signer->id(), month,
          {{QStringLiteral("status"), toJson(key(PaycheckStatus::sent))},
           {QStringLiteral("sentSignature"), signature ? toJson(*signature) : Json()}});
    showMessage(context, QStringLiteral("Signed and sent. You will see here when it is accepted."));
}

// Only the status changes. The entries and sentSignature stay as they are, and the next
// signAndSend writes the signature anew.
QCoro::Task<> takeBack(QWidget* context, Repo& repo, QString month)
{
    if (!repo.signedInPerson()) co_return;
    const bool sure = co_await confirm(context, QStringLiteral("Take ") + Paycheck::monthLabel(month) + QStringLiteral(" back?"),
                                       QStringLiteral("It becomes a draft again; you can change it and sign and send it again."),
                                       QStringLiteral("Take back"));
    if (!sure) co_return;
    // Signing out while the question was open ends the step here, without a write.
    const std::optional<Person> me = repo.signedInPerson();
    if (!me) co_return;
    patch(repo, me->id(), month, {{QStringLiteral("status"), toJson(key(PaycheckStatus::draft))}});
}

// Asks no question first. The null clears the reason of an earlier denial, which would otherwise
// still stand beside an accepted month.
void accept(QWidget* context, Repo& repo, const Paycheck& paycheck)
{
    const QString userId = paycheck.userId();
    patch(repo, userId, paycheck.month(),
          {{QStringLiteral("status"), toJson(key(PaycheckStatus::accepted))}, {QStringLiteral("reviewNote"), Json()}});
    showMessage(context, QStringLiteral("Accepted. The PDF goes to the Paychecks folder of ") +
                             paycheckActionsName(repo, userId, QStringLiteral("the person")) + u'.');
}

QCoro::Task<> deny(QWidget* context, Repo& repo, QString paycheckId)
{
    QPointer<QWidget> self(context);
    const SyncRecord* record = repo.get(paycheckId);
    if (!record) co_return;
    // User id, month and name are taken out before the dialog opens. After the wait nothing is
    // read through the record pointer, which the repo may have replaced by then.
    const Paycheck paycheck(*record);
    const QString userId = paycheck.userId();
    const QString month = paycheck.month();
    const QString name = paycheckActionsName(repo, userId, QStringLiteral("the person"));
    auto* dialog = new AskDialog(context, QStringLiteral("Deny ") + Paycheck::monthLabel(month) + u'?', QStringLiteral("Deny"));
    dialog->setObjectName(QStringLiteral("paycheck-deny-dialog"));
    dialog->actionButton()->setStyleSheet(QStringLiteral("background: %1;").arg(ScreenColours::now().red.name()));
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    if (paycheck.status() == PaycheckStatus::accepted) {
        auto* gone = new QLabel(QStringLiteral("This month was already accepted. Its PDF is deleted from the Paychecks folder."));
        gone->setObjectName(QStringLiteral("paycheck-deny-accepted"));
        gone->setWordWrap(true);
        layout->addWidget(gone);
    }
    auto* then = new QLabel(name + QStringLiteral(" can then correct it and send it again."));
    then->setWordWrap(true);
    layout->addWidget(then);
    auto* label = new QLabel(QStringLiteral("Reason (optional)"));
    layout->addWidget(label);
    auto* reason = new QPlainTextEdit;
    reason->setObjectName(QStringLiteral("paycheck-deny-reason"));
    // Room for three lines plus 16 pixels: a line spacing of 17 gives 17 * 3 + 16 = 67.
    reason->setFixedHeight(reason->fontMetrics().lineSpacing() * 3 + 16);
    layout->addWidget(reason);
    layout->addWidget(new QLabel(QStringLiteral("Shown to the person")));
    dialog->setBody(body);
    QString typed;
    // Must be connected before paycheckActionsOpen adds its own handler. Qt runs handlers in the
    // order they were connected, so the text is copied out of the editor before the answer wakes
    // the coroutine.
    QObject::connect(dialog, &QDialog::finished, reason, [reason, &typed] { typed = reason->toPlainText(); });
    const bool sure = (co_await paycheckActionsOpen(dialog)).value_or(false);
    if (!sure || !self) co_return;
    // A reason made of blanks counts as none and is written as null, which also replaces the
    // reason of an earlier denial.
    const QString note = typed.trimmed();
    patch(repo, userId, month,
          {{QStringLiteral("status"), toJson(key(PaycheckStatus::denied))},
           {QStringLiteral("reviewNote"), note.isEmpty() ? Json() : toJson(note)}});
    showMessage(context, QStringLiteral("Sent back to ") + name);
}

// Clears the day entries and the costs without a date; status, review note and sent signature are
// not patched. Both questions need a yes, and the screen must still exist after each.
QCoro::Task<> resetToRoster(QWidget* context, Repo& repo, QString userId, QString month)
{
    QPointer<QWidget> self(context);
    const std::optional<Paycheck> paycheck = PaycheckLookups::paycheck(repo, userId, month);
    // Only days with something written are collected. The list gives the number in the question,
    // the days to clear and what Undo puts back, so empty days cost no write.
    QList<PaycheckDay> written;
    if (paycheck)
        for (const QString& date : Paycheck::datesOf(month))
            if (PaycheckDay d = paycheck->day(date); !d.isEmpty()) written.append(d);
    const QList<PaycheckCost> extra = paycheck ? paycheck->extraCosts() : QList<PaycheckCost>();
    const QString label = Paycheck::monthLabel(month);
    if (written.isEmpty() && extra.isEmpty()) {
        showMessage(context, QStringLiteral("Nothing written down in ") + label + QStringLiteral(" - it already follows the roster."));
        co_return;
    }
    const int n = static_cast<int>(written.size());
    if (!co_await confirm(context, QStringLiteral("Reset ") + label + QStringLiteral(" to the roster?"),
                          QStringLiteral("Everything you wrote down on ") + counted(n, QStringLiteral("day")) +
                              QStringLiteral(" (trips, costs, notes, changes to services) is removed and the roster fills "
                                             "the month again."),
                          QStringLiteral("Continue")))
        co_return;
    if (!self) co_return;
    if (!co_await confirm(context, QStringLiteral("Really delete everything?"),
                          QStringLiteral("This removes your entries for ") + label +
                              QStringLiteral(". You get a short moment to undo it afterwards."),
                          QStringLiteral("Delete and reset")))
        co_return;
    if (!self) co_return;
    if (!extra.isEmpty()) saveExtraCosts(repo, userId, month, {});
    // A day holding just its key replaces the written one. Each day is a patch of its own: three
    // written days plus extra costs make four patches.
    for (const PaycheckDay& d : written) saveDay(repo, userId, PaycheckDay{.key = d.key});
    hideMessage(context);
    showMessage(context, label + QStringLiteral(" is back to the roster."),
                {.duration = std::chrono::seconds(12), .action = QStringLiteral("Undo"), .onAction = [&repo, userId, month, extra, written] {
                     // Undo uses copies taken before the reset and does not touch the screen. Each
                     // day goes back whole, so anything entered on it since the reset is replaced.
                     // If there were no extra costs, the empty list is written as null.
                     saveExtraCosts(repo, userId, month, extra);
                     for (const PaycheckDay& d : written) saveDay(repo, userId, d);
                 }});
}

QCoro::Task<> openPdf(QWidget* context, Repo& repo, QString paycheckId)
{
    QPointer<QWidget> self(context);
    AppServices* services = AppScope::of(context);
    // Holding the shared pointer keeps the client alive during the request, even if the session
    // lets go of it meanwhile.
    std::shared_ptr<ApiClient> client = services ? services->session().client() : nullptr;
    if (!client) {
        showMessage(context, QStringLiteral("Connect to the server to open the PDF."), {.error = true});
        co_return;
    }
    const SyncRecord* record = repo.get(paycheckId);
    if (!record) co_return;
    const Paycheck paycheck(*record);
    // Worked out before the request, so the record pointer is not needed after the wait.
    const QString fileName = PaycheckPdf::fileName(*record, Lookups::person(repo, paycheck.userId()));
    // Percent-encoding keeps the user id a single path segment: a "/" in it becomes "%2F".
    const QString path = QStringLiteral("/api/paychecks/") + QString::fromUtf8(QUrl::toPercentEncoding(paycheck.userId())) + u'/' +
                         paycheck.month() + QStringLiteral("/pdf");
    RequestOptions request{.waitMillis = 60'000};
    const CallResult<ApiResponse> answer = co_await tryCall(client->getBytes(path, {}, std::move(request)));
    if (!self) co_return;
    if (!answer) {
        // 404 is tested first because it has a meaning of its own here. Any other non-zero status
        // gets the general server text, and 0 means there is no status to explain, so the error of
        // the call itself is shown.
        const int status = answer.status();
        showMessage(context,
                    QStringLiteral("Could not open the PDF: ") + (status == 404 ? QStringLiteral("The PDF is still being made - try again in a moment.")
                                                                  : status != 0 ? ApiException::serverErrorText(status)
                                                                                : answer.error()),
                    {.error = true});
        co_return;
    }
    pushPage(context, new PdfViewScreen(answer->body, fileName));
}

} // namespace PaycheckActions
