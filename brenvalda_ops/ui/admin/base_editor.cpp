/*
 * Builds the edit page of one base as a column of cards, from names and position to logo, city
 * picture, weather stations and frequencies. The constructor looks the base up by id and hands it
 * to baseEditorBody, which bundles record, name and writer in one context for the card functions.
 * Controls patch the store directly, and the rebuild that follows a store change shows the result,
 * so the cards do not refresh themselves. Handlers and coroutines outlive the build and therefore
 * keep copies and weak pointers. Typed positions, station codes and web addresses go through the
 * parsing functions at the end.
 */
#include "ui/admin/base_editor.h"

#include "comms/comms_rules.h"
#include "model/base_places.h"
#include "model/fleet_rules.h"
#include "model/lookups.h"
#include "model/photo.h"
#include "planning/frequencies.h"
#include "services/image_prep.h"
#include "services/repo.h"
#include "ui/theme/hud.h"
#include "ui/widgets/base_logo.h"
#include "ui/widgets/city_picture.h"
#include "ui/comms/frequencies_view.h"
#include "ui/map/pick_on_map.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/photo_pick.h"
#include "ui/widgets/section_card.h"
#include "ui/widgets/toggle_switch.h"
#include "util/names.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The C locale gives a decimal point whatever the system language, which parsePosition needs to
// read the text back. The shortest form that restores the same double is used, so 41.4329 shows as
// "41.4329" without trailing digits.
QString baseEditorNumber(double v) { return QLocale::c().toString(v, 'g', QLocale::FloatingPointShortest); }

// Chooses an image, converts it with prepareLogo, stores it as a blob and links it to the base.
// Parameters come by value because the page may be rebuilt while the chooser is open. A cancelled
// choice ends quietly; an image that cannot be prepared, or an exception, leaves the old logo and
// shows a message if the button still exists.
QCoro::Task<> baseEditorPickLogo(QPointer<QWidget> from, QPointer<Repo> repo, QString id)
{
    if (!repo) co_return;
    try {
        const std::optional<QByteArray> bytes = co_await PhotoSources::choose(from, *repo);
        // The store can have gone away during the wait, so it is tested again before use.
        if (!bytes || !repo) co_return;
        const std::optional<QByteArray> png = prepareLogo(*bytes);
        if (!png) {
            if (from) showMessage(from, PhotoPickTexts::unsupported, {.error = true});
            co_return;
        }
        // The blob is added first because the base record holds only its id.
        const QString blob = repo->addBlob(*png, QStringLiteral("image/png"));
        repo->patch(Base::recordType, id, {{QStringLiteral("logo"), toJson(blob)}});
    } catch (const std::exception& e) {
        if (from) showMessage(from, QStringLiteral("Could not load the logo: ") + QString::fromUtf8(e.what()), {.error = true});
    }
}

// Replaces the city picture with one of the user's own. The base is looked up again after the
// wait, because it may have been renamed or removed while the picker was open.
QCoro::Task<> baseEditorPickCityPhoto(QPointer<QWidget> from, QPointer<Repo> repo, QString id)
{
    const std::optional<QString> blob = co_await pickAndStorePhoto(from, *repo);
    if (!blob || !repo) co_return;
    const auto base = Lookups::base(*repo, id);
    if (!base) co_return;
    PhotoLookup lookup;
    lookup.registration = base->name().trimmed();
    lookup.at = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    // This status is what baseEditorCityCard tests to call the picture the user's own.
    lookup.status = QStringLiteral("manual");
    // One patch changes all three fields together, so the new picture is not left with the source
    // details or lookup state of the previous one.
    repo->patch(Base::recordType, id,
                {{QStringLiteral("cityPhoto"), toJson(*blob)}, {QStringLiteral("cityPhotoSource"), nullptr}, {QStringLiteral("cityPhotoLookup"), Json(lookup.toJson())}});
}

// Writes one field of the base while the store lives.
struct BaseEditorWrite {
    QPointer<Repo> store;
    QString id;

    void operator()(const QString& key, Json value) const
    {
        if (store) store->patch(Base::recordType, id, {{key, std::move(value)}});
    }
};

// What every card of the page reads and writes through.
struct BaseEditorContext {
    // Both references are good only while the body is being built. Handlers that run later must
    // copy write, name or the base instead of capturing the context.
    Repo& repo;
    const Base& base;
    QString name;
    BaseEditorWrite write;

    QPointer<Repo> store() const { return write.store; }
    const QString& id() const { return write.id; }
    // A field's change written as the value made of its text.
    std::function<void(const QString&)> writer(const QString& key, std::function<Json(const QString&)> value) const
    {
        // The writer is copied into the lambda on purpose. Capturing this would leave the handler
        // pointing at a context that ends with baseEditorBody.
        return [write = write, key, value = std::move(value)](const QString& t) { write(key, value(t)); };
    }
    // Trimmed, or none when empty.
    std::function<void(const QString&)> optionalText(const QString& key) const
    {
        // Text of spaces only counts as empty and is written as null, which clears the field.
        return writer(key, [](const QString& t) { return t.trimmed().isEmpty() ? Json(nullptr) : toJson(t.trimmed()); });
    }
};

// Creates the field, names it, adds it to the card and returns it, so that a caller can set
// further properties on it.
AutoField* baseEditorField(SectionCard* card, const QString& objectName, const QString& value, AutoFieldOptions options,
                           std::function<void(const QString&)> changed)
{
    auto* f = new AutoField(value, std::move(changed), std::move(options));
    f->setObjectName(objectName);
    card->addWidget(f);
    return f;
}

// Name, phone, folder, short code, callsign and building page.
void baseEditorNames(const BaseEditorContext& ctx, SectionCard* card)
{
    const Base& base = ctx.base;
    const SyncRecord& rec = base.record();
    // Unlike the optional fields below, an emptied name is written as empty text, not as null.
    baseEditorField(card, QStringLiteral("base-name-field"), ctx.name, {.label = QStringLiteral("Name")},
                    ctx.writer(QStringLiteral("name"), [](const QString& t) { return toJson(t.trimmed()); }));
    baseEditorField(card, QStringLiteral("base-phone-field"), base.phone(),
                    {.label = QStringLiteral("Base phone number"), .hint = QStringLiteral("+39 ..."),
                     .helperText = QStringLiteral("Shown to everybody in the Base tab, with the person who has the phone that day"),
                     .keyboard = KeyboardKind::phone},
                    ctx.optionalText(QStringLiteral("phone")));
    // The field shows just what is stored, while the helper text shows base.folder(), the name in
    // effect. The writer stores the cleaned name and not the typed one, so the field can come back
    // different from what was typed.
    baseEditorField(card, QStringLiteral("base-folder"), rec.str("folder").value_or(QString()),
                    {.label = QStringLiteral("Folder name on the server"), .hint = ctx.name,
                     .helperText = QStringLiteral("Documents go to ") + base.folder() + QStringLiteral("/<activity>/<date>/"),
                     .check = [](const QString& t) -> std::optional<QString> {
                         if (t.trimmed().isEmpty() || !AdminEdit::folderName(t).isEmpty()) return std::nullopt;
                         return QStringLiteral("Not a folder name: use letters and digits");
                     }},
                    ctx.writer(QStringLiteral("folder"), [](const QString& t) {
                        // One part of a path on the server: it may not climb or branch.
                        const QString v = AdminEdit::folderName(t);
                        return v.isEmpty() ? Json(nullptr) : toJson(v);
                    }));
    // The stored code is the value and base.code() only the hint, so an empty field still tells
    // which code is in use. Typed text goes through slugify before it is stored, because it
    // becomes part of file names.
    baseEditorField(card, QStringLiteral("base-code"), rec.str("code").value_or(QString()),
                    {.label = QStringLiteral("Short code (file names)"), .hint = base.code(),
                     .helperText = QStringLiteral("e.g. north -> north_2026-10-11_190020_MeteoeAIS.pdf")},
                    ctx.writer(QStringLiteral("code"), [](const QString& t) { return t.trimmed().isEmpty() ? Json(nullptr) : toJson(slugify(t.trimmed())); }));
    baseEditorField(card, QStringLiteral("base-callsign-field"), rec.str("callsign").value_or(QString()),
                    {.label = QStringLiteral("Helicopter callsign"), .hint = QStringLiteral("RESCUE 12")},
                    ctx.writer(QStringLiteral("callsign"), [](const QString& t) {
                        // Callsigns are kept in capitals: " rescue 12 " is stored as "RESCUE 12".
                        const QString v = t.trimmed().toUpper();
                        return v.isEmpty() ? Json(nullptr) : toJson(v);
                    }));
    baseEditorField(card, QStringLiteral("base-building-url"), base.buildingUrl(),
                    {.label = QStringLiteral("Building web address"), .hint = QStringLiteral("https://..."),
                     .helperText = QStringLiteral("A 3D tour or page of the building. The Base tab shows a \"Show building\" button that opens it inside the "
                                                  "app. Empty: no button."),
                     .keyboard = KeyboardKind::url,
                     // Opened inside the app: only a web page, never a file or another scheme.
                     .check = [](const QString& t) -> std::optional<QString> {
                         const QString v = t.trimmed();
                         if (v.isEmpty() || BaseEditor::isWebAddress(v)) return std::nullopt;
                         return QStringLiteral("Not a web address: write it as https://…");
                     }},
                    ctx.writer(QStringLiteral("buildingUrl"), [](const QString& t) {
                        // The address is tested again here and does not rely on the field's check:
                        // anything that is not a web address is written as null, which also takes
                        // the button off the Base tab.
                        const QString v = t.trimmed();
                        return BaseEditor::isWebAddress(v) ? toJson(v) : Json(nullptr);
                    }));
}

// The place on the map, picked there or typed.
void baseEditorPosition(const BaseEditorContext& ctx, SectionCard* card)
{
    QPointer<Repo> store = ctx.store();
    const QString id = ctx.id();
    // The map button gets its question, its starting place and its result handler as callbacks.
    // They run after the build, so name and base are captured as copies.
    auto* pick = pickOnMapButton(
        ctx.repo, [name = ctx.name] { return QStringLiteral("Where is ") + name + u'?'; }, [base = ctx.base] { return BasePlaces::of(base); },
        [store, id](const PickedPlace& place) {
            if (!store) return;
            // Six decimals are about a tenth of a metre of latitude. 41.43291234 is scaled to
            // 41432912.34, rounded to 41432912 and stored as 41.432912.
            const auto round6 = [](double v) { return std::round(v * 1e6) / 1e6; };
            store->patch(Base::recordType, id,
                         {{QStringLiteral("lat"), Json(round6(place.point.lat))}, {QStringLiteral("lon"), Json(round6(place.point.lon))}});
        });
    pick->setObjectName(QStringLiteral("base-pick-on-map"));
    card->addWidget(pick);
    const SyncRecord& rec = ctx.base.record();
    const std::optional<double> lat = rec.real("lat"), lon = rec.real("lon");
    // The place derived for the base serves only as the hint. The field's own text comes from the
    // stored coordinates, and only when both are there, so a derived place is not mistaken for a
    // typed one.
    const std::optional<GeoPoint> known = BasePlaces::of(ctx.base);
    const QString shownPosition = lat && lon ? baseEditorNumber(*lat) + QStringLiteral(", ") + baseEditorNumber(*lon) : QString();
    auto* position = baseEditorField(
        card, QStringLiteral("base-pos-") + (lat ? baseEditorNumber(*lat) : QString()) + u'-' + (lon ? baseEditorNumber(*lon) : QString()),
        shownPosition,
        {.label = QStringLiteral("Position on the map (latitude, longitude)"),
         .hint = known ? baseEditorNumber(known->lat) + QStringLiteral(", ") + baseEditorNumber(known->lon) : QStringLiteral("41.4329, 15.5350"),
         .helperText = QStringLiteral("Empty: the airport of the first ICAO code, else the city")},
        [store, id](const QString& t) {
            if (!store) return;
            // Text that does not parse clears the position just as empty text does. Latitude and
            // longitude are written in one patch, both set or both null, so a typed entry cannot
            // leave half a position.
            const auto p = BaseEditor::parsePosition(t);
            store->patch(Base::recordType, id,
                         {{QStringLiteral("lat"), p ? Json(p->first) : Json(nullptr)}, {QStringLiteral("lon"), p ? Json(p->second) : Json(nullptr)}});
        });
    // The object name contains the stored coordinates and changes with them; this property is the
    // fixed mark by which the field can be found.
    position->setProperty("basePosition", true);
}

// Builds the list of centres with the automatic choice on top. That first entry shows the linked
// centre's name, or "None", but carries an empty id, so picking it writes null and drops the
// override. The other entries carry a person's id, which is stored as the override.
QComboBox* baseEditorOcChoice(const BaseEditorContext& ctx, const Linked<Person>& oc)
{
    auto* ocBox = new QComboBox;
    ocBox->setObjectName(QStringLiteral("default-oc-") + (oc.override ? oc.override->id() : QString()));
    ocBox->setProperty("defaultOc", true);
    ocBox->addItem(oc.linked ? oc.linked->fullName() : QStringLiteral("None"), QString());
    QList<Person> centres;
    for (const Person& p : Lookups::people(ctx.repo))
        if (p.active() && p.hasRole(UserRole::coc)) centres << p;
    std::sort(centres.begin(), centres.end(), [](const Person& a, const Person& b) { return a.fullName() < b.fullName(); });
    int ocIndex = 0;
    for (const Person& p : centres) {
        // The count is read before the entry is added, so it equals the index the entry is about
        // to get: with only the automatic entry present it is 1, the place of the first centre.
        if (oc.override && oc.override->id() == p.id()) ocIndex = ocBox->count();
        ocBox->addItem(p.fullName(), p.id());
    }
    ocBox->setCurrentIndex(ocIndex);
    // Only a choice by the user emits activated; setting the index above does not write anything.
    QObject::connect(ocBox, &QComboBox::activated, ocBox, [ocBox, write = ctx.write] {
        const QString chosen = ocBox->currentData().toString();
        write(QStringLiteral("defaultOc"), chosen.isEmpty() ? Json(nullptr) : toJson(chosen));
    });
    return ocBox;
}

// The operations centre the base's flights go to: linked from its region, or picked.
void baseEditorDefaultOc(const BaseEditorContext& ctx, SectionCard* card)
{
    // The result holds up to two people: the one linked through the base's data and the one picked
    // by hand. An override needs no note, a link alone is explained in green, and with neither the
    // note asks for a pick.
    const Linked<Person> oc = CommsRules::defaultOc(ctx.id(), ctx.repo);
    card->addWidget(new QLabel(QStringLiteral("Default operations centre")));
    card->addWidget(baseEditorOcChoice(ctx, oc));
    QString ocNote;
    if (!oc.override && oc.linked) ocNote = QStringLiteral("Linked to its ") + oc.source + QStringLiteral(": ") + oc.linked->fullName() + QStringLiteral(". Pick another centre to type over it.");
    else if (!oc.override && !oc.linked) {
        const auto region = CommsRules::italianRegionOf(ctx.base);
        // The region's first letter is raised for display: "puglia" becomes "P" plus "uglia".
        // Without a known region the note names the base instead.
        ocNote = region ? QStringLiteral("No operations centre of ") + region->left(1).toUpper() + region->mid(1) + QStringLiteral(" yet: pick one.")
                        : QStringLiteral("The region of ") + ctx.name + QStringLiteral(" is not known: pick the centre.");
    }
    if (!ocNote.isEmpty()) {
        auto* l = new QLabel(ocNote);
        l->setObjectName(QStringLiteral("default-oc-note"));
        l->setWordWrap(true);
        if (oc.linked && !oc.override) l->setStyleSheet(QStringLiteral("color: %1;").arg(Hud::green().name()));
        card->addWidget(l);
    }
    // The label reads the linked person, so canRelink may be true only when there is one.
    if (oc.canRelink()) {
        auto* relink = new QPushButton(QStringLiteral("Follow its ") + oc.source + QStringLiteral(" again: ") + oc.linked->fullName());
        relink->setObjectName(QStringLiteral("default-oc-relink"));
        relink->setFlat(true);
        // Null removes the override, after which the linked centre applies again.
        QObject::connect(relink, &QPushButton::clicked, relink, [write = ctx.write] { write(QStringLiteral("defaultOc"), nullptr); });
        card->addWidget(relink);
    }
}

// The first LID of the day and whether the base is in use.
void baseEditorLidAndActive(const BaseEditorContext& ctx, SectionCard* card)
{
    const std::optional<qint64> lidStart = ctx.base.lidStart();
    baseEditorField(card, QStringLiteral("base-lid-start"), lidStart ? QString::number(*lidStart) : QString(),
                    {.label = QStringLiteral("Starting LID number"), .hint = QStringLiteral("500"),
                     .helperText = QStringLiteral("The first leg of every day gets this LID, every further leg +1. The count restarts at 00:00."),
                     .keyboard = KeyboardKind::number},
                    ctx.writer(QStringLiteral("lidStart"), [](const QString& t) {
                        // Only text that is a whole number is stored: "500" gives 500, while an
                        // empty field or "5a" fails the conversion and gives null.
                        bool ok = false;
                        const qint64 v = t.trimmed().toLongLong(&ok);
                        return ok ? Json(v) : Json(nullptr);
                    }));
    auto* activeRow = new QWidget;
    auto* ar = new QHBoxLayout(activeRow);
    ar->setContentsMargins(0, 0, 0, 0);
    ar->addWidget(new QLabel(QStringLiteral("Active"), activeRow), 1);
    auto* active = new ToggleSwitch(activeRow);
    active->setObjectName(QStringLiteral("base-active"));
    // The stored state is set before the signal is connected; the other way round, building the
    // page could itself write to the store.
    active->setChecked(ctx.base.active());
    QObject::connect(active, &ToggleSwitch::toggled, active, [write = ctx.write](bool on) { write(QStringLiteral("active"), on); });
    ar->addWidget(active);
    card->addWidget(activeRow);
}

// The order of these calls is the order of the fields on the card.
QWidget* baseEditorMainCard(const BaseEditorContext& ctx)
{
    auto* card = new SectionCard(QStringLiteral("Base"), {.icon = QStringLiteral("location_city")});
    card->setObjectName(QStringLiteral("base-section"));
    baseEditorNames(ctx, card);
    baseEditorPosition(ctx, card);
    // Several addresses stay one string as typed. Only the outer spaces are trimmed, and the
    // commas are not split here.
    baseEditorField(card, QStringLiteral("base-oc-email"), ctx.base.ocEmail(),
                    {.label = QStringLiteral("E-mail of the operations centre (Centrale Operativa)"), .hint = QStringLiteral("118@..."),
                     .helperText = QStringLiteral("After each flight the commander confirms and the flight data is e-mailed here. Several addresses: separate "
                                                  "them with a comma."),
                     .keyboard = KeyboardKind::email},
                    ctx.optionalText(QStringLiteral("ocEmail")));
    baseEditorDefaultOc(ctx, card);
    baseEditorLidAndActive(ctx, card);
    return card;
}

// Shows the logo with its buttons. Whether a logo is stored decides the first button's wording and
// whether there is a remove button; after a change the rebuilt page picks these anew.
QWidget* baseEditorLogoCard(const BaseEditorContext& ctx)
{
    auto* logo = new SectionCard(QStringLiteral("Logo"),
                                 {.subtitle = QStringLiteral("Shown in the Base tab. Without a logo the first letter of the name is shown."), .icon = QStringLiteral("image")});
    logo->setObjectName(QStringLiteral("base-logo-section"));
    auto* logoRow = new QWidget(logo);
    auto* lr = new QHBoxLayout(logoRow);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->addWidget(new BaseLogo(ctx.repo, ctx.base.record(), 72, logoRow));
    const bool hasLogo = ctx.base.logoId().has_value();
    auto* pickLogo = new QPushButton(hasLogo ? QStringLiteral("Change logo") : QStringLiteral("Add logo"), logoRow);
    pickLogo->setObjectName(QStringLiteral("base-logo-pick"));
    // The button is passed as a weak pointer because a rebuild can destroy it while the image
    // chooser is open.
    QObject::connect(pickLogo, &QPushButton::clicked, pickLogo,
                     [pickLogo, store = ctx.store(), id = ctx.id()] { baseEditorPickLogo(QPointer<QWidget>(pickLogo), store, id); });
    lr->addWidget(pickLogo);
    if (hasLogo) {
        auto* removeLogo = new QPushButton(QStringLiteral("Remove"), logoRow);
        removeLogo->setObjectName(QStringLiteral("base-logo-remove"));
        QObject::connect(removeLogo, &QPushButton::clicked, removeLogo, [removeLogo, write = ctx.write, name = ctx.name] {
            // Removal sets the field to null once the question is answered with yes. The writer is
            // copied into the inner handler, since the button and its outer handler may be gone by
            // then.
            AdminEdit::confirmRemoval(QPointer<QWidget>(removeLogo), QStringLiteral("Remove the logo of ") + name + QStringLiteral("?"),
                                      QStringLiteral("This cannot be undone here."), [write] { write(QStringLiteral("logo"), nullptr); });
        });
        lr->addWidget(removeLogo);
    }
    lr->addStretch();
    logo->addWidget(logoRow);
    return logo;
}

// Shows the picture with its credit line and the two ways to replace it. The subtitle depends on
// the lookup status: "manual" means the user's own picture, and any other status, or none, is
// described as found online.
QWidget* baseEditorCityCard(const BaseEditorContext& ctx)
{
    const auto lookup = ctx.base.cityPhotoLookup();
    const bool manual = lookup && lookup->status == u"manual";
    auto* city = new SectionCard(QStringLiteral("City picture"),
                                 {.subtitle = manual ? QStringLiteral("Your own picture.")
                                                     : QStringLiteral("Found online by the server (Wikipedia, free licence). You can choose your own instead."),
                                  .icon = QStringLiteral("landscape")});
    city->setObjectName(QStringLiteral("base-city-section"));
    city->addWidget(new CityPicture(ctx.repo, ctx.base, std::nullopt, 150, city));
    if (const auto credit = ctx.base.cityPhotoCredit()) {
        auto* line = new QLabel(credit->line(), city);
        line->setProperty("textStyle", QStringLiteral("labelSmall"));
        city->addWidget(line);
    }
    auto* cityButtons = new QWidget(city);
    auto* cb = new QHBoxLayout(cityButtons);
    cb->setContentsMargins(0, 0, 0, 0);
    auto* own = new QPushButton(materialIcon(QStringLiteral("upload")), QStringLiteral("Choose own picture"), cityButtons);
    own->setObjectName(QStringLiteral("base-city-own"));
    QObject::connect(own, &QPushButton::clicked, own,
                     [own, store = ctx.store(), id = ctx.id()] { baseEditorPickCityPhoto(QPointer<QWidget>(own), store, id); });
    auto* again = new QPushButton(materialIcon(QStringLiteral("travel_explore")), QStringLiteral("Find online again"), cityButtons);
    again->setObjectName(QStringLiteral("base-city-again"));
    // Only the lookup is cleared, which takes away the manual mark; the stored picture itself is
    // not touched by this write.
    QObject::connect(again, &QPushButton::clicked, again, [write = ctx.write] { write(QStringLiteral("cityPhotoLookup"), nullptr); });
    cb->addWidget(own);
    cb->addWidget(again);
    cb->addStretch();
    city->addWidget(cityButtons);
    return city;
}

QWidget* baseEditorMeteoCard(const BaseEditorContext& ctx)
{
    auto* meteo = new SectionCard(QStringLiteral("Meteo e AIS"), {.subtitle = QStringLiteral("Stations used for METAR, TAF and NOTAM of this base."), .icon = QStringLiteral("cloud")});
    meteo->setObjectName(QStringLiteral("base-meteo"));
    auto* icaos = new AutoField(ctx.base.icaos().join(QStringLiteral(", ")),
                                ctx.writer(QStringLiteral("icaos"), [](const QString& t) {
                                    // The typed list replaces the stored one as a whole, in the
                                    // typed order: "libf, liba" is stored as LIBF and LIBA. An
                                    // emptied field gives an empty array, not null.
                                    JsonArray out;
                                    for (const QString& c : BaseEditor::parseIcaos(t)) out.push_back(toJson(c));
                                    return Json(std::move(out));
                                }),
                                {.label = QStringLiteral("ICAO stations"), .hint = QStringLiteral("LIBF, LIBA, LIBR, LIBD")});
    icaos->setObjectName(QStringLiteral("base-icaos"));
    meteo->addWidget(icaos);
    auto* sigwx = new AutoField(ctx.base.sigwxUrls().join(u'\n'),
                                ctx.writer(QStringLiteral("sigwxUrls"), [](const QString& t) {
                                    // Blank lines and lines that are not web addresses are dropped
                                    // without a message, and the remaining ones keep their order.
                                    // The stored list is shown again one per line, so it survives
                                    // a round trip through the field.
                                    JsonArray out;
                                    // The server downloads them: web addresses only.
                                    for (const QString& line : t.split(u'\n'))
                                        if (const QString v = line.trimmed(); !v.isEmpty() && BaseEditor::isWebAddress(v)) out.push_back(toJson(v));
                                    return Json(std::move(out));
                                }),
                                {.label = QStringLiteral("Significant weather chart image URLs (one per line)"),
                                 .helperText = QStringLiteral("Images (PNG/JPEG) downloaded by the server and added to the report"), .lines = 4});
    sigwx->setObjectName(QStringLiteral("base-sigwx"));
    meteo->addWidget(sigwx);
    return meteo;
}

// One row shows the name and MHz text, with callsign and note below them when they are filled, and
// offers to change or remove the entry.
QWidget* baseEditorFrequencyRow(QPointer<Repo> store, const CompanyFrequency& f, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("base-frequency-") + f.id());
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(f.name().trimmed() + QStringLiteral(" · ") + f.mhz().trimmed(), row));
    QStringList sub;
    if (!f.callsign().trimmed().isEmpty()) sub << f.callsign().trimmed();
    if (!f.note().trimmed().isEmpty()) sub << f.note().trimmed();
    if (!sub.isEmpty()) {
        auto* s = new QLabel(sub.join(QStringLiteral(" · ")), row);
        s->setProperty("muted", true);
        texts->addWidget(s);
    }
    h->addLayout(texts, 1);
    // The frequency is a reference into a list that ends with the card's loop, so the handlers get
    // copies of its id and name.
    const QString fid = f.id(), fname = f.name().trimmed();
    auto* change = new QPushButton(QStringLiteral("Change"), row);
    QObject::connect(change, &QPushButton::clicked, change, [change, store, fid] {
        if (store) editFrequency(change, *store, fid);
    });
    h->addWidget(change);
    auto* remove = new QPushButton(QStringLiteral("Remove"), row);
    remove->setObjectName(QStringLiteral("base-frequency-remove"));
    QObject::connect(remove, &QPushButton::clicked, remove, [remove, store, fid, fname] {
        AdminEdit::confirmRemoval(QPointer<QWidget>(remove), QStringLiteral("Remove ") + fname + QStringLiteral("?"), QStringLiteral("It disappears for everybody."),
                                  [store, fid] {
                                      // Here a whole record is removed, not a field of the base.
                                      // The store is tested inside the handler because it runs
                                      // only after the question has been answered.
                                      if (store) store->remove(QStringLiteral("frequency"), fid);
                                  });
    });
    h->addWidget(remove);
    return row;
}

QWidget* baseEditorFrequenciesCard(const BaseEditorContext& ctx)
{
    auto* freqs = new SectionCard(QStringLiteral("Frequencies"),
                                  {.subtitle = QStringLiteral("Radio frequencies of this base, shown with its aerodrome on the Frequencies tab."),
                                   .icon = QStringLiteral("settings_input_antenna")});
    freqs->setObjectName(QStringLiteral("base-frequencies"));
    for (const CompanyFrequency& f : FrequencyLookups::baseFrequencies(ctx.repo, ctx.id())) freqs->addWidget(baseEditorFrequencyRow(ctx.store(), f, freqs));
    auto* addFreq = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add frequency"), freqs);
    addFreq->setObjectName(QStringLiteral("base-frequency-add"));
    // No frequency id means a new entry, and the base's id is passed along with it. The Change
    // button of a row does the reverse and passes only the id of an existing frequency.
    QObject::connect(addFreq, &QPushButton::clicked, addFreq, [addFreq, store = ctx.store(), id = ctx.id()] {
        if (store) editFrequency(addFreq, *store, std::nullopt, id);
    });
    freqs->addWidget(addFreq);
    return freqs;
}

// Assembles the cards in page order. Editing and removal hang on separate rights: AdminEditPage
// disables the body for people who may not manage bases, while the removal button is added only
// when FleetRules::canChange agrees.
QWidget* baseEditorBody(Repo& repo, const Base& base)
{
    const auto me = repo.signedInPerson();
    const bool mayRemove = FleetRules::canChange(me);
    const BaseEditorContext ctx{.repo = repo, .base = base, .name = base.name(),
                                .write = {.store = &repo, .id = base.id()}};
    auto* body = new PageBody(720);
    body->addWidget(baseEditorMainCard(ctx));
    body->addWidget(baseEditorLogoCard(ctx));
    body->addWidget(baseEditorCityCard(ctx));
    body->addWidget(baseEditorMeteoCard(ctx));
    body->addWidget(baseEditorFrequenciesCard(ctx));
    if (mayRemove) {
        AdminEdit::addRemoveButton(body, QStringLiteral("base-remove"), QStringLiteral("Remove base"), QStringLiteral("Remove ") + ctx.name + u'?',
                                   QStringLiteral("The base disappears from the app. Documents already generated stay in their folders."),
                                   repo, Base::recordType, ctx.id());
    }
    // The stretch takes up spare height below the last row, so that the cards are not pulled apart
    // on a tall window.
    body->columnLayout()->addStretch();
    return body;
}

} // namespace

// The builder keeps the id and looks the base up at each build, so the title follows a rename and
// a base that has been removed turns into a hint. The shared managesBases rule decides whether the
// body is editable.
BaseEditor::BaseEditor(Repo& repo, const QString& baseId, QWidget* parent)
    : AdminEditPage(
          repo, QStringLiteral("base-editor"),
          [&repo, baseId](PageScaffold* scaffold) -> QWidget* {
              const std::optional<Base> base = Lookups::base(repo, baseId);
              if (!base) {
                  scaffold->setTitle(QString());
                  return new EmptyHint(QStringLiteral("error_outline"), QStringLiteral("Base not found"));
              }
              scaffold->setTitle(base->name());
              return baseEditorBody(repo, *base);
          },
          AdminEdit::managesBases, parent)
{
}

// Reads a latitude and a longitude separated by commas, semicolons or spaces. "41.4329, 15.5350"
// gives two parts and is accepted. Decimal commas are not understood: "41,4329 15,5350" falls into
// four parts and gives none.
std::optional<std::pair<double, double>> BaseEditor::parsePosition(const QString& typed)
{
    static const QRegularExpression split(QStringLiteral("[,;\\s]+"));
    const QStringList parts = typed.split(split, Qt::SkipEmptyParts);
    if (parts.size() != 2) return std::nullopt;
    bool okLat = false, okLon = false;
    const double lat = QLocale::c().toDouble(parts[0], &okLat);
    const double lon = QLocale::c().toDouble(parts[1], &okLon);
    // Finite values are demanded separately because a NaN compares false with both limits and
    // would pass the range test. The limits themselves, 90 and 180 degrees, are still accepted.
    if (!okLat || !okLon || !std::isfinite(lat) || !std::isfinite(lon) || std::abs(lat) > 90 || std::abs(lon) > 180) return std::nullopt;
    return std::pair{lat, lon};
}

// Splits at spaces, line breaks, commas and semicolons and puts the pieces in capitals. Order and
// repeats are kept, and the length of a code is not checked: "libf,,liba libf" gives LIBF, LIBA,
// LIBF.
QStringList BaseEditor::parseIcaos(const QString& typed)
{
    static const QRegularExpression split(QStringLiteral("[\\s,;]+"));
    QStringList out;
    for (const QString& piece : typed.split(split, Qt::SkipEmptyParts))
        if (const QString c = piece.trimmed().toUpper(); !c.isEmpty()) out << c;
    return out;
}

// Accepts http and https addresses that name a host. Strict mode makes Qt reject malformed text
// where the default mode would try to repair it. A bare host name has no scheme and fails, as does
// a file address or a scheme with no host after it.
bool BaseEditor::isWebAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}
