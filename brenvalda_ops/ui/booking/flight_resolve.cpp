#include "ui/booking/flight_resolve.h"

#include "line/line_swap.h"
#include "line/planned_links.h"
#include "line/terminal_desk.h"
#include "model/ids.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/repo.h"
#include "ui/booking/booking_calls.h"
#include "ui/booking/booking_format.h"
#include "services/terminal_api.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/desk_parts.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/server_call.h"
#include "ui/widgets/tap_area.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QTimeZone>
#include <QVBoxLayout>

namespace {

QLabel* resolveText(const QString& text, const QColor& colour = {}, const QString& name = {}, bool bold = false)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    if (!name.isEmpty()) label->setObjectName(name);
    QString style;
    if (colour.isValid()) style += QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb));
    if (bold) style += QStringLiteral("font-weight: 700;");
    if (!style.isEmpty()) label->setStyleSheet(style);
    return label;
}

bool resolveShown(const QPointer<QWidget>& w) { return w && w->isVisible(); }

std::optional<Person> resolveMe(const Repo& repo)
{
    const SyncRecord* me = repo.me();
    if (!me) return std::nullopt;
    return Person(*me);
}

QDateTime resolveNow(const Repo& repo) { return QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), QTimeZone::utc()); }

QString resolveSentText(const JsonObject& o)
{
    const Json* v = o.if_contains("sent");
    if (!v) return QStringLiteral("0");
    if (v->is_number()) return QString::number(v->to_number<double>());
    return v->is_string() ? toQString(v->as_string()) : QString::fromUtf8(JsonText::serialize(*v));
}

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

ModalResult<bool> resolveRun(QDialog* dialog) { return TerminalUi::run(dialog); }

} // namespace

QString FlightResolve::when(const std::optional<QDateTime>& time)
{
    if (!time) return QStringLiteral("–");
    const QDateTime local = toLocal(*time);
    return formDate(isoDate(local.date())) + u' ' + hhmm(local);
}

QWidget* FlightResolve::reasonPicker(QLineEdit* text)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("cancel-reason-picker"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(new QLabel(QStringLiteral("Reason")));
    auto* choice = new QComboBox;
    choice->setObjectName(QStringLiteral("cancel-reason-choice"));
    choice->addItem(QString(), QString());
    for (NoticeReason r : allNoticeReasons) choice->addItem(label(r), phrase(r));
    choice->setCurrentIndex(0);
    QObject::connect(choice, &QComboBox::activated, text, [choice, text](int index) {
        if (index > 0) text->setText(choice->itemData(index).toString());
    });
    v->addWidget(choice);
    v->addWidget(new QLabel(QStringLiteral("Reason in the e-mail (\"due to ...\", you can change it)")));
    text->setObjectName(QStringLiteral("cancel-reason"));
    v->addWidget(text);
    return box;
}

QCoro::Task<std::optional<QString>> FlightResolve::askReason(QWidget* context, QString initial)
{
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("cancel-reason-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(QStringLiteral("Cancel the selected passengers"));
    auto* l = new QVBoxLayout(dialog);
    l->addWidget(resolveText(QStringLiteral("Cancel the selected passengers"), {}, {}, true));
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
    auto typed = std::make_shared<QString>();
    QObject::connect(dialog, &QDialog::finished, text, [typed, text] { *typed = text->text(); });
    const bool ok = (co_await resolveRun(dialog)).value_or(false);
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
    l->addWidget(resolveText(QStringLiteral("Cancel this flight?"), {}, {}, true));
    l->addWidget(resolveText(flight.routeLabel() + QStringLiteral(", %1 booked. ").arg(flight.bookedAdults() + flight.bookedChildren()) +
                                 ask.consequence,
                             {}, QStringLiteral("cancel-flight-text")));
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
    QObject::connect(dialog, &QDialog::finished, text, [typed, text] { *typed = text->text(); });
    const bool sure = (co_await resolveRun(dialog)).value_or(false);
    if (!sure) co_return std::nullopt;
    co_return typed->trimmed();
}

QCoro::Task<std::optional<QString>> FlightResolve::choose(QWidget* context, QString name, QString title, QList<Option> options,
                                                          QString emptyText)
{
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(name);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(title);
    auto* l = new QVBoxLayout(dialog);
    l->addWidget(resolveText(title, {}, name + QStringLiteral("-title"), true));
    if (options.isEmpty() && !emptyText.isEmpty()) l->addWidget(resolveText(emptyText, {}, name + QStringLiteral("-empty")));
    auto chosen = std::make_shared<QString>();
    for (const Option& o : options) {
        auto* b = new QPushButton(o.text);
        b->setObjectName(name + u'-' + o.key);
        b->setFlat(true);
        b->setEnabled(o.enabled);
        b->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
        const QString key = o.key;
        QObject::connect(b, &QPushButton::clicked, dialog, [dialog, chosen, key] {
            *chosen = key;
            dialog->accept();
        });
        l->addWidget(b);
    }
    const bool ok = (co_await resolveRun(dialog)).value_or(false);
    if (!ok || chosen->isEmpty()) co_return std::nullopt;
    co_return *chosen;
}

namespace {

// The draft as the dialog shows it: who gets it, the subject and text to edit, "Not now" and
// "Send"; typed gets the subject and text when the dialog closes.
QDialog* resolveMailDialog(QWidget* window, const JsonObject& draft, const FlightResolve::MailPreviewTexts& texts, int recipients,
                           bool notConfigured, const std::shared_ptr<std::pair<QString, QString>>& typed)
{
    const QString& key = texts.key;
    auto* dialog = new QDialog(window);
    dialog->setObjectName(key + QStringLiteral("-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(texts.title);
    auto* outer = new QVBoxLayout(dialog);
    outer->addWidget(resolveText(texts.title, {}, key + QStringLiteral("-title"), true));
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setFixedWidth(520);
    auto* l = new QVBoxLayout(content);
    l->addWidget(resolveText(recipients != 0 ? QStringLiteral("One e-mail to each of the %1 booking accounts; nobody sees the others' addresses.")
                                                   .arg(recipients)
                                             : texts.noRecipients,
                             {}, key + QStringLiteral("-recipients")));
    if (notConfigured)
        l->addWidget(resolveText(JsonMembers::stringOr(draft, "notConfigured"), kAlertRed, key + QStringLiteral("-not-configured")));
    l->addWidget(new QLabel(QStringLiteral("Subject")));
    auto* subject = new QLineEdit(JsonMembers::stringOr(draft, "subject"));
    subject->setObjectName(key + QStringLiteral("-subject"));
    l->addWidget(subject);
    l->addWidget(new QLabel(QStringLiteral("Text")));
    auto* text = new QPlainTextEdit(JsonMembers::stringOr(draft, "text"));
    text->setObjectName(key + QStringLiteral("-text"));
    const int line = text->fontMetrics().lineSpacing();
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
    send->setEnabled(!notConfigured && recipients != 0);
    buttons->addWidget(later);
    buttons->addWidget(send);
    outer->addLayout(buttons);
    QObject::connect(later, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(send, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(dialog, &QDialog::finished, subject, [typed, subject, text] {
        typed->first = subject->text();
        typed->second = text->toPlainText();
    });
    return dialog;
}

} // namespace

QCoro::Task<bool> FlightResolve::mailPreview(QWidget* context, DraftLoader loader, MailSender sender, MailPreviewTexts texts)
{
    QPointer<QWidget> self(context);
    const CallResult<JsonObject> loaded = co_await tryCall(loader);
    if (!loaded) {
        const QString text = TerminalApi::errorText(loaded.failure());
        if (resolveShown(self)) showMessage(self, text, {.error = true});
        co_return false;
    }
    const JsonObject& draft = *loaded;
    if (!resolveShown(self)) co_return false;
    const int recipients = int(JsonMembers::real(draft, "recipients").value_or(0));
    const bool notConfigured = draft.contains("notConfigured");
    auto typed = std::make_shared<std::pair<QString, QString>>();
    QDialog* dialog = resolveMailDialog(self->window(), draft, texts, recipients, notConfigured, typed);
    const bool go = (co_await resolveRun(dialog)).value_or(false);
    if (!go || !resolveShown(self)) co_return false;
    const bool sure = co_await confirm(self, QStringLiteral("Send the e-mail now?"),
                                       QStringLiteral("It goes to %1 passengers and cannot be called back.").arg(recipients), QStringLiteral("Send"));
    if (!sure || !resolveShown(self)) co_return false;
    const auto mail = [sender, typed] { return sender(typed->first, typed->second); };
    const CallResult<JsonObject> sent = co_await tryCall(mail);
    if (!sent) {
        const QString failure = TerminalApi::errorText(sent.failure());
        if (resolveShown(self)) showMessage(self, failure, {.error = true});
        co_return false;
    }
    const JsonObject& answer = *sent;
    if (!resolveShown(self)) co_return true;
    const int failed = int(JsonMembers::real(answer, "failed").value_or(0));
    if (failed != 0)
        showMessage(self, QStringLiteral("Sent to ") + resolveSentText(answer) + QStringLiteral(", %1 failed").arg(failed), {.error = failed > 0});
    else
        showMessage(self, QStringLiteral("Sent to ") + resolveSentText(answer) + QStringLiteral(" passengers"));
    co_return true;
}

bool FlightResolve::flies(const ManifestPax& p, int leg, int legCount)
{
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
        if (resolveShown(self)) showMessage(self, text, {.error = true});
        co_return;
    }
    const QList<ManifestPax>& passengers = manifest->passengers;
    if (!resolveShown(self)) co_return;
    const int legCount = flight.route() ? std::max(1, int(flight.route()->stops.size()) - 1) : 1;
    QSet<QString> picked;
    for (const ManifestPax& p : passengers)
        for (int leg : legs)
            if (flies(p, leg, legCount)) picked.insert(p.id);
    auto* dialog = new ResolveDialog(self, repo, client, flight, passengers, picked, reason);
    co_await resolveRun(dialog);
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
    if (!typed || !resolveShown(self)) co_return;
    const CallResult<JsonObject> cancelled = co_await tryCall(TerminalApi::cancelFlight(client, flight.id(), *typed));
    if (!resolveShown(self)) co_return;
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
    const QString id = flight.id();
    DraftLoader loader = [client, id] { return TerminalApi::cancelMailDraft(client, id); };
    MailSender sender = [client, id](QString subject, QString text) { return TerminalApi::sendCancelMail(client, id, subject, text); };
    MailPreviewTexts texts{.title = QStringLiteral("E-mail the passengers")};
    co_await mailPreview(context, std::move(loader), std::move(sender), std::move(texts));
}

// --- Resolve dialog ---

ResolveDialog::ResolveDialog(QWidget* context, Repo& repo, std::shared_ptr<ApiClient> client, LineFlight flight,
                             QList<ManifestPax> passengers, QSet<QString> picked, QString reason)
    : QDialog(context ? context->window() : nullptr), repo_(repo), client_(std::move(client)), flight_(std::move(flight)),
      passengers_(std::move(passengers)), context_(context), reason_(std::move(reason))
{
    setObjectName(QStringLiteral("resolve-dialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    for (const ManifestPax& p : passengers_)
        if (picked.contains(p.id)) picked_.append(p.id);
    const int over = LineFlightSwap::overbooked(flight_);
    const QString title = over < 1 ? QStringLiteral("Move or cancel passengers") : QStringLiteral("Overbooked by %1").arg(over);
    setWindowTitle(title);
    auto* l = new QVBoxLayout(this);
    l->addWidget(resolveText(title, {}, QStringLiteral("resolve-title"), true));
    l->addWidget(resolveText(flight_.routeLabel() + QStringLiteral(", ") + FlightResolve::when(flight_.departAt()) + QStringLiteral(": ") +
                                 QString::number(LineFlightSwap::peakSeatsTaken(flight_)) + QStringLiteral(" booked on ") +
                                 QString::number(flight_.maxPax()) +
                                 QStringLiteral(" seats. Select the passengers to move or cancel; you see the e-mail before it goes out."),
                             {}, QStringLiteral("resolve-text")));
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    rows_ = new QVBoxLayout(list);
    scroll->setWidget(list);
    l->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("resolve-close"));
    auto* extra = new QPushButton(QStringLiteral("Add an extra flight"));
    extra->setObjectName(QStringLiteral("resolve-extra"));
    move_ = new QPushButton(QStringLiteral("Move to another flight"));
    move_->setObjectName(QStringLiteral("resolve-move"));
    cancel_ = new QPushButton(QStringLiteral("Cancel selected"));
    cancel_->setObjectName(QStringLiteral("resolve-cancel"));
    cancel_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; } QPushButton:disabled { background: palette(mid); }")
                               .arg(cssColour(ScreenColours::now().red), cssColour(ScreenColours::now().onFill)));
    buttons->addWidget(close);
    buttons->addStretch(1);
    buttons->addWidget(extra);
    buttons->addWidget(move_);
    buttons->addWidget(cancel_);
    l->addLayout(buttons);
    controls_ = {close, extra};
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(extra, &QPushButton::clicked, this, [this] { extraFlight(); });
    connect(move_, &QPushButton::clicked, this, [this] { moveTo(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelSelected(); });
    resize(560, 520);
    redraw();
}

ResolveDialog::~ResolveDialog() { *alive_ = false; }

void ResolveDialog::reject()
{
    if (!busy_) QDialog::reject();
}

void ResolveDialog::redraw()
{
    BookingFormat::dropAll(rows_);
    const DisplayTheme& theme = displayThemeOf(this);
    for (const ManifestPax& p : passengers_) {
        auto* row = new QWidget;
        auto* v = new QVBoxLayout(row);
        v->setContentsMargins(0, 2, 0, 2);
        v->setSpacing(0);
        auto* box = new QCheckBox(p.name + QStringLiteral(" · ") + p.categoryCode());
        box->setObjectName(QStringLiteral("resolve-") + p.id);
        box->setChecked(picked_.contains(p.id));
        box->setEnabled(!busy_);
        const ManifestPax passenger = p;
        connect(box, &QCheckBox::toggled, this, [this, passenger](bool on) { toggle(passenger, on); });
        v->addWidget(box);
        QString second = p.bookingRef;
        if (p.trip == u"return") second += QStringLiteral(" · A/R");
        else if (p.trip == u"oneWay") second += QStringLiteral(" · OW");
        auto* sub = resolveText(second, theme.scheme.onSurfaceVariant);
        sub->setContentsMargins(24, 0, 0, 0);
        v->addWidget(sub);
        rows_->addWidget(row);
    }
    rows_->addStretch(1);
    for (QWidget* c : controls_) c->setEnabled(!busy_);
    move_->setEnabled(!busy_ && !picked_.isEmpty());
    cancel_->setEnabled(!busy_ && !picked_.isEmpty());
}

void ResolveDialog::toggle(const ManifestPax& p, bool ticked)
{
    for (const ManifestPax& q : passengers_) {
        const bool group = q.id == p.id || q.withAdultId == p.id || (p.withAdultId && q.id == *p.withAdultId);
        if (!group) continue;
        if (ticked && !picked_.contains(q.id)) picked_.append(q.id);
        if (!ticked) picked_.removeAll(q.id);
    }
    redraw();
}

int ResolveDialog::seatsPicked() const
{
    int n = 0;
    for (const ManifestPax& p : passengers_)
        if (picked_.contains(p.id) && p.category != PaxCategory::infant) ++n;
    return n;
}

QCoro::Task<> ResolveDialog::cancelSelected()
{
    const std::shared_ptr<bool> alive = alive_;
    const std::optional<QString> reason = co_await FlightResolve::askReason(this, reason_);
    if (!*alive || !reason) co_return;
    co_await run(QStringLiteral("cancel"), *reason);
}

QCoro::Task<> ResolveDialog::moveTo()
{
    const std::shared_ptr<bool> alive = alive_;
    const int n = seatsPicked();
    QList<FlightResolve::Option> options;
    for (const LineFlight& f : LineFlightLookups::lineFlights(repo_, {.from = resolveNow(repo_)})) {
        if (f.id() == flight_.id() || f.status() == LineFlightStatus::cancelled || f.status() == LineFlightStatus::draft) continue;
        const int free = f.seatsFree();
        options.append({f.id(),
                        FlightResolve::when(f.departAt()) + u' ' + f.routeLabel() + QStringLiteral(" · %1 free").arg(free) +
                            (free < n ? QStringLiteral(" (too few)") : QString()),
                        free >= n});
    }
    const std::optional<QString> to = co_await FlightResolve::choose(this, QStringLiteral("resolve-to"),
                                                                     QStringLiteral("Move ") + counted(n, QStringLiteral("passenger")) +
                                                                         QStringLiteral(" to"),
                                                                     options, QStringLiteral("No other flight on sale."));
    if (!*alive || !to) co_return;
    co_await run(QStringLiteral("move"), {}, *to);
}

QCoro::Task<> ResolveDialog::run(QString action, QString reason, std::optional<QString> toFlightId)
{
    if (picked_.isEmpty()) co_return;
    const std::shared_ptr<bool> alive = alive_;
    busy_ = true;
    redraw();
    const std::shared_ptr<ApiClient> client = client_;
    const QString flightId = flight_.id();
    const QStringList ids = picked_;
    const CallResult<JsonObject> answer = co_await tryCall(BookingCalls::resolve(client, flightId, action, ids, toFlightId));
    if (!answer) {
        const QString failure = TerminalApi::errorText(answer.failure());
        if (!*alive) co_return;
        busy_ = false;
        redraw();
        showMessage(this, failure, {.error = true});
        co_return;
    }
    QStringList bookingIds;
    if (const Json* list = answer->if_contains("bookingIds"); list && list->is_array())
        for (const Json& b : list->as_array())
            bookingIds.append(b.is_string() ? toQString(b.as_string()) : QString::fromUtf8(JsonText::serialize(b)));
    if (!*alive) co_return;
    const QPointer<QWidget> context = context_;
    BookingCalls::fetchFigures(context ? context.data() : this);
    busy_ = false;
    accept();
    // The dialog is gone from here on; the mail belongs to the calling screen.
    if (!resolveShown(context)) co_return;
    QString title = QStringLiteral("Tell the cancelled passengers");
    if (action == u"move") title = QStringLiteral("Tell the moved passengers");
    FlightResolve::DraftLoader loader = [client, flightId, bookingIds, reason, toFlightId] {
        return BookingCalls::noticeMailDraft(client, flightId, bookingIds, reason, toFlightId);
    };
    FlightResolve::MailSender sender = [client, flightId, bookingIds](QString subject, QString text) {
        return BookingCalls::sendNoticeMail(client, flightId, bookingIds, subject, text);
    };
    FlightResolve::MailPreviewTexts texts{.title = title};
    co_await FlightResolve::mailPreview(context, std::move(loader), std::move(sender), std::move(texts));
}

QCoro::Task<> ResolveDialog::extraFlight()
{
    const std::shared_ptr<bool> alive = alive_;
    const QDateTime base = toLocal(flight_.departAt().value_or(resolveNow(repo_))).addSecs(1800);
    auto* ask = new AskDialog(this, QStringLiteral("Time of the extra flight"), QStringLiteral("OK"));
    ask->setObjectName(QStringLiteral("resolve-extra-time"));
    ask->setAttribute(Qt::WA_DeleteOnClose);
    auto* time = new QTimeEdit(base.time());
    time->setObjectName(QStringLiteral("resolve-extra-time-edit"));
    time->setDisplayFormat(QStringLiteral("HH:mm"));
    ask->setBody(time);
    auto picked = std::make_shared<QTime>();
    connect(ask, &QDialog::accepted, time, [picked, time] { *picked = time->time(); });
    const bool ok = (co_await resolveRun(ask)).value_or(false);
    if (!*alive || !ok || !picked->isValid()) co_return;

    QList<FlightResolve::Option> helis;
    for (const Helicopter& h : Lookups::helicopters(repo_)) helis.append({h.id(), h.label()});
    const std::optional<QString> heli =
        co_await FlightResolve::choose(this, QStringLiteral("resolve-extra-heli"), QStringLiteral("Helicopter of the extra flight"), helis);
    if (!*alive || !heli) co_return;
    // A departure that no longer reads gives no date for the extra flight.
    const std::optional<LineFlight> current = LineFlightLookups::lineFlight(repo_, flight_.id());
    const LineFlight source = current.value_or(flight_);
    if (!source.departAt()) co_return;
    const QDateTime depart(toLocal(*source.departAt()).date(), QTime(picked->hour(), picked->minute()), localZone());
    static const QSet<QString> left{"bookedAdults",  "bookedChildren", "bookedInfants",   "paxMassKg",       "bookedUpdatedAt", "legSeats",
                                    "expectedPax",   "terminalPax",    "cancelReason",    "cancelledBy",     "cancelledAt",     "cancelMailSentAt",
                                    "cancelMailCount", "seatsHeli",    "seatsFlag",       "cargo",           "bagHold",         "terminalClosedAt",
                                    "terminalClosedBy", "legHeli",     "taskingId",       "timetableValues", "baseId",          "_deleted"};
    FieldChanges fields;
    for (const auto& entry : source.record().fields()) {
        const QString key = entry.key;
        if (left.contains(key) || key.startsWith(u"decisionHandled.")) continue;
        fields.set(key, entry.value.v);
    }
    fields.set(QStringLiteral("departAt"), depart.toUTC().toString(Qt::ISODateWithMs));
    if (const std::optional<QDateTime> arrive = source.arriveAt())
        fields.set(QStringLiteral("arriveAt"), depart.toUTC().addSecs(source.departAt()->secsTo(*arrive)).toString(Qt::ISODateWithMs));
    fields.set(QStringLiteral("helicopterId"), *heli);
    fields.set(QStringLiteral("maxPax"), Json(0));
    fields.set(QStringLiteral("status"), key(LineFlightStatus::open));
    fields.set(QStringLiteral("note"), QStringLiteral("Extra flight (overbooking of ") + FlightResolve::when(source.departAt()) + u')');
    const QString id = QStringLiteral("lineFlight:") + newId();
    repo_.patch(LineFlight::recordType, id, fields);

    const std::optional<LineFlight> made = LineFlightLookups::lineFlight(repo_, id);
    const LineSeating seating = made ? LineSeating::of(repo_, *made) : LineSeating{};
    std::optional<int> seats = seating.maxPax;
    if (!seats) {
        auto* askSeats = new AskDialog(this, QStringLiteral("Seats of the extra flight"), QStringLiteral("OK"));
        askSeats->setObjectName(QStringLiteral("resolve-extra-seats"));
        askSeats->setAttribute(Qt::WA_DeleteOnClose);
        auto* body = new QWidget;
        auto* v = new QVBoxLayout(body);
        v->addWidget(resolveText(seating.problem.value_or(QStringLiteral("The seats of this helicopter are not known."))));
        v->addWidget(new QLabel(QStringLiteral("Passenger seats")));
        auto* field = new QLineEdit;
        field->setObjectName(QStringLiteral("resolve-extra-seats-field"));
        v->addWidget(field);
        askSeats->setBody(body);
        auto typed = std::make_shared<QString>();
        connect(askSeats, &QDialog::accepted, field, [typed, field] { *typed = field->text().trimmed(); });
        const bool given = (co_await resolveRun(askSeats)).value_or(false);
        bool whole = false;
        const int n = typed->toInt(&whole);
        if (given && whole) seats = n;
    }
    // The seats cannot be settled: the flight goes again, without a word.
    if (!seats || *seats < 1 || *seats > 30) {
        repo_.remove(LineFlight::recordType, id);
        co_return;
    }
    repo_.patch(LineFlight::recordType, id, FieldChanges{{QStringLiteral("maxPax"), Json(*seats)}});
    if (!*alive) co_return;
    showMessage(this, QStringLiteral("Extra flight added with %1 seats at ").arg(*seats) + hhmm(depart) +
                          QStringLiteral(". Choose \"Move to another flight\" to put the passengers on it."));
}

// --- Flight actions ---

FlightActionsPanel::FlightActionsPanel(Repo& repo, std::shared_ptr<ApiClient> client, const LineFlight& flight, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("flight-actions"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    const std::optional<Person> me = resolveMe(repo);
    const LineFlightStatus status = flight.status();
    if (!me || !BookingRules::canPlan(*me) || status == LineFlightStatus::flown) {
        hide();
        return;
    }
    offered_ = true;
    const DisplayTheme& theme = displayThemeOf(this);
    auto* panel = new BookingPanel(QStringLiteral("HELICOPTER AND SEATS"));
    v->addWidget(panel);
    const LineSeating seating = LineSeating::of(repo, flight);
    if (seating.maxPax) {
        const std::optional<Helicopter> heli =
            seating.helicopterIds.isEmpty() ? std::nullopt : Lookups::helicopter(repo, seating.helicopterIds.front());
        panel->addRow(resolveText((heli ? heli->label() : QStringLiteral("Helicopter")) + QStringLiteral(": %1 passenger seats from its configuration. ")
                                                                                             .arg(*seating.maxPax) +
                                      QStringLiteral("The bookings stay with the flight when the helicopter changes."),
                                  {}, QStringLiteral("flight-seating")));
        if (*seating.maxPax != flight.maxPax())
            panel->addRow(resolveText(QStringLiteral("This flight sells %1 seats (set by hand).").arg(flight.maxPax()), {},
                                      QStringLiteral("flight-seats-by-hand")));
    } else {
        panel->addRow(resolveText(seating.problem.value_or(QString()), theme.look.warn, QStringLiteral("flight-seating")));
    }
    const int over = LineFlightSwap::overbooked(flight);
    if (over > 0)
        panel->addRow(resolveText(QStringLiteral("Overbooked: %1 booked on %2 seats (%3 too many).")
                                      .arg(LineFlightSwap::peakSeatsTaken(flight))
                                      .arg(flight.maxPax())
                                      .arg(over),
                                  kAlertRed, QStringLiteral("flight-overbooked"), true));
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 4, 0, 0);
    // The flows outlive this panel, which is rebuilt on every change of the store: they belong
    // to the flight detail around it.
    const auto context = [this]() -> QWidget* {
        for (QWidget* w = this; w; w = w->parentWidget())
            if (w->inherits("FlightDetail")) return w;
        return this;
    };
    const bool cancelled = status == LineFlightStatus::cancelled;
    if (flight.hasBookings() && !cancelled) {
        auto* resolve = new QPushButton(materialIcon(QStringLiteral("swap_horiz")),
                                        over < 1 ? QStringLiteral("Move or cancel passengers") : QStringLiteral("Resolve overbooking"));
        resolve->setObjectName(QStringLiteral("flight-resolve"));
        connect(resolve, &QPushButton::clicked, this, [context, &repo, client, flight] {
            FlightResolve::showResolveSheet(context(), repo, client, flight);
        });
        h->addWidget(resolve);
    }
    const std::optional<QDateTime> mailed = LineFlightDesk::cancelMailSentAt(flight);
    if (cancelled) {
        auto* mail = new QPushButton(materialIcon(QStringLiteral("mail")), mailed ? QStringLiteral("E-mail them again") : QStringLiteral("E-mail the passengers"));
        mail->setObjectName(QStringLiteral("flight-cancel-mail"));
        mail->setFlat(true);
        connect(mail, &QPushButton::clicked, this, [context, client, flight] { FlightResolve::mailCancelledFlight(context(), client, flight); });
        h->addWidget(mail);
    } else {
        auto* cancel = new QPushButton(materialIcon(QStringLiteral("cancel"), kAlertRed), QStringLiteral("Cancel the flight"));
        cancel->setObjectName(QStringLiteral("flight-cancel"));
        cancel->setFlat(true);
        cancel->setStyleSheet(QStringLiteral("color: %1;").arg(kAlertRed.name()));
        connect(cancel, &QPushButton::clicked, this, [context, client, flight] { FlightResolve::cancelLineFlightFlow(context(), client, flight); });
        h->addWidget(cancel);
    }
    h->addStretch(1);
    panel->addRow(row);
    if (cancelled)
        panel->addRow(resolveText(mailed ? QStringLiteral("E-mailed to %1 passengers ").arg(LineFlightDesk::cancelMailCount(flight)) +
                                               BookingFormat::when(mailed) + u'.'
                                         : QStringLiteral("The passengers have not been e-mailed yet."),
                                  theme.scheme.onSurfaceVariant, QStringLiteral("flight-mail-state")));
}

// --- Swap issues ---

SwapIssuesBanner::SwapIssuesBanner(const Repo& repo, std::function<void(const LineFlight&)> onOpen, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("swap-issues"));
    const std::optional<Person> me = resolveMe(repo);
    const QList<SwapIssue> issues =
        me && BookingRules::canPlan(*me) ? LineSwapLookups::swapIssues(repo, resolveNow(repo)) : QList<SwapIssue>();
    if (issues.isEmpty()) {
        hide();
        return;
    }
    offered_ = true;
    QColor tint = kAlertRed;
    tint.setAlphaF(0.1f);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#swap-issues { background: %1; border: 1px solid %2; border-radius: 8px; }")
                      .arg(tint.name(QColor::HexArgb), kAlertRed.name(QColor::HexArgb)));
    auto* v = new QVBoxLayout(this);
    v->addWidget(resolveText(QStringLiteral("Helicopter change: needs the office"), kAlertRed, QStringLiteral("swap-issues-title"), true));
    for (const SwapIssue& issue : issues) {
        const std::optional<QDateTime> depart = issue.flight.departAt();
        const QString when = depart ? formDate(isoDate(toLocal(*depart).date())) + u' ' + hhmm(toLocal(*depart)) : QStringLiteral("–");
        auto* tap = new TapArea;
        tap->setObjectName(QStringLiteral("swap-issue-") + issue.flight.id());
        auto* h = new QHBoxLayout(tap);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(resolveText(when + u' ' + issue.flight.routeLabel() + QStringLiteral(": ") + issue.text(), {}, QStringLiteral("swap-issue-text")));
        const LineFlight flight = issue.flight;
        connect(tap, &TapArea::tapped, this, [onOpen, flight] { onOpen(flight); });
        v->addWidget(tap);
    }
}
