/*
 * Supplies the booking tab with its shared texts, labels and colours, with deferred removal of
 * widgets, and with the passenger manifest read from the server. The formatting functions keep no
 * state: time and permissions are read from the store on each call. A manifest is fetched by a
 * coroutine that hands the answer to fromJson, after which documentsOf picks out one passenger's
 * papers locally.
 */
#include "ui/booking/booking_format.h"

#include "model/person.h"
#include "services/api_client.h"
#include "services/repo.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/look_changes.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QTimeZone>
#include <QUrl>
#include <QVBoxLayout>

namespace BookingFormat {

QColor statusColor(const QWidget* where, LineFlightStatus status)
{
    const DisplayTheme& theme = displayThemeOf(where);
    switch (status) {
    case LineFlightStatus::draft: return theme.scheme.onSurfaceVariant;
    case LineFlightStatus::open: return theme.look.ok;
    case LineFlightStatus::closed: return theme.look.warn;
    case LineFlightStatus::cancelled: return kAlertRed;
    case LineFlightStatus::flown: return theme.scheme.primary;
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return theme.scheme.onSurfaceVariant;
}

// Zero is a price and gives "€ 0,00", unlike an absent amount. The remainder is padded to two
// digits: 1205 cents split into 12 and 5 and give "€ 12,05".
QString euro(std::optional<int> cents)
{
    if (!cents) return QStringLiteral("–");
    const int whole = *cents / 100;
    const int rest = *cents % 100;
    return QStringLiteral("€ ") + QString::number(whole) + u',' + QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
}

QString when(const std::optional<QDateTime>& time)
{
    if (!time) return {};
    return toLocal(*time).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(12);
    font.setWeight(QFont::ExtraBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2.5);
    label->setFont(font);
    styleFromLook(label, [](const DisplayTheme& theme) { return QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()); });
    return label;
}

// Accepts null. Children go with the widget, so one that is to be kept must be reparented first.
// The caller's pointer is left as it was and has to be overwritten.
void drop(QWidget* widget)
{
    if (!widget) return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

void dropAll(QLayout* layout)
{
    // takeAt hands over ownership of the item, hence the delete. Spacers and nested layouts have
    // no widget, and drop ignores the null.
    while (QLayoutItem* item = layout->takeAt(0)) {
        drop(item->widget());
        delete item;
    }
}

QDateTime now(const Repo& repo) { return QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), QTimeZone::utc()); }

// False while the store has no record of a signed-in person.
bool canPlan(const Repo& repo)
{
    const SyncRecord* me = repo.me();
    return me && BookingRules::canPlan(Person(*me));
}

QLabel* text(const QString& text, const QColor& colour, int pixelSize, bool bold)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    QString style;
    if (colour.isValid()) style += QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb));
    if (pixelSize > 0) style += QStringLiteral("font-size: %1px;").arg(pixelSize);
    if (bold) style += QStringLiteral("font-weight: 600;");
    // With the defaults the sheet stays unset and the label keeps the surrounding style.
    if (!style.isEmpty()) label->setStyleSheet(style);
    return label;
}

QString hoursMinutes(const std::optional<QDateTime>& t) { return t ? toLocal(*t).toString(QStringLiteral("HH:mm")) : QString(); }

} // namespace BookingFormat

BookingPanel::BookingPanel(const QString& title, QWidget* control, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("booking-panel"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    titleRow_ = new QHBoxLayout;
    titleRow_->addWidget(BookingFormat::heading(title, this));
    titleRow_->addStretch(1);
    if (control) titleRow_->addWidget(control);
    layout->addLayout(titleRow_);
    rows_ = new QVBoxLayout;
    layout->addLayout(rows_);
}

void BookingPanel::addRow(QWidget* row) { rows_->addWidget(row); }

// An absent member leaves its list empty. Entries of documents that are not objects are skipped,
// while a passenger that does not read makes the whole call throw.
BookingManifest BookingManifest::fromJson(const JsonObject& answer)
{
    BookingManifest manifest;
    if (const Json* passengers = answer.if_contains("passengers")) manifest.passengers = ManifestPax::listFromJson(*passengers);
    if (const Json* documents = answer.if_contains("documents"))
        if (const JsonArray* list = documents->if_array())
            for (const Json& item : *list)
                if (const JsonObject* doc = item.if_object()) manifest.documents.append(*doc);
    return manifest;
}

// The parameters are taken by value because the coroutine outlives the caller's expression: its
// frame keeps the client and the id alive across the wait. Encoding keeps an id such as "a/b" one
// path segment, "a%2Fb".
QCoro::Task<BookingManifest> BookingManifest::fetch(std::shared_ptr<ApiClient> client, QString flightId)
{
    const JsonObject answer = co_await client->getJson(QStringLiteral("/api/booking/flights/") +
                                                        QString::fromLatin1(QUrl::toPercentEncoding(flightId)) +
                                                        QStringLiteral("/passengers"));
    co_return fromJson(answer);
}

QList<JsonObject> BookingManifest::documentsOf(const QString& passengerId) const
{
    QList<JsonObject> out;
    for (const JsonObject& doc : documents) {
        // Documents without a travellerId belong to nobody here and are left out.
        const Json* owner = doc.if_contains("travellerId");
        if (owner && jsonText(*owner) == passengerId) out.append(doc);
    }
    return out;
}
