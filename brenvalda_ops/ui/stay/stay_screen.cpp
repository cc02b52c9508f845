/*
 * Lists the places to stay by kind and holds the two dialogs that edit them. StayScreen::build
 * makes one card for each kind and placeTile fills it; a person who may manage travel also gets
 * the buttons that open editStayPlace and editStayRoom. Both dialogs are coroutines: they read the
 * stored record, build the fields, wait for the dialog to end and then write to the repo from
 * which the screen is drawn. The helpers in stayEditParts tie widgets to local variables of these
 * coroutines by reference, so those variables have to live as long as the dialog is in use.
 */
#include "ui/stay/stay_screen.h"

#include "model/ids.h"
#include "model/lookups.h"
#include "model/number.h"
#include "model/person.h"
#include "services/repo.h"
#include "travel/travel.h"
#include "ui/mission/mission_map_host.h"
#include "ui/stay/stay_booking_list_page.h"
#include "ui/widgets/muted_label.h"
#include "ui/stay/stay_picker.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Turns the end of a dialog into a result that can be awaited: true when accepted, false
// otherwise. destroyed is connected too, because a dialog deleted while open need not emit
// finished, and the waiting coroutine would never go on. After a normal close destroyed can follow
// finished, so complete may be called again with false; the first value is the one that has to
// hold.
ModalResult<bool> stayScreenOpen(QDialog* dialog)
{
    ModalResult<bool> result;
    QObject::connect(dialog, &QDialog::finished, dialog, [result](int code) { result.complete(code == QDialog::Accepted); });
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(false); });
    dialog->open();
    return result;
}

// Five decimals are about a metre of latitude: 47.123456 and 8.5 give "47.12346, 8.50000". With
// either half missing the text is empty, and the callers take that as their sign to show other
// words or nothing.
QString stayScreenPosition(std::optional<double> lat, std::optional<double> lon)
{
    if (!lat || !lon) return {};
    return QString::number(*lat, 'f', 5) + QStringLiteral(", ") + QString::number(*lon, 'f', 5);
}

// Blank text becomes a JSON null, so a cleared field is not stored as an empty string; " Bern " is
// stored as "Bern".
Json stayScreenText(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? Json() : toJson(t);
}

// With nobody signed in the answer is no. build asks again on each run, so the buttons follow
// whoever is signed in at that time.
bool stayScreenMayEdit(const Repo& repo)
{
    const std::optional<Person> me = repo.signedInPerson();
    return me && PersonTravel::canManageTravel(*me);
}

} // namespace

// ---------------------------------------------------------------------------------------------

StayScreen::StayScreen(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("stay-screen"));
    builder_ = new RepoBuilder(repo_, [this] { return build(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(QStringLiteral("Stay"), builder_));
}

// Rebuilds only when the width crosses 900: from 850 to 950 it does, from 950 to 1000 it does not.
// wide_ is set by build alone, so it tells which layout is on the screen now.
void StayScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if ((event->size().width() >= 900) != wide_) builder_->scheduleRebuild();
}

// Builds the tile of one place: name, address line, details and notes, then the buttons, then the
// rooms. Lines with nothing to say are left out instead of being shown empty.
QWidget* StayScreen::placeTile(const StayPlace& place, bool editor)
{
    auto* tile = new QWidget;
    tile->setObjectName(QStringLiteral("stay-place-") + place.id);
    auto* outer = new QVBoxLayout(tile);
    outer->setContentsMargins(0, 4, 0, 4);
    // No hotel is looked up for a base, so the tests on hotel below leave out its phone, price,
    // notes and Edit button. A place whose record is not found is treated alike.
    const std::optional<Hotel> hotel = place.kind == StayKind::base ? std::nullopt : TravelLookups::hotel(repo_, place.id);
    QStringList details;
    // get finds a record by its id alone, so the type is checked as well. An id that leads
    // nowhere, or to another type of record, adds no "Near" detail.
    if (place.baseId)
        if (const SyncRecord* b = repo_.get(*place.baseId); b && b->type == QLatin1String("base"))
            details << QStringLiteral("Near ") + b->str("name").value_or(QString());
    if (hotel) {
        if (!hotel->phone().isEmpty()) details << hotel->phone();
    }
    if (!place.email.isEmpty()) details << place.email;
    if (hotel)
        if (const std::optional<Number> price = hotel->pricePerNight())
            details << QStringLiteral("€ ") + price->toText() + QStringLiteral(" / night");
    auto* row = new QHBoxLayout;
    auto* col = new QVBoxLayout;
    auto* name = new QLabel(place.name);
    name->setObjectName(QStringLiteral("stay-place-name"));
    col->addWidget(name);
    if (!place.where().isEmpty()) col->addWidget(mutedLabel(place.where(), QStringLiteral("stay-place-where")));
    if (!details.isEmpty()) col->addWidget(mutedLabel(details.join(QStringLiteral(" · ")), QStringLiteral("stay-place-details")));
    if (hotel && !hotel->notes().isEmpty()) col->addWidget(mutedLabel(hotel->notes(), QStringLiteral("stay-place-notes")));
    row->addLayout(col, 1);
    if (editor && place.kind == StayKind::hotel) {
        auto* list = iconButton(QStringLiteral("stay-booking-list"), QStringLiteral("forward_to_inbox"),
                                QStringLiteral("Booking list for the hotel"));
        // The click comes after this function has returned, so the handler takes a copy of the id
        // and not a reference to place.
        connect(list, &QToolButton::clicked, this, [this, id = place.id] { pushPage(this, new StayBookingListPage(repo_, id)); });
        row->addWidget(list);
    }
    if (editor && hotel) {
        auto* edit = iconButton(QStringLiteral("stay-edit"), QStringLiteral("edit"), QStringLiteral("Edit"));
        // Read out among the other places' buttons: which it edits.
        edit->setAccessibleName(QStringLiteral("Edit ") + place.name);
        connect(edit, &QToolButton::clicked, this, [this, id = place.id] { editStayPlace(this, repo_, id); });
        row->addWidget(edit);
    }
    outer->addLayout(row);
    // The kind decides whether rooms are shown, and the test on hotel is needed because the loop
    // and the Add button read from it.
    if (place.kind == StayKind::privateAccommodation && hotel) {
        for (const StayRoom& room : HotelStay::rooms(*hotel)) {
            auto* r = new QWidget;
            r->setObjectName(QStringLiteral("stay-room-") + room.id);
            auto* rl = new QHBoxLayout(r);
            rl->setContentsMargins(16, 0, 0, 0);
            rl->addWidget(new IconLabel(QStringLiteral("subdirectory_arrow_right"), 18));
            auto* rc = new QVBoxLayout;
            auto* rn = new QLabel(room.name);
            rn->setObjectName(QStringLiteral("stay-room-title"));
            rc->addWidget(rn);
            if (const QString pos = stayScreenPosition(room.lat, room.lon); !pos.isEmpty())
                rc->addWidget(mutedLabel(pos, QStringLiteral("stay-room-position")));
            rl->addLayout(rc, 1);
            if (editor) {
                auto* edit = iconButton(QStringLiteral("stay-room-edit"), QStringLiteral("edit"), QStringLiteral("Edit the room"));
                edit->setIconSize({20, 20});
                // The room goes along as a copy, which may be out of date by the time it is
                // edited. editStayRoom uses its id to find the present entry when saving.
                connect(edit, &QToolButton::clicked, this, [this, id = hotel->id(), room] { editStayRoom(this, repo_, id, room); });
                rl->addWidget(edit);
            }
            outer->addWidget(r);
        }
        if (editor) {
            auto* add = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Add a room"));
            add->setObjectName(QStringLiteral("stay-add-room-") + place.id);
            add->setFlat(true);
            connect(add, &QPushButton::clicked, this, [this, id = hotel->id()] { editStayRoom(this, repo_, id); });
            outer->addWidget(add, 0, Qt::AlignLeft);
        }
    }
    return tile;
}

// Makes the cards first and picks the layout afterwards: side by side from a width of 900, one
// below the other under that. Both layouts thus show the same cards in the same order.
QWidget* StayScreen::build()
{
    wide_ = width() >= 900;
    const bool editor = stayScreenMayEdit(repo_);
    QList<SectionCard*> cards;
    for (StayKind kind : {StayKind::base, StayKind::hotel, StayKind::privateAccommodation}) {
        // Bases get no Add button even for an editor, as they come from the Base tab. add then
        // stays null, just as it does for a person who may not edit.
        QToolButton* add = nullptr;
        if (editor && kind != StayKind::base) {
            add = iconButton(QStringLiteral("stay-add-") + key(kind), QStringLiteral("add"),
                             kind == StayKind::hotel ? QStringLiteral("Add a hotel") : QStringLiteral("Add private accommodation"));
            connect(add, &QToolButton::clicked, this, [this, kind] { editStayPlace(this, repo_, std::nullopt, kind); });
        }
        auto* card = new SectionCard(label(kind), {.subtitle = kind == StayKind::base ? QStringLiteral("From the Base tab") : QString(),
                                                   .icon = stayKindIcon(int(kind)), .trailing = add});
        card->setObjectName(QStringLiteral("stay-") + key(kind));
        const QList<StayPlace> places = StayLookups::stayPlaces(repo_, {.kind = kind});
        if (places.isEmpty())
            card->addWidget(mutedLabel(kind == StayKind::hotel ? QStringLiteral("No hotels yet") : QStringLiteral("None yet"),
                                             QStringLiteral("stay-none")));
        for (const StayPlace& p : places) card->addWidget(placeTile(p, editor));
        cards << card;
    }
    if (wide_) {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        auto* row = new QWidget;
        auto* l = new QHBoxLayout(row);
        // Equal stretch makes the columns equally wide, and AlignTop keeps a short card from being
        // drawn out to the height of the longest.
        for (SectionCard* c : cards) l->addWidget(c, 1, Qt::AlignTop);
        scroll->setWidget(row);
        return scroll;
    }
    auto* body = new PageBody(760);
    for (SectionCard* c : cards) body->addWidget(c);
    return body;
}

// ---------------------------------------------------------------------------------------------

namespace stayEditParts {

// A labelled line edit, with a prefix in front of it when one is given.
QLineEdit* field(QVBoxLayout* l, const char* key, const QString& label, const QString& initial, const QString& prefix = {})
{
    l->addWidget(new QLabel(label));
    auto* e = new QLineEdit(initial);
    e->setObjectName(QStringLiteral("stay-place-") + QString::fromLatin1(key));
    if (prefix.isEmpty()) {
        l->addWidget(e);
    } else {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(prefix));
        row->addWidget(e, 1);
        l->addLayout(row);
    }
    return e;
}

// The place's position with the button that picks it on the map; the pick fills an empty address and city.
void addPlacePosition(QVBoxLayout* l, AskDialog* dialog, const Repo& store, QLineEdit* name, QLineEdit* address, QLineEdit* city,
                      std::optional<double>& lat, std::optional<double>& lon)
{
    auto* positionRow = new QHBoxLayout;
    auto* position = new QLabel;
    position->setObjectName(QStringLiteral("stay-place-position"));
    // Reads lat and lon through references, so each call shows their values at that moment. The
    // variables belong to editStayPlace, which saves whatever they hold at the end.
    const auto showPosition = [position, &lat, &lon] {
        const QString p = stayScreenPosition(lat, lon);
        position->setText(p.isEmpty() ? QStringLiteral("No position on the map") : p);
    };
    showPosition();
    positionRow->addWidget(position, 1);
    auto* pickOnMap = new QPushButton(materialIcon(QStringLiteral("map")), QStringLiteral("Pick on the map"));
    pickOnMap->setObjectName(QStringLiteral("stay-place-map"));
    positionRow->addWidget(pickOnMap);
    l->addLayout(positionRow);
    QObject::connect(pickOnMap, &QPushButton::clicked, dialog, [=, &store, &lat, &lon] {
        // This coroutine is a lambda without captures on purpose: parameters are kept in the
        // coroutine's frame, whereas captures belong to the lambda object, which is gone once the
        // first wait hands control back.
        [](QPointer<QWidget> d, const Repo& store, QLineEdit* name, QLineEdit* address, QLineEdit* city, std::optional<double>* lat,
           std::optional<double>* lon, std::function<void()> show) -> QCoro::Task<> {
            const QString n = name->text().trimmed();
            std::optional<GeoPoint> start;
            if (*lat && *lon) start = GeoPoint{**lat, **lon};
            const QString title = QStringLiteral("Where is ") + (n.isEmpty() ? QStringLiteral("it") : n) + u'?';
            const std::optional<PickedPlace> picked = co_await MissionPlacePick::place(d, store, title, start);
            // The line edits belong to the dialog, so they and the position are touched only once
            // d is known to be alive. Leaving the map without a pick also ends here and keeps the
            // old position.
            if (!d || !picked) co_return;
            *lat = picked->point.lat;
            *lon = picked->point.lon;
            // Address and city are judged one by one: with a city typed and no address, only the
            // address is filled in. Text made of spaces counts as empty.
            if (address->text().trimmed().isEmpty() && !picked->address.isEmpty()) address->setText(picked->address);
            if (city->text().trimmed().isEmpty() && !picked->city.isEmpty()) city->setText(picked->city);
            show();
        }(dialog, store, name, address, city, &lat, &lon, showPosition);
    });
}

// Offers the bases in a combo box and keeps baseId in step with it. The first row carries an empty
// id, which the handler turns into no value.
void addBaseChoice(QVBoxLayout* l, AskDialog* dialog, Repo& repo, std::optional<QString>& baseId)
{
    l->addWidget(new QLabel(QStringLiteral("Near the base")));
    auto* base = new QComboBox;
    base->setObjectName(QStringLiteral("stay-place-base"));
    base->addItem(QStringLiteral("No base"), QString());
    for (const Base& b : Lookups::bases(repo)) base->addItem(b.name(), b.id());
    // findData gives -1 for a base that is not in the list, and max turns that into 0, the "No
    // base" row. Setting the index does not emit activated, so baseId changes only when the user
    // chooses a row.
    base->setCurrentIndex(baseId ? std::max(0, base->findData(*baseId)) : 0);
    QObject::connect(base, &QComboBox::activated, dialog, [base, &baseId](int i) {
        const QString id = base->itemData(i).toString();
        baseId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    });
    l->addWidget(base);
}

// The room's position; the map opens at the room, else at its place.
void addRoomPosition(QVBoxLayout* l, AskDialog* dialog, const Repo& store, QLineEdit* name, std::optional<double> hotelLat,
                     std::optional<double> hotelLon, std::optional<double>& lat, std::optional<double>& lon)
{
    auto* position = new QLabel;
    position->setObjectName(QStringLiteral("stay-room-position"));
    const auto showPosition = [position, &lat, &lon] {
        const QString p = stayScreenPosition(lat, lon);
        position->setText(p.isEmpty() ? QStringLiteral("No position set") : p);
    };
    showPosition();
    l->addWidget(position);
    auto* pickOnMap = new QPushButton(materialIcon(QStringLiteral("map")), QStringLiteral("Pick on the map"));
    pickOnMap->setObjectName(QStringLiteral("stay-room-map"));
    l->addWidget(pickOnMap, 0, Qt::AlignLeft);
    // The start is worked out at each click, so a second pick opens where the first one ended. It
    // takes both halves of a position: a room with lat but no lon falls back to the hotel's pair,
    // and without that pair the map gets no start.
    QObject::connect(pickOnMap, &QPushButton::clicked, dialog, [=, &store, &lat, &lon] {
        // Free of captures for the same reason as the one in addPlacePosition: what it needs after
        // the wait has to be a parameter.
        [](QPointer<QWidget> d, const Repo& store, QLineEdit* name, std::optional<GeoPoint> start, std::optional<double>* lat,
           std::optional<double>* lon, std::function<void()> show) -> QCoro::Task<> {
            const QString n = name->text().trimmed();
            const QString title = QStringLiteral("Where is ") + (n.isEmpty() ? QStringLiteral("the room") : n) + u'?';
            const std::optional<PickedPlace> picked = co_await MissionPlacePick::place(d, store, title, start);
            if (!d || !picked) co_return;
            *lat = picked->point.lat;
            *lon = picked->point.lon;
            show();
        }(dialog, store, name,
          lat && lon                 ? std::optional<GeoPoint>(GeoPoint{*lat, *lon})
          : hotelLat && hotelLon     ? std::optional<GeoPoint>(GeoPoint{*hotelLat, *hotelLon})
                                     : std::nullopt,
          &lat, &lon, showPosition);
    });
}

// "Remove" accepts the dialog with the removal asked for.
void addRemove(QVBoxLayout* l, AskDialog* dialog, const QString& key, bool& removeAsked)
{
    auto* remove = new QPushButton(QStringLiteral("Remove"));
    remove->setObjectName(key);
    remove->setFlat(true);
    QObject::connect(remove, &QPushButton::clicked, dialog, [dialog, &removeAsked] {
        // Set before accept, because accepting ends the wait of the calling coroutine, which then
        // reads the flag. Remove and Save both end as accepted, and only this flag tells them
        // apart.
        removeAsked = true;
        dialog->accept();
    });
    l->addWidget(remove, 0, Qt::AlignLeft);
}

} // namespace stayEditParts

// Edits the place with this id, or adds a new one when the id is empty or finds no hotel. kind
// counts only for a new place, as a stored one brings its own. Cancelling, a blank name or a
// context that has gone away all end without a write. repo is used after the waits and has to
// outlive them.
QCoro::Task<> editStayPlace(QWidget* context, Repo& repo, std::optional<QString> hotelId, StayKind kind)
{
    // context can be destroyed while a dialog is open, so guard is checked after each wait, before
    // context is used again or anything is written.
    QPointer<QWidget> guard(context);
    std::optional<SyncRecord> stored;
    // stored holds its own SyncRecord, so it can still be read after the waits, when h no longer
    // exists.
    if (const std::optional<Hotel> h = TravelLookups::hotel(repo, hotelId)) stored = h->record();
    const bool isNew = !stored.has_value();
    if (stored) kind = HotelStay::kind(Hotel(*stored));
    // Gives an empty string for a new place and for a field that was never set, so the line edits
    // below need no cases of their own.
    const auto text = [&](const char* key) { return stored ? stored->str(QString::fromLatin1(key)).value_or(QString()) : QString(); };
    std::optional<QString> baseId = stored ? nonBlank(stored->str("baseId")) : std::nullopt;
    std::optional<double> lat = stored ? stored->real("lat") : std::nullopt;
    std::optional<double> lon = stored ? stored->real("lon") : std::nullopt;

    const QString title = isNew ? (kind == StayKind::hotel ? QStringLiteral("New hotel") : QStringLiteral("New private accommodation")) : text("name");
    auto* dialog = new AskDialog(context, title, QStringLiteral("Save"));
    dialog->setObjectName(QStringLiteral("stay-place-dialog"));
    dialog->setMinimumWidth(420);
    auto* body = new QWidget(dialog);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    namespace parts = stayEditParts;
    QLineEdit* name = parts::field(l, "name", QStringLiteral("Name"), text("name"));
    QLineEdit* address = parts::field(l, "address", QStringLiteral("Address"), text("address"));
    QLineEdit* city = parts::field(l, "city", QStringLiteral("City"), text("city"));
    parts::addPlacePosition(l, dialog, repo, name, address, city, lat, lon);
    parts::addBaseChoice(l, dialog, repo, baseId);
    QLineEdit* phone = parts::field(l, "phone", QStringLiteral("Phone"), text("phone"));
    QLineEdit* email = parts::field(l, "email", kind == StayKind::hotel ? QStringLiteral("E-mail for bookings") : QStringLiteral("E-mail"), text("email"));
    const std::optional<Number> price = stored ? stored->number("pricePerNight") : std::nullopt;
    QLineEdit* perNight = parts::field(l, "price", QStringLiteral("Usual price per night"), price ? price->toText() : QString(), QStringLiteral("€ "));
    QLineEdit* notes = parts::field(l, "notes", QStringLiteral("Notes"), text("notes"));
    bool removeAsked = false;
    // A new place has nothing to remove, so the button appears only for a stored one.
    if (!isNew) parts::addRemove(l, dialog, QStringLiteral("stay-place-remove"), removeAsked);
    dialog->setBody(body);
    QHash<QString, QString> typed;
    // Copies the texts while the dialog is finishing, as the line edits may be gone once the wait
    // is over. Slots run in the order in which they were connected, and stayScreenOpen connects
    // its own later, so typed is filled before the coroutine can go on. This connection therefore
    // has to stay above that call.
    QObject::connect(dialog, &QDialog::finished, body, [&] {
        typed = {{"name", name->text()},   {"address", address->text()}, {"city", city->text()},       {"phone", phone->text()},
                 {"email", email->text()}, {"price", perNight->text()},  {"notes", notes->text()}};
    });
    if (isNew) name->setFocus();
    const bool accepted = (co_await stayScreenOpen(dialog)).value_or(false);
    if (!guard || !accepted) co_return;
    // Handled before the name is checked, so a place can be removed even with its name field
    // emptied. The flag can be true only for a stored place, which is why stored can be read here
    // without a test.
    if (removeAsked) {
        const QString placeName = stored->str("name").value_or(QString());
        if (!co_await confirm(context, QStringLiteral("Remove ") + placeName + u'?',
                              QStringLiteral("Trips already booked keep its name and address. Roster days that point to it show no place."),
                              QStringLiteral("Remove")) ||
            !guard)
            co_return;
        repo.remove(Hotel::recordType, stored->id);
        co_return;
    }
    const QString placeName = typed.value(QStringLiteral("name")).trimmed();
    // A name of nothing but spaces is empty after the trim and ends here, before any record is
    // written.
    if (placeName.isEmpty()) co_return;
    // Text that does not parse as a number leaves this empty, and the price is then written as
    // null.
    const std::optional<Number> perNightValue = Numbers::parse(typed.value(QStringLiteral("price")));
    // All fields go into the patch, the cleared ones as null, so an old phone number is
    // overwritten and does not stay behind. The id of a new place is made only here, so a
    // cancelled dialog uses none up.
    repo.patch(Hotel::recordType, stored ? stored->id : Hotel::newRecordId(),
                {{QStringLiteral("kind"), toJson(key(kind))},
                 {QStringLiteral("baseId"), baseId ? toJson(*baseId) : Json()},
                 {QStringLiteral("name"), toJson(placeName)},
                 {QStringLiteral("address"), stayScreenText(typed.value(QStringLiteral("address")))},
                 {QStringLiteral("city"), stayScreenText(typed.value(QStringLiteral("city")))},
                 {QStringLiteral("lat"), lat ? Json(*lat) : Json()},
                 {QStringLiteral("lon"), lon ? Json(*lon) : Json()},
                 {QStringLiteral("phone"), stayScreenText(typed.value(QStringLiteral("phone")))},
                 {QStringLiteral("email"), stayScreenText(typed.value(QStringLiteral("email")))},
                 {QStringLiteral("pricePerNight"), perNightValue ? Json(perNightValue->toDouble()) : Json()},
                 {QStringLiteral("notes"), stayScreenText(typed.value(QStringLiteral("notes")))}});
}

// Rooms are not records of their own but a list in the hotel's "rooms" field, so adding, changing
// or removing one writes the whole list again. Without a room given, a new one is added. A hotel
// that cannot be found, either before the dialog or after it, ends the work without a write.
QCoro::Task<> editStayRoom(QWidget* context, Repo& repo, QString hotelId, std::optional<StayRoom> room)
{
    QPointer<QWidget> guard(context);
    const std::optional<Hotel> hotel = TravelLookups::hotel(repo, hotelId);
    if (!hotel) co_return;
    const QString hotelName = hotel->name();
    // Read before the dialog opens and passed on by value; they serve only as the place where the
    // map starts for a room without a position.
    std::optional<double> hotelLat = hotel->record().real("lat"), hotelLon = hotel->record().real("lon");
    std::optional<double> lat = room ? room->lat : std::nullopt;
    std::optional<double> lon = room ? room->lon : std::nullopt;
    auto* dialog = new AskDialog(context, room ? room->name : QStringLiteral("New room in ") + hotelName, QStringLiteral("Save"));
    dialog->setObjectName(QStringLiteral("stay-room-dialog"));
    dialog->setMinimumWidth(380);
    dialog->actionButton()->setObjectName(QStringLiteral("stay-room-save"));
    auto* body = new QWidget(dialog);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(QStringLiteral("Room name")));
    auto* name = new QLineEdit(room ? room->name : QString());
    name->setObjectName(QStringLiteral("stay-room-name"));
    l->addWidget(name);
    stayEditParts::addRoomPosition(l, dialog, repo, name, hotelLat, hotelLon, lat, lon);
    bool removeAsked = false;
    if (room) stayEditParts::addRemove(l, dialog, QStringLiteral("stay-room-remove"), removeAsked);
    dialog->setBody(body);
    QString typed;
    // Connected ahead of stayScreenOpen, as in editStayPlace, so that typed holds the name before
    // the wait ends.
    QObject::connect(dialog, &QDialog::finished, name, [&typed, name] { typed = name->text(); });
    if (!room) name->setFocus();
    const bool accepted = (co_await stayScreenOpen(dialog)).value_or(false);
    if (!guard || !accepted) co_return;
    // Read again because the rooms may have changed while the dialog was open. Building on the
    // list from before would undo such changes to the other rooms.
    const std::optional<Hotel> now = TravelLookups::hotel(repo, hotelId);
    if (!now) co_return;
    const QList<StayRoom> rooms = HotelStay::rooms(*now);
    JsonArray list;
    if (removeAsked) {
        // Keeps every room but this one. If it has gone in the meantime, the list is written back
        // with the rooms it has. room is set here, since the Remove button is built only for an
        // existing room.
        for (const StayRoom& r : rooms)
            if (r.id != room->id) list.push_back(Json(r.toJson()));
    } else {
        const QString n = typed.trimmed();
        if (n.isEmpty()) co_return;
        const StayRoom saved{.id = room ? room->id : newId(), .name = n, .lat = lat, .lon = lon};
        // With rooms A, B and C and an edit of B, the list becomes A, the new B, C, so the order
        // is kept. A new room has an id that matches none and is added at the end; so is an edited
        // room that was removed while the dialog was open.
        bool replaced = false;
        for (const StayRoom& r : rooms) {
            const bool same = r.id == saved.id;
            replaced = replaced || same;
            list.push_back(Json((same ? saved : r).toJson()));
        }
        if (!replaced) list.push_back(Json(saved.toJson()));
    }
    // Only the rooms are in this patch, so an edit made to the hotel's other fields in the
    // meantime is not overwritten with older values.
    repo.patch(Hotel::recordType, hotelId, {{QStringLiteral("rooms"), Json(list)}});
}
