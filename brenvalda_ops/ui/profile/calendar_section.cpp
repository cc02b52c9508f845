/*
 * Fetches the address of the roster feed once, when the section is built, and turns it into three
 * buttons, a selectable link and, for a local server, a warning. The constructor sets up an empty
 * content area and starts load(), which ends in showAnswer() or showError(). Both empty that area
 * before filling it, so the progress bar goes away with either outcome, and both finish by
 * emitting loaded(). The click handlers read the stored addresses when pressed and open them
 * through openUrl_, which a caller can replace.
 */
#include "ui/profile/calendar_section.h"

#include "services/api_client.h"
#include "services/session.h"
#include "ui/profile/profile_parts.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/server_call.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

bool isPrivateNetworkUrl(const QString& url)
{
    // Static, so the expression is built once and reused by later calls.
    static const QRegularExpression pattern(
        QStringLiteral("^https?://(localhost|127\\.|10\\.|192\\.168\\.|172\\.(1[6-9]|2[0-9]|3[01])\\.)"));
    return pattern.match(url).hasMatch();
}

QUrl googleCalendarAddUrl(const QString& webcal)
{
    // The address is one query value: every reserved character encoded.
    return QUrl(QStringLiteral("https://calendar.google.com/calendar/r?cid=") + QString::fromLatin1(QUrl::toPercentEncoding(webcal)),
                QUrl::StrictMode);
}

CalendarSection::CalendarSection(Session* session, std::function<bool(const QUrl&)> openUrl, QWidget* parent)
    : QWidget(parent), openUrl_(std::move(openUrl))
{
    setObjectName(QStringLiteral("calendar-section"));
    // An empty function would throw when called, so the desktop's own handler takes its place
    // before a button can use it.
    if (!openUrl_) openUrl_ = [](const QUrl& u) { return QDesktopServices::openUrl(u); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new SectionCard(QStringLiteral("Calendar"),
                                 {.subtitle = QStringLiteral("Every day you are on the roster appears in your calendar, with the base "
                                                             "and whether you have the base phone. Changes made by the office show "
                                                             "up by themselves (calendars refresh every few hours)."),
                                  .icon = QStringLiteral("calendar_month")});
    auto* content = new QWidget;
    // content_ has to exist before the session check below, because showError() and load() both
    // write into it.
    content_ = new QVBoxLayout(content);
    content_->setContentsMargins(0, 0, 0, 0);
    card->addWidget(content);
    layout->addWidget(card);
    if (!session || !session->client()) {
        showError();
        return;
    }
    auto* progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("calendar-progress"));
    // A range of 0 to 0 makes the bar show endless movement instead of a percentage.
    progress->setRange(0, 0);
    progress->setMaximumHeight(4);
    progress->setTextVisible(false);
    content_->addWidget(progress);
    load(session);
}

// The constructor does not wait for this task, so the section can be deleted while the request is
// under way. The QPointer notices that, and the shared pointer keeps the client alive until the
// answer is in. The session is used only before the wait.
QCoro::Task<> CalendarSection::load(Session* session)
{
    QPointer<CalendarSection> self(this);
    std::shared_ptr<ApiClient> client = session->client();
    const CallResult<JsonObject> answer = co_await tryCall(client->getJson(QStringLiteral("/api/calendar")));
    if (!self) co_return;
    if (answer) showAnswer(*answer);
    else showError();
}

// Serves both a session without a client and a request that failed. url_ is left null, so
// hasLink() stays false.
void CalendarSection::showError()
{
    while (QLayoutItem* item = content_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto* l = ProfileParts::text(QStringLiteral("Needs a connection to the server"));
    l->setObjectName(QStringLiteral("calendar-offline"));
    content_->addWidget(l);
    Q_EMIT loaded();
}

void CalendarSection::showAnswer(const JsonObject& answer)
{
    // Deleting a layout item does not delete the widget it holds, so the widget goes first and the
    // item after it.
    while (QLayoutItem* item = content_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const Json* url = answer.if_contains("url");
    const Json* webcal = answer.if_contains("webcal");
    url_ = url && url->is_string() ? toQString(url->as_string()) : QStringLiteral("");
    // Without a webcal text the ordinary address stands in, so both calendar buttons still have
    // one to open. url_ must therefore be set first.
    webcal_ = webcal && webcal->is_string() ? toQString(webcal->as_string()) : url_;
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* google = new QPushButton(materialIcon(QStringLiteral("calendar_month")), QStringLiteral("Add to Google Calendar"));
    google->setObjectName(QStringLiteral("calendar-google"));
    google->setProperty("filled", true);
    connect(google, &QPushButton::clicked, this, [this] { openUrl_(googleCalendarAddUrl(webcal_)); });
    auto* apple = new QPushButton(materialIcon(QStringLiteral("event_available")), QStringLiteral("Add to Apple Calendar"));
    apple->setObjectName(QStringLiteral("calendar-apple"));
    connect(apple, &QPushButton::clicked, this, [this] { openUrl_(QUrl(webcal_)); });
    auto* copy = new QPushButton(materialIcon(QStringLiteral("content_copy")), QStringLiteral("Copy link"));
    copy->setObjectName(QStringLiteral("calendar-copy"));
    connect(copy, &QPushButton::clicked, this, [this] {
        // Copies url_, not webcal_: the message that follows tells the user to paste it as a URL.
        QGuiApplication::clipboard()->setText(url_);
        showMessage(this, QStringLiteral("Link copied. In your calendar app, add a calendar \"from URL\" and paste it."));
    });
    row->addWidget(google);
    row->addWidget(apple);
    row->addWidget(copy);
    row->addStretch(1);
    content_->addWidget(buttons);
    auto* link = ProfileParts::text(url_, "small");
    link->setObjectName(QStringLiteral("calendar-url"));
    link->setTextInteractionFlags(Qt::TextSelectableByMouse);
    content_->addWidget(link);
    // Tests url_ because the pattern accepts only http and https; an address starting with webcal:
    // would never match.
    if (isPrivateNetworkUrl(url_)) {
        auto* warn = ProfileParts::text(QStringLiteral("This server is only reachable on the local network, so Google Calendar (which fetches "
                                                "from Google's servers) cannot read the link, and Apple Calendar only updates while "
                                                "your device is on that network."), "small");
        warn->setObjectName(QStringLiteral("calendar-private"));
        warn->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(ScreenColours::now().mustOff)));
        content_->addWidget(warn);
    }
    content_->addWidget(ProfileParts::text(QStringLiteral("Keep the link to yourself: whoever has it sees your roster."), "small"));
    Q_EMIT loaded();
}
