/*
 * Runs the dialogs with which a planner cancels a line flight, resolves its passengers and e-mails
 * them. The flows are coroutines: each checks for a client, asks the person or the server, waits,
 * and goes on only if its screen is still shown. cancelLineFlightFlow() asks for a reason, cancels
 * on the server and hands over to mailCancelledFlight(), which gives mailPreview() one function
 * that loads the draft and one that sends the edited text. showResolveSheet() fetches the
 * manifest, marks the passengers on the affected legs and opens ResolveDialog with them.
 */
#include "ui/booking/flight_resolve.h"

#include "line/planned_links.h"
#include "model/json_members.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/repo.h"
#include "ui/booking/booking_format.h"
#include "ui/booking/flight_resolve_parts.h"
#include "ui/booking/resolve_dialog.h"
#include "services/terminal_api.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/desk_parts.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/server_call.h"
#include "util/dates.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Takes the "sent" member in whatever form the answer has it: a missing one reads "0", the number
// 12 reads "12", a string stays as it is, and other values are shown as their JSON text.
QString resolveSentText(const JsonObject& o)
{
    const Json* v = o.if_contains("sent");
    if (!v) return QStringLiteral("0");
    if (v->is_number()) return QString::number(v->to_number<double>());
    return v->is_string() ? toQString(v->as_string()) : QString::fromUtf8(JsonText::serialize(*v));
}

// Rethrows the stored exception just to learn its type. A manifest that could not be parsed gets
// its own sentence; the empty handler swallows the rest, so that control reaches errorText() with
// the original exception pointer.
QString resolveFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const RecordFormatError&) {
        return QStringLiteral("The passenger list from the server could not be read");
    } catch (...) {
    }
    return TerminalApi::errorText(failure);
}

} // namespace

QString FlightResolve::when(const std::optional<QDateTime>& time)
{
    if (!time) return QStringLiteral("–");
    const QDateTime local = toLocal(*time);
    return formDate(isoDate(local.date())) + u' ' + hhmm(local);
}

// The returned box owns the text field once the layout has taken it, so a caller keeps a plain
// pointer to read from and must not delete the field.
QWidget* FlightResolve::reasonPicker(QLineEdit* text)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("cancel-reason-picker"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(new QLabel(QStringLiteral("Reason")));
    auto* choice = new QComboBox;
    choice->setObjectName(QStringLiteral("cancel-reason-choice"));
    // The blank entry stands for "nothing chosen yet". It keeps the first notice reason from
    // looking selected while the text field holds something else.
    choice->addItem(QString(), QString());
    // The list shows the label, while the phrase that fits after "due to" travels as item data and
    // is what reaches the e-mail.
    for (NoticeReason r : allNoticeReasons) choice->addItem(label(r), phrase(r));
    choice->setCurrentIndex(0);
    // activated comes from a choice by the person, not from setCurrentIndex(), so building the
    // picker leaves the initial text alone. Index 0, the blank entry, leaves it alone too; a real
    // reason replaces whatever was typed.
    QObject::connect(choice, &QComboBox::activated, text, [choice, text](int index) {
        if (index > 0) text->setText(choice->itemData(index).toString());
    });
    v->addWidget(choice);
    v->addWidget(new QLabel(QStringLiteral("Reason in the e-mail (\"due to ...\", you can change it)")));
    text->setObjectName(QStringLiteral("cancel-reason"));
    v->addWidget(text);
    return box;
}

// The initial text is taken by value because the coroutine outlives the call expression that
// started it; a reference to a temporary would dangle after the first wait.
QCoro::Task<std::optional<QString>> FlightResolve::askReason(QWidget* context, QString initial)
{
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("cancel-reason-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(QStringLiteral("Cancel the selected passengers"));
    auto* l = new QVBoxLayout(dialog);
    l->addWidget(FlightResolveParts::text(QStringLiteral("Cancel the selected passengers"), {}, {}, true));
    auto* text = new QLineEdit(initial);
    QWidget* picker = reasonPicker(text);
    picker->setFixedWidth(420);
    l->addWidget(picker);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* back = new QPushButton(QStringLiteral("Back"));
    back->setObjectName(QStringLiteral("cancel-reason-back"));
    auto* go = new QPushButton(QStringLiteral("Continue"));
    go->setObjectName(QStringLiteral("cancel-reason-continue"));
    buttons->addWidget(back);
    buttons->addWidget(go);
    l->addLayout(buttons);
    QObject::connect(back, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(go, &QPushButton::clicked, dialog, &QDialog::accept);
    // The dialog deletes itself on close and takes the field with it, perhaps before this
    // coroutine resumes. The text is therefore copied into a shared string while finished is being
    // emitted, when the field still exists.
    auto typed = std::make_shared<QString>();
    QObject::connect(dialog, &QDialog::finished, text, [typed, text] { *typed = text->text(); });
    const bool ok = (co_await FlightResolveParts::run(dialog)).value_or(false);
    // An empty reason and going back are different answers: "Continue" on a blank field gives an
    // empty string, "Back" or closing the window gives nullopt.
    if (!ok) co_return std::nullopt;
    co_return typed->trimmed();
}

QCoro::Task<std::optional<QString>> FlightResolve::askCancelFlight(QWidget* context, LineFlight flight, CancelFlightAsk ask)
{
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(ask.key);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(QStringLiteral("Cancel this flight?"));
    auto* l = new QVBoxLayout(dialog);
    l->addWidget(FlightResolveParts::text(QStringLiteral("Cancel this flight?"), {}, {}, true));
    // arg() applies to the literal alone, so a percent sign in the route label or the consequence
    // is not taken for a placeholder. The count is adults plus children: 3 adults and 2 children
    // give ", 5 booked. ".
    l->addWidget(FlightResolveParts::text(flight.routeLabel() + QStringLiteral(", %1 booked. ").arg(flight.bookedAdults() + flight.bookedChildren()) +
                                 ask.consequence,
                             {}, QStringLiteral("cancel-flight-text")));
    // One field serves both layouts and ends up with the same object name in each, so the code
    // after the dialog need not know which of the two was built.
    auto* text = new QLineEdit(ask.reason);
    if (ask.reasonChoice) {
        l->addWidget(reasonPicker(text));
    } else {
        text->setObjectName(QStringLiteral("cancel-reason"));
        text->setPlaceholderText(QStringLiteral("Reason (goes into the e-mail)"));
        l->addWidget(text);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* keep = new QPushButton(QStringLiteral("Keep the flight"));
    keep->setObjectName(QStringLiteral("cancel-keep"));
    auto* yes = new QPushButton(QStringLiteral("Cancel the flight"));
    yes->setObjectName(QStringLiteral("cancel-confirm"));
    yes->setStyleSheet(QStringLiteral("background: %1; color: %2;").arg(cssColour(ScreenColours::now().red), cssColour(ScreenColours::now().onFill)));
    buttons->addWidget(keep);
    buttons->addWidget(yes);
    l->addLayout(buttons);
    QObject::connect(keep, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    auto typed = std::make_shared<QString>();
    // Reads the field before the closing dialog destroys it, as in askReason().
    QObject::connect(dialog, &QDialog::finished, text, [typed, text] { *typed = text->text(); });
    const bool sure = (co_await FlightResolveParts::run(dialog)).value_or(false);
    if (!sure) co_return std::nullopt;
    co_return typed->trimmed();
}

// Shows one flat button per option and returns the key of the one clicked. There is no button for
// going back: closing the dialog rejects it and gives nullopt.
QCoro::Task<std::optional<QString>> FlightResolve::choose(QWidget* context, QString name, QString title, QList<Option> options,
                                                          QString emptyText)
{
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(name);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(title);
    auto* l = new QVBoxLayout(dialog);
    l->addWidget(FlightResolveParts::text(title, {}, name + QStringLiteral("-title"), true));
    if (options.isEmpty() && !emptyText.isEmpty()) l->addWidget(FlightResolveParts::text(emptyText, {}, name + QStringLiteral("-empty")));
    // Shared between the click handlers and this coroutine, so that the key is still there after
    // the dialog has deleted itself.
    auto chosen = std::make_shared<QString>();
    for (const Option& o : options) {
        auto* b = new QPushButton(o.text);
        // Object names join the dialog's name and the option's key: name "pick" and key "a" give
        // "pick-a". The keys "title" and "empty" would collide with the labels above.
        b->setObjectName(name + u'-' + o.key);
        b->setFlat(true);
        b->setEnabled(o.enabled);
        b->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
        // Copied for the handler, which runs long after the loop variable is gone.
        const QString key = o.key;
        QObject::connect(b, &QPushButton::clicked, dialog, [dialog, chosen, key] {
            *chosen = key;
            dialog->accept();
        });
        l->addWidget(b);
    }
    const bool ok = (co_await FlightResolveParts::run(dialog)).value_or(false);
    // An option with an empty key closes the dialog but counts as no choice, so each option that
    // should be told apart needs a key.
    if (!ok || chosen->isEmpty()) co_return std::nullopt;
    co_return *chosen;
}

namespace {

// The draft as the dialog shows it: who gets it, the subject and text to edit, "Not now" and
// "Send"; typed gets the subject and text when the dialog closes.
QDialog* resolveMailDialog(QWidget* window, const JsonObject& draft, const FlightResolve::MailPreviewTexts& texts, int recipients,
                           bool notConfigured, const std::shared_ptr<std::pair<QString, QString>>& typed)
{
    // Prefix of the control names in this dialog, so that two screens with different keys can be
    // told apart by object name.
    const QString& key = texts.key;
    auto* dialog = new QDialog(window);
    dialog->setObjectName(key + QStringLiteral("-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(texts.title);
    auto* outer = new QVBoxLayout(dialog);
    outer->addWidget(FlightResolveParts::text(texts.title, {}, key + QStringLiteral("-title"), true));
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setFixedWidth(520);
    auto* l = new QVBoxLayout(content);
    l->addWidget(FlightResolveParts::text(recipients != 0 ? QStringLiteral("One e-mail to each of the %1 booking accounts; nobody sees the others' addresses.")
                                                   .arg(recipients)
                                             : texts.noRecipients,
                             {}, key + QStringLiteral("-recipients")));
    if (notConfigured)
        l->addWidget(FlightResolveParts::text(JsonMembers::stringOr(draft, "notConfigured"), kAlertRed, key + QStringLiteral("-not-configured")));
    l->addWidget(new QLabel(QStringLiteral("Subject")));
    auto* subject = new QLineEdit(JsonMembers::stringOr(draft, "subject"));
    subject->setObjectName(key + QStringLiteral("-subject"));
    l->addWidget(subject);
    l->addWidget(new QLabel(QStringLiteral("Text")));
    auto* text = new QPlainTextEdit(JsonMembers::stringOr(draft, "text"));
    text->setObjectName(key + QStringLiteral("-text"));
    const int line = text->fontMetrics().lineSpacing();
    // Between 6 and 14 lines of the field's own font, plus 12 pixels for the frame; a longer text
    // scrolls inside the field.
    text->setMinimumHeight(line * 6 + 12);
    text->setMaximumHeight(line * 14 + 12);
    l->addWidget(text);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* later = new QPushButton(QStringLiteral("Not now"));
    later->setObjectName(key + QStringLiteral("-later"));
    auto* send = new QPushButton(materialIcon(QStringLiteral("send")), QStringLiteral("Send to %1").arg(recipients));
    send->setObjectName(key + QStringLiteral("-send"));
    send->setProperty("filled", true);
    // With no recipient or an unconfigured mail service the draft can still be read, but the
    // dialog can then only be left without sending.
    send->setEnabled(!notConfigured && recipients != 0);
    buttons->addWidget(later);
    buttons->addWidget(send);
    outer->addLayout(buttons);
    QObject::connect(later, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(send, &QPushButton::clicked, dialog, &QDialog::accept);
    // Both edits are stored in one go while the fields still exist; the pair outlives the dialog
    // and is what the sender later gets.
    QObject::connect(dialog, &QDialog::finished, subject, [typed, subject, text] {
        typed->first = subject->text();
        typed->second = text->toPlainText();
    });
    return dialog;
}

} // namespace

QCoro::Task<bool> FlightResolve::mailPreview(QWidget* context, DraftLoader loader, MailSender sender, MailPreviewTexts texts)
{
    // The screen can be closed during each wait below. The guarded pointer turns null when that
    // happens, which is why shown() is asked again after every co_await before anything is drawn
    // over it.
    QPointer<QWidget> self(context);
    const CallResult<JsonObject> loaded = co_await tryCall(loader);
    if (!loaded) {
        const QString text = TerminalApi::errorText(loaded.failure());
        if (FlightResolveParts::shown(self)) showMessage(self, text, {.error = true});
        co_return false;
    }
    const JsonObject& draft = *loaded;
    if (!FlightResolveParts::shown(self)) co_return false;
    // A draft without a recipient count is treated as having none, which disables "Send" instead
    // of failing.
    const int recipients = int(JsonMembers::real(draft, "recipients").value_or(0));
    // The presence of the member decides, whatever its value; the dialog shows its text as the
    // reason.
    const bool notConfigured = draft.contains("notConfigured");
    auto typed = std::make_shared<std::pair<QString, QString>>();
    QDialog* dialog = resolveMailDialog(self->window(), draft, texts, recipients, notConfigured, typed);
    const bool go = (co_await FlightResolveParts::run(dialog)).value_or(false);
    if (!go || !FlightResolveParts::shown(self)) co_return false;
    // A second question after "Send", because the next step reaches the passengers and has no
    // undo.
    const bool sure = co_await confirm(self, QStringLiteral("Send the e-mail now?"),
                                       QStringLiteral("It goes to %1 passengers and cannot be called back.").arg(recipients), QStringLiteral("Send"));
    if (!sure || !FlightResolveParts::shown(self)) co_return false;
    // Captures by value and reads the pair when called, so the sender receives the subject and
    // text as edited rather than the server's draft.
    const auto mail = [sender, typed] { return sender(typed->first, typed->second); };
    const CallResult<JsonObject> sent = co_await tryCall(mail);
    if (!sent) {
        const QString failure = TerminalApi::errorText(sent.failure());
        if (FlightResolveParts::shown(self)) showMessage(self, failure, {.error = true});
        co_return false;
    }
    const JsonObject& answer = *sent;
    // The server has accepted the e-mail by now, so the answer is true even if there is no longer
    // a screen to report on.
    if (!FlightResolveParts::shown(self)) co_return true;
    // Some addresses can fail although the call succeeded. With 10 sent and 2 failed the message
    // reads "Sent to 10, 2 failed" and is shown as an error; the result stays true.
    const int failed = int(JsonMembers::real(answer, "failed").value_or(0));
    if (failed != 0)
        showMessage(self, QStringLiteral("Sent to ") + resolveSentText(answer) + QStringLiteral(", %1 failed").arg(failed), {.error = failed > 0});
    else
        showMessage(self, QStringLiteral("Sent to ") + resolveSentText(answer) + QStringLiteral(" passengers"));
    co_return true;
}

bool FlightResolve::flies(const ManifestPax& p, int leg, int legCount)
{
    // Leg i runs from stop i to stop i + 1, so the passenger's range includes fromStop and
    // excludes toStop: from 0 to 1 covers leg 0 but not leg 1. Without a toStop the passenger
    // stays on to the end. On a single-leg flight everybody counts, whatever stops are recorded.
    return legCount == 1 || (p.fromStop <= leg && (!p.toStop || leg < *p.toStop));
}

QCoro::Task<> FlightResolve::showResolveSheet(QWidget* context, Repo& repo, std::shared_ptr<ApiClient> client, LineFlight flight,
                                              QSet<int> legs, QString reason)
{
    QPointer<QWidget> self(context);
    if (!client) {
        if (self) showMessage(self, QStringLiteral("Needs a connection to the server"), {.error = true});
        co_return;
    }
    const CallResult<BookingManifest> manifest = co_await tryCall(BookingManifest::fetch(client, flight.id()));
    if (!manifest) {
        const QString text = resolveFailure(manifest.failure());
        if (FlightResolveParts::shown(self)) showMessage(self, text, {.error = true});
        co_return;
    }
    const QList<ManifestPax>& passengers = manifest->passengers;
    if (!FlightResolveParts::shown(self)) co_return;
    // Three stops make two legs. A flight without a route, or with fewer than two stops, counts as
    // one leg, which makes flies() true for each passenger.
    const int legCount = flight.route() ? std::max(1, int(flight.route()->stops.size()) - 1) : 1;
    // A set, since someone flying two of the affected legs is found twice. With no legs given it
    // stays empty and the dialog opens with nobody picked.
    QSet<QString> picked;
    for (const ManifestPax& p : passengers)
        for (int leg : legs)
            if (flies(p, leg, legCount)) picked.insert(p.id);
    auto* dialog = new ResolveDialog(self, repo, client, flight, passengers, picked, reason);
    co_await FlightResolveParts::run(dialog);
}

QCoro::Task<> FlightResolve::cancelLineFlightFlow(QWidget* context, std::shared_ptr<ApiClient> client, LineFlight flight, QString reason)
{
    QPointer<QWidget> self(context);
    if (!client) {
        if (self) showMessage(self, QStringLiteral("Needs a connection to the server"), {.error = true});
        co_return;
    }
    // Made before the call: GCC 12 cannot keep an initializer list inside a co_await operand.
    CancelFlightAsk ask{.key = QStringLiteral("cancel-flight-dialog"),
                        .consequence = QStringLiteral("Passengers can no longer book it; the bookings stay. You see the e-mail first and send it yourself."),
                        .reasonChoice = true,
                        .reason = reason};
    const std::optional<QString> typed = co_await askCancelFlight(self, flight, std::move(ask));
    // Nothing has been sent to the server up to here, so leaving at this point changes nothing.
    if (!typed || !FlightResolveParts::shown(self)) co_return;
    const CallResult<JsonObject> cancelled = co_await tryCall(TerminalApi::cancelFlight(client, flight.id(), *typed));
    // The flight may already be cancelled here. If the screen is gone, the flow ends without
    // offering the e-mail; mailCancelledFlight() can be started separately for that.
    if (!FlightResolveParts::shown(self)) co_return;
    if (!cancelled) {
        showMessage(self, TerminalApi::errorText(cancelled.failure()), {.error = true});
        co_return;
    }
    co_await mailCancelledFlight(self, client, flight);
}

QCoro::Task<> FlightResolve::mailCancelledFlight(QWidget* context, std::shared_ptr<ApiClient> client, LineFlight flight)
{
    if (!client) {
        if (context) showMessage(context, QStringLiteral("Needs a connection to the server"), {.error = true});
        co_return;
    }
    // The two functions below hold their own copies of the id and the client, so they do not
    // depend on the flight object.
    const QString id = flight.id();
    DraftLoader loader = [client, id] { return TerminalApi::cancelMailDraft(client, id); };
    MailSender sender = [client, id](QString subject, QString text) { return TerminalApi::sendCancelMail(client, id, subject, text); };
    MailPreviewTexts texts{.title = QStringLiteral("E-mail the passengers")};
    co_await mailPreview(context, std::move(loader), std::move(sender), std::move(texts));
}

// --- Resolve dialog ---
