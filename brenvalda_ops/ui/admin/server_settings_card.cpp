/*
 * Fetches the server's configuration as one JSON document, shows it as key tiles and collapsible
 * topics, and sends the whole document back on save. Edits land in two drafts keyed by dotted
 * path, texts_ and switches_; rebuild() redraws everything from these and document_, so widgets
 * can be thrown away without losing typed values. collect() lays the drafts over the document for
 * saving, and take() replaces document and drafts with the server's answer. The coroutines may
 * outlive the card, so they test a QPointer after a wait before touching members again.
 */
#include "ui/admin/server_settings_card.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/hud.h"
#include "ui/theme/look_changes.h"

#include "services/admin_api.h"
#include "ui/admin/admin_cards.h"

#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/server_call.h"
#include "ui/widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// One collapsible section of the card. A path names either a whole top-level entry, such as
// "mail", or a single member of one, such as "booking.live"; the two forms are drawn differently
// in topic() and weighed differently in otherPaths().
struct ServerSettingsTopic {
    const char* title;
    const char* description;
    const char* icon;
    QStringList paths;
};

// The order here is the order on the card. A path listed here is kept out of the "Other" section
// by otherPaths(), so a new server setting shows up there until some topic names it. The list is
// built on the first call and shared afterwards.
const QList<ServerSettingsTopic>& serverSettingsTopics()
{
    static const QList<ServerSettingsTopic> topics{
        {"Server and network", "Address, port, public address and folders", "dns",
         {"host", "port", "publicUrl", "storageDir", "webAppDir"}},
        {"Access", "Who always has the Creator role", "admin_panel_settings", {"creators"}},
        {"App versions and downloads", "Minimum and latest app version, download links, message", "system_update", {"app"}},
        {"Map, tracking and photos", "Live positions (Flightradar24), webcams (Windy), helicopter photos", "map",
         {"tracking", "webcams", "photos"}},
        {"Weather and aeronautical data", "Weather fetches, NOTAM, Italian AIP (ENAV) for Plates and Map", "cloud",
         {"meteo", "notam", "aip"}},
        {"E-mail", "Outgoing e-mail (flight reports, passengers, hotels): Gmail or any SMTP account, with a test button", "mail",
         {"mail"}},
        {"PEC", "The certified e-mail of the Authority tab", "verified", {"pec"}},
        {"Booking website", "Line flight bookings, public preview, the passenger website", "public",
         {"booking.live", "booking.siteUrl", "booking.documentRetentionDays", "passengerSite"}},
        {"Payments", "Stripe and PayPal for the booking website", "payments",
         {"booking.paymentProvider", "booking.stripePublishableKey", "booking.stripeSecretKey", "booking.stripeWebhookSecret",
          "booking.paypalClientId", "booking.paypalSecret"}},
        {"Passenger sign-in", "Google and Apple sign-in on the booking website", "login",
         {"booking.googleClientId", "booking.googleClientSecret", "booking.appleServicesId", "booking.appleTeamId",
          "booking.appleKeyId", "booking.applePrivateKey"}},
        {"Backups", "Folder of the full backups and how many are kept", "backup", {"backup"}},
    };
    return topics;
}

// An access key or account identifier that is edited through a tile and its dialog. Being in this
// table also removes the path from the ordinary fields, because addFields() skips it.
struct ServerSettingsKey {
    const char* name;
    const char* icon;
    const char* path;
    // True leaves the text readable in the dialog, unless the server lists the path among its
    // secrets; false hides it whatever the server says.
    bool plain;
};

// Every access key is hidden while typed, the two Windy keys too; only identifiers stay plain.
const QList<ServerSettingsKey>& serverSettingsKeys()
{
    static const QList<ServerSettingsKey> keys{
        {"Flightradar24", "radar", "tracking.fr24ApiKey", false},
        {"Windy webcams", "videocam", "webcams.windyKey", false},
        {"Map forecast", "air", "webcams.mapForecastKey", false},
        {"ENAV user", "person", "aip.enavUsername", true},
        {"ENAV password", "password", "aip.enavPassword", false},
        {"FAA client ID", "badge", "notam.faaClientId", true},
        {"FAA secret", "key", "notam.faaClientSecret", false},
        {"E-mail password", "mail", "mail.password", false},
        {"PEC password", "verified", "pec.password", false},
        {"Stripe public", "credit_card", "booking.stripePublishableKey", true},
        {"Stripe secret", "lock", "booking.stripeSecretKey", false},
        {"Stripe webhook", "webhook", "booking.stripeWebhookSecret", false},
        {"PayPal client ID", "payments", "booking.paypalClientId", true},
        {"PayPal secret", "lock", "booking.paypalSecret", false},
        {"Google client ID", "login", "booking.googleClientId", true},
        {"Google secret", "lock", "booking.googleClientSecret", false},
        {"Apple services ID", "phone_iphone", "booking.appleServicesId", true},
        {"Apple team ID", "group", "booking.appleTeamId", true},
        {"Apple key ID", "key", "booking.appleKeyId", true},
        {"Apple private key", "key", "booking.applePrivateKey", false},
    };
    return keys;
}

// Exact match on the full path, so "mail.password" is found and "password" alone is not. The
// pointer leads into the static table and stays valid; null means an ordinary setting, which
// addFields() then draws as a field.
const ServerSettingsKey* serverSettingsKeyOf(const QString& path)
{
    for (const ServerSettingsKey& k : serverSettingsKeys())
        if (path == QLatin1String(k.path)) return &k;
    return nullptr;
}

// Keyed by the last part of a path, not the whole path, so "password" gives the same wording to
// the mail and the PEC account. A new entry therefore applies wherever that name occurs in the
// document.
const QHash<QString, QString>& serverSettingsLabels()
{
    static const QHash<QString, QString> labels{
        {"host", "Listen address"},
        {"port", "Port"},
        {"publicUrl", "Public address"},
        {"storageDir", "Document folder"},
        {"webAppDir", "Web app folder"},
        {"creators", "Creators (usernames, comma separated)"},
        {"notam", "NOTAM"},
        {"meteo", "Weather"},
        {"app", "App"},
        {"downloads", "Download links"},
        {"photos", "Helicopter photos"},
        {"tracking", "Live helicopter positions (Map)"},
        {"fr24ApiKey", "Flightradar24 API key (empty: free OpenSky network)"},
        {"pollSeconds", "Check every (seconds)"},
        {"webcams", "Webcams (Map)"},
        {"windyKey", "Windy Webcams API key (free, https://api.windy.com/keys: the \"Webcams API\" key)"},
        {"mapForecastKey", "Windy Map Forecast API key (a different key of Windy; not used yet)"},
        {"aip", "Italian AIP (ENAV eAIP): Plates and Map"},
        {"enavUsername", "ENAV account: user name or e-mail"},
        {"enavPassword", "ENAV account: password"},
        {"browser", "Browser used to sign in to ENAV (empty: Edge or Chrome found by itself)"},
        {"mail", "E-mail"},
        {"pec", "PEC (certified e-mail) for the Authority tab: requests to ENAC go out from this account"},
        {"booking", "Line flight bookings (website)"},
        {"live", "Live: real payments and bookings (off: test mode only)"},
        {"siteUrl", "Public address of the website (empty: this computer and network only)"},
        {"paymentProvider", "Payment providers (both, paypal, stripe or off)"},
        {"stripePublishableKey", "Stripe publishable key"},
        {"stripeSecretKey", "Stripe secret key (sk_test_... until live)"},
        {"stripeWebhookSecret", "Stripe webhook signing secret (whsec_...)"},
        {"paypalClientId", "PayPal client ID"},
        {"paypalSecret", "PayPal secret"},
        {"googleClientId", "Google OAuth client ID"},
        {"googleClientSecret", "Google OAuth client secret"},
        {"appleServicesId", "Apple Services ID"},
        {"appleTeamId", "Apple Team ID"},
        {"appleKeyId", "Apple Key ID"},
        {"applePrivateKey", "Apple private key (.p8 contents)"},
        {"documentRetentionDays", "Delete document scans after the last flight (days)"},
        {"publicPreview", "Website preview at /book, only for people signed in to the app: flights and prices, no booking"},
        {"passengerSite", "Passenger website on this server"},
        {"backup", "Full backups"},
        {"dir", "Folder (inside the data folder, or a full path)"},
        {"keep", "Backups kept"},
        {"enabled", "On"},
        {"provider", "Provider"},
        {"autoFetch", "Fetch the weather by itself for new duties"},
        {"minMinutesBetweenFetches", "Minutes between fetches (at least)"},
        {"lookup", "Look photos up online"},
        {"contact", "Contact sent with the lookups (e-mail or website)"},
        {"smtpHost", "SMTP server"},
        {"smtpPort", "SMTP port"},
        {"ssl", "SSL (on: port 465; off: STARTTLS, port 587)"},
        {"username", "User name"},
        {"password", "Password"},
        {"from", "Sender address"},
        {"fromName", "Sender name"},
        {"minVersion", "Oldest app version allowed"},
        {"latestVersion", "Latest app version"},
        {"message", "Message shown in the app"},
    };
    return labels;
}

// "booking.siteUrl" gives "siteUrl"; a path without a dot, such as "port", comes back whole.
QString serverSettingsLastKey(const QString& path) { return path.section(QLatin1Char('.'), -1); }

// Falls back to a general key symbol when the icon set lacks the name, so a tile is not left
// without a picture.
QString serverSettingsIcon(const char* name)
{
    const QString icon = QString::fromLatin1(name);
    return hasMaterialIcon(icon) ? icon : QStringLiteral("vpn_key");
}

QLabel* serverSettingsHint(const QString& text, const QString& name)
{
    auto* hint = new QLabel(text);
    hint->setObjectName(name);
    hint->setWordWrap(true);
    hint->setProperty("muted", true);
    QFont f = hint->font();
    f = scaledFont(f, 0.85);
    hint->setFont(f);
    return hint;
}

const QString serverSettingsGmailHost = QStringLiteral("smtp.gmail.com");

} // namespace

// The layout must exist before rebuild(), which adds the card to it. Nothing is fetched here; this
// first drawing has no document yet, and the request waits for the first show event.
ServerSettingsCard::ServerSettingsCard(std::shared_ptr<ApiClient> client, QWidget* parent) : QWidget(parent), client_(std::move(client))
{
    setObjectName(QStringLiteral("server-settings-card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

// A name without an entry is shown as it is in the document, so unknown settings stay usable in
// the "Other" section.
QString ServerSettingsCard::label(const QString& key) { return serverSettingsLabels().value(key, key); }

// Walks the document one dotted part at a time: "booking.live" looks up "booking", needs an object
// there, then returns its "live". Null means a part is missing or a middle part is no object; a
// JSON null that is present still gives a pointer, so callers that care must test is_null() too.
// The pointer leads into the given document and must not be kept once that is replaced.
const Json* ServerSettingsCard::valueAt(const JsonObject& document, const QString& path)
{
    const JsonObject* at = &document;
    const QStringList parts = path.split(QLatin1Char('.'));
    for (int i = 0; i < parts.size(); ++i) {
        const Json* value = at->if_contains(parts[i].toStdString());
        if (!value) return nullptr;
        if (i == parts.size() - 1) return value;
        if (!value->is_object()) return nullptr;
        at = &value->as_object();
    }
    return nullptr;
}

// The text an edit field starts with, and the counterpart of the parsing in collect(): an array
// with the strings a and b becomes "a, b", which collect() splits at the commas again. JSON null
// becomes an empty text.
QString ServerSettingsCard::textForm(const Json& value)
{
    if (value.is_null()) return {};
    if (value.is_string()) return toQString(value.as_string());
    if (value.is_bool()) return value.as_bool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.is_int64()) return QString::number(value.as_int64());
    if (value.is_uint64()) return QString::number(value.as_uint64());
    // The shortest form that reads back as the same double, so a decimal the user leaves alone is
    // not altered by a save: 0.1 stays "0.1" and does not grow digits.
    if (value.is_double()) return QString::number(value.as_double(), 'g', QLocale::FloatingPointShortest);
    if (value.is_array()) {
        QStringList items;
        for (const Json& item : value.as_array()) items << textForm(item);
        return items.join(QStringLiteral(", "));
    }
    return QString::fromUtf8(JsonText::serialize(value));
}

// Builds the document to send by walking the received one and putting the drafts in where they
// exist. The received value decides the type of the result, and only its keys are visited, so a
// draft for a path the document lacks is not sent.
JsonObject ServerSettingsCard::collect(const JsonObject& document, const QHash<QString, QString>& texts,
                                       const QHash<QString, bool>& switches, const QString& prefix)
{
    JsonObject out;
    for (const auto& entry : document) {
        const QString key = QString::fromUtf8(entry.key().data(), static_cast<qsizetype>(entry.key().size()));
        const QString path = prefix.isEmpty() ? key : prefix + QLatin1Char('.') + key;
        const Json& value = entry.value();
        // Starts as a copy of what was received, so a setting without a draft, or with one that
        // cannot be read, goes back unchanged.
        Json next = value;
        if (value.is_object()) {
            // The path so far becomes the prefix, so "smtpPort" inside "mail" is looked up in the
            // drafts as "mail.smtpPort".
            next = collect(value.as_object(), texts, switches, path);
        } else if (value.is_bool()) {
            // A switch has an entry only after it was moved by hand or by useGmail(); otherwise
            // the received state holds.
            next = switches.value(path, value.as_bool());
        } else if (value.is_number()) {
            // An unreadable number (a decimal comma too) keeps the number received.
            const QString typed = texts.value(path).trimmed();
            bool whole = false;
            // Whole numbers are tried first so that a port typed as 587 stays an integer in the
            // JSON; 12.5 fails here and is taken as a decimal below. An empty or absent text fails
            // both and keeps the received number.
            const qlonglong integer = typed.toLongLong(&whole);
            bool real = false;
            const double decimal = typed.toDouble(&real);
            if (whole)
                next = static_cast<std::int64_t>(integer);
            else if (real && std::isfinite(decimal))
                next = decimal;
        } else if (value.is_array()) {
            if (texts.contains(path)) {
                JsonArray items;
                // Empty pieces are dropped, so "a, , b," gives two items, and an emptied field
                // gives an empty array.
                for (const QString& piece : texts.value(path).split(QLatin1Char(',')))
                    if (!piece.trimmed().isEmpty()) items.emplace_back(toJsonString(piece.trimmed()));
                next = std::move(items);
            }
        } else if (texts.contains(path)) {
            next = toJson(texts.value(path));
        }
        out[entry.key()] = std::move(next);
    }
    return out;
}

// Finds what no topic covers, so every setting the server sends has a place on the card or in the
// key tiles. With only "booking.live" and its siblings listed, "booking" itself is not listed but
// counts as nested, and just its unlisted members are returned, each with its full path.
QStringList ServerSettingsCard::otherPaths(const JsonObject& document)
{
    QSet<QString> listed;
    for (const ServerSettingsTopic& t : serverSettingsTopics())
        for (const QString& p : t.paths) listed.insert(p);
    QStringList out;
    for (const auto& entry : document) {
        const QString key = QString::fromUtf8(entry.key().data(), static_cast<qsizetype>(entry.key().size()));
        if (listed.contains(key)) continue;
        // The dot is part of the comparison, so a key that is merely the beginning of another name
        // does not count as its parent.
        const bool nested = std::any_of(listed.begin(), listed.end(),
                                        [&](const QString& p) { return p.startsWith(key + QLatin1Char('.')); });
        // A key that topics list by member but that arrives as something other than an object has
        // no members to go through, so it is returned as a whole.
        if (!nested || !entry.value().is_object()) {
            out << key;
            continue;
        }
        for (const auto& inner : entry.value().as_object()) {
            const QString path = key + QLatin1Char('.') + QString::fromUtf8(inner.key().data(), static_cast<qsizetype>(inner.key().size()));
            if (!listed.contains(path)) out << path;
        }
    }
    return out;
}

// Tells a path without a draft (nullopt) from one whose draft is an empty text.
std::optional<QString> ServerSettingsCard::fieldText(const QString& path) const
{
    if (!texts_.contains(path)) return std::nullopt;
    return texts_.value(path);
}

// A widget gets a show event each time it becomes visible again. The flag limits loading to the
// first one; a later load would go through take() and wipe whatever had been typed since. It is
// set before load() so that a show event during the request starts no second one.
void ServerSettingsCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    load();
}

// Shows the message and also emits it, so other code can follow what the card reported.
void ServerSettingsCard::say(const QString& text, bool error)
{
    showMessage(this, text, {.error = error});
    Q_EMIT said(text);
}

// Gives the draft of a path and creates it from the document on first use, which is why drawing a
// field is enough to register it in texts_. The reference points into the hash and may dangle
// after the next insertion, so use or copy it at once.
QString& ServerSettingsCard::controller(const QString& path)
{
    auto it = texts_.find(path);
    if (it == texts_.end()) {
        const Json* value = document_ ? valueAt(*document_, path) : nullptr;
        it = texts_.insert(path, value ? textForm(*value) : QString());
    }
    return it.value();
}

QCoro::Task<> ServerSettingsCard::load()
{
    QPointer<ServerSettingsCard> self(this);
    // The local copy keeps the client alive in the coroutine even if the card is deleted during
    // the request.
    std::shared_ptr<ApiClient> client = client_;
    const CallResult<JsonObject> answer = co_await tryCall(AdminApi::serverConfig(client));
    if (!self) co_return;
    // A failure leaves document_ and the drafts alone and only records the text for rebuild() to
    // show. loaded() is emitted in both cases, so it says that the attempt is over, not that it
    // succeeded.
    if (!answer)
        error_ = answer.refusalOr(QStringLiteral("Not reachable right now"));
    else
        take(*answer);
    rebuild();
    Q_EMIT loaded();
}

// Takes over an answer of the load or of a save; both carry the same fields. The drafts are
// emptied so that the fields start again from the server's values, which means typed but unsaved
// text is lost here; call it only with an answer that already includes those edits or before there
// are any.
void ServerSettingsCard::take(const JsonObject& answer)
{
    texts_.clear();
    switches_.clear();
    const Json* config = answer.if_contains("config");
    // A missing or malformed "config" gives an empty document rather than none, so document_ has a
    // value after every call.
    document_ = config && config->is_object() ? config->as_object() : JsonObject();
    // Reads a list of dotted paths from the answer. A missing list gives an empty set and items
    // that are no strings are passed over.
    auto paths = [&answer](const char* key) {
        QSet<QString> out;
        if (const Json* list = answer.if_contains(key); list && list->is_array())
            for (const Json& item : list->as_array())
                if (item.is_string()) out.insert(toQString(item.as_string()));
        return out;
    };
    secrets_ = paths("secrets");
    secretsSet_ = paths("secretsSet");
    restart_ = paths("restart");
    error_.reset();
}

// Replaces the whole card with one drawn from the present state. It must be called after a change
// to busy_, error_, document_ or a draft that did not come from the visible field itself, because
// the widgets hold copies.
void ServerSettingsCard::rebuild()
{
    // The old content may hold the button whose click asked for this.
    if (content_) {
        content_->hide();
        // Without a parent the old card leaves the layout at once, so the new one does not share
        // the space with it until the deferred deletion runs.
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    auto* card = new SectionCard(QStringLiteral("Server settings"),
                                 {.subtitle = QStringLiteral("Everything in config.json on the server, by topic. Only a creator can change it."),
                                  .icon = QStringLiteral("settings")});
    content_ = card;
    layout()->addWidget(card);
    // Everything below reads *document_, so it must stay behind this check.
    if (!AdminCards::ready(card, error_, document_.has_value(), QStringLiteral("server-settings-error"))) return;
    if (QWidget* grid = keyGrid()) card->addWidget(grid);
    for (const ServerSettingsTopic& t : serverSettingsTopics())
        if (QWidget* section = topic(QString::fromUtf8(t.title), QString::fromUtf8(t.description), QString::fromLatin1(t.icon), t.paths))
            card->addWidget(section);
    const QStringList others = otherPaths(*document_);
    if (!others.isEmpty())
        if (QWidget* section = topic(QStringLiteral("Other"), QStringLiteral("Settings without a topic yet"), QStringLiteral("tune"), others))
            card->addWidget(section);
    card->bodyLayout()->addSpacing(12);
    auto* save = new QPushButton(materialIcon(QStringLiteral("save")), QStringLiteral("Save server settings"));
    save->setObjectName(QStringLiteral("server-settings-save"));
    save->setProperty("filled", true);
    // Only a redraw updates this state, which is why save() and sendTest() call rebuild() both
    // when they set busy_ and when they clear it.
    save->setEnabled(!busy_);
    // Inside this function the plain name save is the button, so the method has to be reached
    // through this.
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    auto* row = new QHBoxLayout;
    row->addWidget(save);
    row->addStretch();
    card->bodyLayout()->addLayout(row);
}

// Gives one tile for each known key the document holds with a value other than null, sorted by
// name without regard to case, or null when there is none. It needs a loaded document.
QWidget* ServerSettingsCard::keyGrid()
{
    QList<const ServerSettingsKey*> entries;
    for (const ServerSettingsKey& k : serverSettingsKeys()) {
        const Json* value = valueAt(*document_, QString::fromLatin1(k.path));
        if (value && !value->is_null()) entries << &k;
    }
    if (entries.isEmpty()) return nullptr;
    std::sort(entries.begin(), entries.end(), [](const ServerSettingsKey* a, const ServerSettingsKey* b) {
        return QString::compare(QString::fromUtf8(a->name), QString::fromUtf8(b->name), Qt::CaseInsensitive) < 0;
    });
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("server-settings-keys"));
    auto* flow = new FlowLayout(box, 8, 8);
    flow->setContentsMargins(0, 0, 0, 8);
    // The tiles take the look's surfaces and texts: the night's dark tile with white names would
    // hide its name on the day's page, or show a white name on a pale wash.
    const QColor green = Hud::green();
    for (const ServerSettingsKey* k : entries) {
        const QString path = QString::fromLatin1(k->path);
        const QString name = QString::fromUtf8(k->name);
        // A stored secret counts as filled even with an empty text, since the server reports it by
        // path in secretsSet. Emptying the field of such a key therefore leaves its tile marked as
        // filled.
        const bool filled = !controller(path).trimmed().isEmpty() || secretsSet_.contains(path);
        auto* tile = new QPushButton;
        tile->setObjectName(QStringLiteral("key-tile-") + path);
        tile->setProperty("filled", filled);
        tile->setFixedSize(104, 78);
        tile->setAccessibleName(name + (filled ? QStringLiteral(", filled in") : QStringLiteral(", empty")));
        auto* column = new QVBoxLayout(tile);
        column->setContentsMargins(4, 6, 4, 4);
        column->setSpacing(2);
        auto* icon = new IconLabel(filled ? QStringLiteral("check_circle") : serverSettingsIcon(k->icon), 24);
        icon->setAlignment(Qt::AlignCenter);
        // Icon and name lie on top of the button; without this they would take the click
        // themselves and the tile would react only at its edges.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(icon, 0, Qt::AlignHCenter);
        auto* text = new QLabel(name);
        text->setObjectName(QStringLiteral("key-tile-name"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont f = text->font();
        f.setPixelSize(12);
        text->setFont(f);
        // Room for two lines and two spare pixels, so that a long name cannot push the icon out of
        // the tile's fixed height: a line spacing of 15 gives 32.
        text->setMaximumHeight(QFontMetrics(f).lineSpacing() * 2 + 2);
        column->addWidget(text);
        // The colours are set in this callback because they depend on the look. Icon and text are
        // children of the tile, so the captured pointers are good for as long as the tile is.
        followLook(tile, [tile, icon, text, filled, green](const DisplayTheme& theme) {
            const ColorScheme& scheme = theme.scheme;
            QColor wash = green;
            wash.setAlphaF(0.14);
            // The HexArgb form keeps the alpha in the colour text; the default form of name()
            // drops it and the pale wash would turn into solid green.
            tile->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 12px; background: %2; }")
                                    .arg(filled ? green.name(QColor::HexArgb) : scheme.outlineVariant.name(QColor::HexArgb),
                                         filled ? wash.name(QColor::HexArgb) : scheme.surfaceContainerHighest.name(QColor::HexArgb)));
            icon->setColour(filled ? green : scheme.onSurfaceVariant);
            // A palette would give way to the style sheet of the tile it stands on.
            text->setStyleSheet(QStringLiteral("color: %1;").arg((filled ? scheme.onSurface : scheme.onSurfaceVariant).name()));
        });
        connect(tile, &QPushButton::clicked, this, [this, path] { editKey(path); });
        flow->addWidget(tile);
    }
    return box;
}

// The path is taken by value because the coroutine outlives the click: the tile whose handler
// holds the original can be replaced by a rebuild while the dialog is open.
QCoro::Task<> ServerSettingsCard::editKey(QString path)
{
    const ServerSettingsKey* k = serverSettingsKeyOf(path);
    if (!k || !document_) co_return;
    QPointer<ServerSettingsCard> self(this);
    const QString name = QString::fromUtf8(k->name);
    auto* dialog = new AskDialog(this, name, QStringLiteral("Done"));
    dialog->setObjectName(QStringLiteral("server-key-dialog"));
    // Each keystroke goes straight into the draft, so there is nothing to cancel. However the
    // dialog is closed, the text stays in texts_ and reaches the server only with the next save.
    dialog->cancelButton()->hide();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* box = new QWidget(dialog);
    auto* column = new QVBoxLayout(box);
    const QString key = serverSettingsLastKey(path);
    // "aip.enavUsername" has a label of its own; "notam.faaClientId" has none, so the tile's name
    // "FAA client ID" is used instead.
    column->addWidget(new QLabel(serverSettingsLabels().contains(key) ? label(key) : name));
    auto* field = new QLineEdit(controller(path));
    field->setObjectName(QStringLiteral("server-key-field"));
    const bool hidden = secrets_.contains(path) || !k->plain;
    if (hidden) field->setEchoMode(QLineEdit::Password);
    column->addWidget(field);
    if (hidden && secretsSet_.contains(path))
        column->addWidget(serverSettingsHint(QStringLiteral("A value is stored (not shown). Leave empty to keep it."),
                                             QStringLiteral("server-key-hint")));
    dialog->setBody(box);
    connect(field, &QLineEdit::textChanged, this, [this, path](const QString& text) { texts_[path] = text; });
    connect(field, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    ModalResult<bool> closed;
    connect(dialog, &QDialog::finished, dialog, [closed] { closed.complete(true); });
    // Covers a dialog that is destroyed without finishing; the coroutine would otherwise wait for
    // a result that never comes.
    connect(dialog, &QObject::destroyed, [closed] { closed.complete(true); });
    dialog->open();
    field->setFocus();
    co_await closed;
    // The tile shows its state as of the last drawing, so a key just typed or removed needs a
    // redraw to be marked.
    if (self) rebuild();
}

// Builds one section from the paths the document really holds, and returns null when no field
// comes out of it. It adds fields through addFields(), which leaves out the tile keys; "Passenger
// sign-in" has nothing but tile keys, so that section does not appear.
QWidget* ServerSettingsCard::topic(const QString& title, const QString& description, const QString& icon, const QStringList& paths)
{
    auto* fields = new QWidget;
    auto* column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    for (const QString& path : paths) {
        const Json* value = valueAt(*document_, path);
        const int dot = path.lastIndexOf(QLatin1Char('.'));
        const QString key = serverSettingsLastKey(path);
        const Json* parent = dot < 0 ? nullptr : valueAt(*document_, path.left(dot));
        const bool held = dot < 0 ? document_->contains(key.toStdString())
                                  : parent && parent->is_object() && parent->as_object().contains(key.toStdString());
        if (!held || !value) continue;
        // A topic made of a single object shows its members directly, since the section title
        // already names it: "mail" lists its fields without a heading. With several paths, as for
        // "meteo", "notam" and "aip", each object goes through addFields() whole and gets a
        // heading.
        if (value->is_object() && paths.size() == 1) {
            for (const auto& entry : value->as_object()) {
                const QString inner = QString::fromUtf8(entry.key().data(), static_cast<qsizetype>(entry.key().size()));
                addFields(column, inner, entry.value(), path + QLatin1Char('.') + inner, 0);
            }
        } else {
            addFields(column, key, *value, path, 0);
        }
    }
    if (column->count() == 0) {
        // The widget has no parent yet, so nothing else would delete it.
        delete fields;
        return nullptr;
    }
    // Added after the count, so the mail buttons alone do not keep an otherwise empty section. By
    // now the mail fields have created their drafts, which useGmail() relies on.
    if (paths.contains(QStringLiteral("mail"))) column->addWidget(mailTools());
    auto* section = new CollapsibleSection(QStringLiteral("server-settings.") + title, title,
                                           {.icon = icon, .summary = description});
    section->setObjectName(QStringLiteral("server-settings-topic"));
    section->addWidget(fields);
    return section;
}

// Draws one setting by the type of its value: an object becomes a heading followed by its members
// one level deeper, a bool a switch, and anything else a text field. Each level is indented by 12
// pixels, so depth 2 starts at 24.
void ServerSettingsCard::addFields(QVBoxLayout* into, const QString& key, const Json& value, const QString& path, int depth)
{
    // These paths are edited through their tiles; a second field for the same draft would not
    // follow what is typed in the dialog.
    if (serverSettingsKeyOf(path)) return;
    const QString text = label(key);
    if (value.is_object()) {
        auto* heading = new QLabel(text);
        heading->setObjectName(QStringLiteral("setting-heading-") + path);
        heading->setWordWrap(true);
        QFont f = heading->font();
        f.setBold(true);
        heading->setFont(f);
        heading->setContentsMargins(12 * depth, 8, 0, 0);
        into->addWidget(heading);
        for (const auto& entry : value.as_object()) {
            const QString inner = QString::fromUtf8(entry.key().data(), static_cast<qsizetype>(entry.key().size()));
            addFields(into, inner, entry.value(), path + QLatin1Char('.') + inner, depth + 1);
        }
        return;
    }
    auto* row = new QWidget;
    row->setContentsMargins(12 * depth, 0, 0, 0);
    if (value.is_bool()) {
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 2, 0, 2);
        auto* title = new QLabel(text);
        title->setWordWrap(true);
        h->addWidget(title, 1);
        auto* toggle = new ToggleSwitch;
        toggle->setObjectName(QStringLiteral("setting-") + path);
        toggle->setChecked(switches_.value(path, value.as_bool()));
        toggle->setAccessibleName(text);
        // Connected after setChecked(), so showing the present state is not recorded as a change
        // in switches_.
        connect(toggle, &QAbstractButton::toggled, this, [this, path](bool on) { switches_[path] = on; });
        h->addWidget(toggle);
        into->addWidget(row);
        return;
    }
    auto* v = new QVBoxLayout(row);
    v->setContentsMargins(0, 2, 0, 2);
    v->setSpacing(2);
    auto* title = new QLabel(text);
    title->setWordWrap(true);
    v->addWidget(title);
    auto* field = new QLineEdit(controller(path));
    field->setObjectName(QStringLiteral("setting-") + path);
    field->setAccessibleName(text);
    // Only a hint for on-screen keyboards; it does not stop letters from being typed. collect() is
    // where an unreadable number is turned away.
    if (value.is_number()) field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(field, &QLineEdit::textChanged, this, [this, path](const QString& typed) { texts_[path] = typed; });
    v->addWidget(field);
    const QString hintName = QStringLiteral("setting-hint-") + path;
    // A field gets one hint at most, and for a secret the note on the stored value comes before
    // the one on the restart.
    if (secrets_.contains(path)) {
        field->setEchoMode(QLineEdit::Password);
        v->addWidget(serverSettingsHint(secretsSet_.contains(path) ? QStringLiteral("A key is stored (not shown). Leave empty to keep it.")
                                                                   : QStringLiteral("Nothing stored yet. Type the key and save."),
                                        hintName));
    } else if (restart_.contains(path)) {
        v->addWidget(serverSettingsHint(QStringLiteral("Used after a server restart"), hintName));
    }
    into->addWidget(row);
}

QWidget* ServerSettingsCard::mailTools()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(8);
    column->addWidget(serverSettingsHint(
        QStringLiteral("Gmail: switch on 2-Step Verification in the Google account, then create an App password at "
                       "https://myaccount.google.com/apppasswords (16 characters) and type it in \"Password\". The user name is "
                       "the full Gmail address. The password is kept on the server only and never shown again."),
        QStringLiteral("server-mail-hint")));
    auto* buttons = new QWidget;
    auto* flow = new FlowLayout(buttons, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* starttls = new QPushButton(materialIcon(QStringLiteral("mail")), QStringLiteral("Use Gmail (587, STARTTLS)"));
    starttls->setObjectName(QStringLiteral("server-mail-gmail-587"));
    // Both Gmail buttons only fill the drafts; nothing is sent until the settings are saved or a
    // test e-mail is asked for.
    connect(starttls, &QPushButton::clicked, this, [this] { useGmail(false); });
    flow->addWidget(starttls);
    auto* ssl = new QPushButton(materialIcon(QStringLiteral("lock")), QStringLiteral("Use Gmail (465, SSL)"));
    ssl->setObjectName(QStringLiteral("server-mail-gmail-465"));
    connect(ssl, &QPushButton::clicked, this, [this] { useGmail(true); });
    flow->addWidget(ssl);
    auto* test = new QPushButton(materialIcon(QStringLiteral("send")), QStringLiteral("Send test e-mail"));
    test->setObjectName(QStringLiteral("server-mail-test"));
    test->setProperty("tonal", true);
    test->setEnabled(!busy_);
    connect(test, &QPushButton::clicked, this, [this] { sendTest(); });
    flow->addWidget(test);
    column->addWidget(buttons);
    return box;
}

// Fills in port 465 with SSL on, or port 587 with SSL off for STARTTLS; port and switch have to
// change together.
void ServerSettingsCard::useGmail(bool ssl)
{
    auto set = [this](const char* path, const QString& text) {
        // Texts are set only where a draft exists, that is where the document had the field and it
        // was drawn.
        if (texts_.contains(QString::fromLatin1(path))) texts_[QString::fromLatin1(path)] = text;
    };
    set("mail.smtpHost", serverSettingsGmailHost);
    set("mail.smtpPort", ssl ? QStringLiteral("465") : QStringLiteral("587"));
    switches_[QStringLiteral("mail.ssl")] = ssl;
    // Both values are read before either is changed. If just one of user name and sender is
    // filled, it is copied to the other; if both or neither are, they stay as they are.
    const QString user = texts_.value(QStringLiteral("mail.username")).trimmed();
    const QString from = texts_.value(QStringLiteral("mail.from")).trimmed();
    if (user.isEmpty() && !from.isEmpty()) set("mail.username", from);
    if (from.isEmpty() && !user.isEmpty()) set("mail.from", user);
    // The visible fields hold their own copies of the texts, so the new values appear only after a
    // redraw.
    rebuild();
}

// Sends the merged document and takes over the answer; true means it was saved. The caller must
// have checked document_ and set busy_. A refusal is reported whatever announce says, and leaves
// the drafts in place so that nothing has to be typed again.
QCoro::Task<bool> ServerSettingsCard::saveDocument(bool announce)
{
    QPointer<ServerSettingsCard> self(this);
    std::shared_ptr<ApiClient> client = client_;
    const JsonObject collected = collect(*document_, texts_, switches_);
    const CallResult<JsonObject> reply = co_await tryCall(AdminApi::saveServerConfig(client, collected));
    if (!self) co_return false;
    if (!reply) {
        say(reply.refusalOr(QStringLiteral("Needs a connection to the server")), true);
        co_return false;
    }
    const JsonObject& answer = *reply;
    QStringList changed;
    if (const Json* list = answer.if_contains("changed"); list && list->is_array())
        for (const Json& item : list->as_array())
            if (item.is_string()) changed << toQString(item.as_string());
    // This also renews restart_, so the check below uses the list that came with this answer.
    take(answer);
    if (announce) {
        // One changed path from the restart list is enough: with "host" and "mail.from" changed
        // and only "host" listed, the restart message is shown.
        const bool restart = std::any_of(changed.begin(), changed.end(), [this](const QString& p) { return restart_.contains(p); });
        if (changed.isEmpty())
            say(QStringLiteral("Nothing changed"));
        else if (restart)
            say(QStringLiteral("Saved. Restart the server for the address, port, folders, weather or photo settings to take effect."));
        else
            say(QStringLiteral("Saved"));
    }
    co_return true;
}

// busy_ is set before the first wait, so a second click returns at the check. The redraws in
// between are harmless to the edits, as the fields are filled from the drafts.
QCoro::Task<> ServerSettingsCard::save()
{
    if (busy_ || !document_) co_return;
    QPointer<ServerSettingsCard> self(this);
    busy_ = true;
    rebuild();
    co_await saveDocument(true);
    if (!self) co_return;
    // Cleared after success and refusal alike; otherwise the card could not be saved again.
    busy_ = false;
    rebuild();
}

// Asks for an address, saves the settings, then has the server send the test. An unsaved draft is
// thus part of what is tested, and a refused save ends the attempt with the message saveDocument()
// has already shown.
QCoro::Task<> ServerSettingsCard::sendTest()
{
    if (busy_ || !document_) co_return;
    QPointer<ServerSettingsCard> self(this);
    auto* dialog = new AskDialog(this, QStringLiteral("Send test e-mail"), QStringLiteral("Send"));
    dialog->setObjectName(QStringLiteral("server-test-mail-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* box = new QWidget(dialog);
    auto* column = new QVBoxLayout(box);
    column->addWidget(new QLabel(QStringLiteral("Send the test to")));
    auto* field = new QLineEdit(texts_.value(QStringLiteral("mail.from")).trimmed());
    field->setObjectName(QStringLiteral("server-test-mail-to"));
    field->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    column->addWidget(field);
    column->addWidget(serverSettingsHint(QStringLiteral("The settings are saved first."), QStringLiteral("server-test-mail-hint")));
    dialog->setBody(box);
    connect(field, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    ModalResult<QString> result;
    connect(dialog, &QDialog::finished, dialog, [result, field](int code) {
        if (code == QDialog::Accepted)
            result.complete(field->text().trimmed());
        else
            result.complete(std::nullopt);
    });
    connect(dialog, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    dialog->open();
    field->setFocus();
    const std::optional<QString> to = co_await result;
    // Nothing was changed yet, so leaving here needs no clean-up. The card is tested before busy_
    // is read, and busy_ is tested again because other work may have started while the dialog was
    // open.
    if (!to || !self || busy_) co_return;
    busy_ = true;
    rebuild();
    // Without the announcement, since the result of the test is the message the user is waiting
    // for.
    const bool saved = co_await saveDocument(false);
    if (!self) co_return;
    if (saved) {
        std::shared_ptr<ApiClient> client = client_;
        const QString address = *to;
        const auto sent = co_await tryCall(AdminApi::sendTestMail(client, address));
        if (!self) co_return;
        if (!sent)
            say(sent.refusalOr(QStringLiteral("Needs a connection to the server")), true);
        else
            say(QStringLiteral("Test e-mail sent to ") + address);
    }
    // Reached after a refused save, a refused test and a sent one; only a card that is gone leaves
    // earlier, and then there is no state left to reset.
    busy_ = false;
    rebuild();
}
