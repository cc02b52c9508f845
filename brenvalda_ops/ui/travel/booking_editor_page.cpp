/*
 * Edits one booking of a trip in memory and writes it back into the trip's list of bookings on
 * save. The typed texts, files and chosen hotel live in members, while the widgets are thrown away
 * and made again by rebuild() whenever the means, the hotel or the files change. Typing goes
 * straight into texts_, so a rebuild loses nothing. save() turns the texts into a booking, merges
 * it into the trip as it is stored at that moment, and closes the page.
 */
#include "ui/travel/booking_editor_page.h"

#include "model/ids.h"
#include "model/lookups.h"
#include "model/number.h"
#include "services/repo.h"
#include "travel/stay.h"
#include "ui/travel/travel_actions.h"
#include "ui/travel/travel_file_chips.h"
#include "ui/travel/travel_parts.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The order here is the order of the chips.
const QList<TravelMeans> bookingEditorMeans{TravelMeans::train,  TravelMeans::plane,      TravelMeans::bus,
                                            TravelMeans::ferry,  TravelMeans::ownCar,     TravelMeans::companyCar,
                                            TravelMeans::taxi,   TravelMeans::hotel,      TravelMeans::other};

// Joins a date and a time with a space and leaves out an empty part, so that no stray space
// remains: "2026-10-21" and "08:10" give "2026-10-21 08:10", while an empty time gives the date
// alone.
QString bookingEditorJoin(const QString& a, const QString& b)
{
    QStringList parts{a, b};
    parts.removeAll(QString());
    return parts.join(u' ');
}

} // namespace

BookingEditorPage::BookingEditorPage(Repo& repo, const Trip& trip, std::optional<TravelBooking> booking,
                                     std::optional<TravelMeans> means, QWidget* parent)
    : QWidget(parent), repo_(repo), trip_(trip.record()), booking_(std::move(booking))
{
    setObjectName(QStringLiteral("booking-editor"));
    // An existing booking decides the means first, then the means asked for by the caller, then
    // the trip's own, and train when none of them is there.
    means_ = booking_ ? booking_->means : means ? *means : trip.means().value_or(TravelMeans::train);
    // The keys of texts_ are shared by this block, addBookingFields(), pickHotel() and save(). A
    // key spelled differently in one of them would show or save an empty text. Missing nights or
    // cost become an empty text.
    if (booking_) {
        const TravelBooking& b = *booking_;
        texts_ = {{"carrier", b.carrier}, {"from", b.from},       {"to", b.to},           {"departs", b.departs},
                  {"arrives", b.arrives}, {"reference", b.reference}, {"seat", b.seat},   {"address", b.address},
                  {"notes", b.notes},     {"nights", b.nights ? b.nights->toText() : QString()},
                  {"cost", b.cost ? b.cost->toText() : QString()}};
        files_ = b.files;
        hotelId_ = b.hotelId;
    } else if (means_ == TravelMeans::hotel) {
        // A new hotel booking starts with the trip's end date as check-in, since departs doubles
        // as the check-in day of a hotel. The other fields stay empty until a hotel is picked or
        // typed.
        texts_[QStringLiteral("departs")] = trip.endDate();
    } else {
        texts_[QStringLiteral("from")] = TravelLookups::tripPlace(repo_, trip.fromBaseId(), trip.fromPlace(), trip.fromSimId());
        texts_[QStringLiteral("to")] = TravelLookups::tripPlace(repo_, trip.toBaseId(), trip.toPlace(), trip.toSimId());
        texts_[QStringLiteral("departs")] = bookingEditorJoin(trip.date(), trip.time());
        texts_[QStringLiteral("arrives")] = bookingEditorJoin(trip.endDate(), trip.endTime());
    }
    auto* body = new PageBody(640);
    column_ = body->columnLayout();
    auto* scaffold = new PageScaffold(booking_ ? QStringLiteral("Booking") : QStringLiteral("New booking"), body);
    auto* top = new QPushButton(QStringLiteral("Save"));
    top->setObjectName(QStringLiteral("booking-save-top"));
    top->setFlat(true);
    connect(top, &QPushButton::clicked, this, [this] { save(); });
    scaffold->addAction(top);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
    // Comes last because rebuild() needs column_, means_ and the texts to be set.
    rebuild();
}

QString BookingEditorPage::field(const QString& key) const { return texts_.value(key); }

// Unlike typing, a text set from code has to rebuild, as the existing line edits do not follow
// texts_.
void BookingEditorPage::setField(const QString& key, const QString& text)
{
    texts_[key] = text;
    rebuild();
}

// The texts of the former means stay in texts_, so going from train to hotel and back brings the
// seat and the places back. save() drops the ones that do not fit the final means.
void BookingEditorPage::setMeans(TravelMeans means)
{
    means_ = means;
    rebuild();
}

void BookingEditorPage::pickHotel(const QString& hotelId)
{
    const std::optional<Hotel> hotel = TravelLookups::hotel(repo_, hotelId);
    // An id that finds no hotel changes nothing.
    if (!hotel) return;
    hotelId_ = hotel->id();
    texts_[QStringLiteral("carrier")] = hotel->name();
    texts_[QStringLiteral("address")] = hotel->address();
    const std::optional<Number> nights = Numbers::parse(texts_.value(QStringLiteral("nights")));
    // The cost is worked out only at the moment of picking and only when both the price and the
    // nights are known: 95 a night for 3 nights gives 285. Otherwise the cost already typed stays.
    if (const std::optional<Number> price = hotel->pricePerNight(); price && nights)
        texts_[QStringLiteral("cost")] = Number(price->toDouble() * nights->toDouble()).toText();
    rebuild();
}

void BookingEditorPage::rebuild()
{
    // The old content is deleted later, not at once, because a call may still be running that
    // began in one of its widgets. column_ outlives it and takes the new content.
    if (content_) content_->deleteLater();
    content_ = new QWidget;
    auto* l = new QVBoxLayout(content_);
    l->setContentsMargins(0, 0, 0, 0);
    const bool hotel = means_ == TravelMeans::hotel;

    l->addWidget(meansChips());
    if (hotel) addHotelChoice(l);
    addBookingFields(l, hotel);
    l->addWidget(fileChips());
    auto* button = new QPushButton(materialIcon(QStringLiteral("check")), QStringLiteral("Save booking"));
    button->setObjectName(QStringLiteral("booking-save"));
    button->setProperty("filled", true);
    connect(button, &QPushButton::clicked, this, [this] { save(); });
    l->addWidget(button);
    column_->addWidget(content_);
}

QWidget* BookingEditorPage::meansChips()
{
    auto* chips = new QWidget;
    auto* cl = new QHBoxLayout(chips);
    cl->setContentsMargins(0, 0, 0, 0);
    for (TravelMeans m : bookingEditorMeans) {
        auto* chip = new QToolButton;
        chip->setObjectName(QStringLiteral("booking-means-") + key(m));
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        chip->setIcon(materialIcon(meansIcon(m)));
        chip->setText(label(m));
        chip->setCheckable(true);
        chip->setChecked(m == means_);
        cl->addWidget(chip);
        // setMeans() rebuilds and so replaces this very chip. The zero timer lets the click finish
        // first, and with the page as context it does not fire once the page is gone.
        connect(chip, &QToolButton::clicked, this, [this, m] { QTimer::singleShot(0, this, [this, m] { setMeans(m); }); });
    }
    cl->addStretch();
    return chips;
}

// The bookable hotels of the trip's base, as chips; nothing when it has none.
void BookingEditorPage::addHotelChoice(QVBoxLayout* l)
{
    // Wraps the copied record again, because the page keeps the record and not the Trip it was
    // given.
    const Trip trip(trip_);
    const QList<Hotel> hotels = StayHotels::bookableHotels(repo_, trip.toBaseId());
    if (hotels.isEmpty()) return;
    const std::optional<Base> base = Lookups::base(repo_, trip.toBaseId());
    l->addWidget(new QLabel(QStringLiteral("Hotels of ") + (base ? base->name() : QStringLiteral("the base"))));
    auto* row = new QWidget;
    auto* rl = new QHBoxLayout(row);
    rl->setContentsMargins(0, 0, 0, 0);
    for (const Hotel& h : hotels) {
        auto* chip = new QToolButton;
        chip->setObjectName(QStringLiteral("booking-hotel-") + h.id());
        chip->setText(h.name());
        chip->setCheckable(true);
        // With no hotel chosen hotelId_ is empty and equals no id, so no chip is checked.
        chip->setChecked(hotelId_ == h.id());
        rl->addWidget(chip);
        // Deferred for the same reason as the means chips: pickHotel() rebuilds the row that holds
        // the chip.
        connect(chip, &QToolButton::clicked, this, [this, id = h.id()] { QTimer::singleShot(0, this, [this, id] { pickHotel(id); }); });
    }
    rl->addStretch();
    l->addWidget(row);
}

void BookingEditorPage::addBookingFields(QVBoxLayout* l, bool hotel)
{
    // Makes one labelled line edit bound to a key of texts_. It listens to textEdited, which
    // reports the user's typing only, and does not rebuild, so the field keeps its focus and
    // cursor.
    const auto add = [&](const char* key, const QString& label, const QString& hint = {}, const QString& prefix = {}) {
        const QString k = QString::fromLatin1(key);
        auto* e = new QLineEdit(texts_.value(k));
        e->setObjectName(QStringLiteral("booking-") + k);
        e->setPlaceholderText(hint);
        connect(e, &QLineEdit::textEdited, this, [this, k](const QString& t) { texts_[k] = t; });
        l->addWidget(TravelParts::labelled(label, e, prefix));
    };
    // A hotel reuses carrier for its name and departs for the check-in; from, to, arrives and seat
    // are not offered.
    if (hotel) {
        add("carrier", QStringLiteral("Hotel"));
        add("address", QStringLiteral("Address"));
        add("departs", QStringLiteral("Check-in"), QStringLiteral("2026-10-21"));
        add("nights", QStringLiteral("Nights"));
        add("reference", QStringLiteral("Booking code"));
    } else {
        add("carrier", QStringLiteral("Company"), QStringLiteral("A railway or an airline"));
        add("from", QStringLiteral("From"));
        add("to", QStringLiteral("To"));
        add("departs", QStringLiteral("Departs"), QStringLiteral("2026-10-21 08:10"));
        add("arrives", QStringLiteral("Arrives"), QStringLiteral("2026-10-21 11:40"));
        add("seat", QStringLiteral("Seat"));
        add("reference", QStringLiteral("Booking code, train or flight number"));
    }
    add("cost", QStringLiteral("Cost"), {}, QStringLiteral("€ "));
    add("notes", QStringLiteral("Notes"));
}

QWidget* BookingEditorPage::fileChips()
{
    // The first callback removes a file, the second adds one. Both change files_ and then rebuild,
    // since the chips are made from the list as it was.
    return new TravelFileChips(
        repo_, files_,
        [this](const TravelFile& f) {
            QList<TravelFile> kept;
            // Files are told apart by their blob, so two entries with the same blob go together.
            for (const TravelFile& x : files_)
                if (x.blob != f.blob) kept << x;
            files_ = kept;
            QTimer::singleShot(0, this, [this] { rebuild(); });
        },
        [this] {
            // The page and the repo are parameters, not captures: parameters live in the
            // coroutine's frame, while the captures of this temporary lambda would be gone after
            // the first wait. The QPointer tells afterwards whether the page was closed during the
            // choice.
            [](QPointer<BookingEditorPage> page, Repo& repo) -> QCoro::Task<> {
                const std::optional<TravelFile> file = co_await TravelActions::pickTravelFile(page, repo);
                if (!page || !file) co_return;
                page->files_.append(*file);
                page->rebuild();
            }(this, repo_);
        });
}

void BookingEditorPage::save()
{
    const bool hotel = means_ == TravelMeans::hotel;
    const auto t = [this](const char* key) { return texts_.value(QString::fromLatin1(key)).trimmed(); };
    TravelBooking b;
    // An edited booking keeps its id, by which it is found in the list below; a new one gets a
    // fresh id.
    b.id = booking_ ? booking_->id : newId();
    b.means = means_;
    b.carrier = t("carrier");
    // Texts left over from another means are dropped here: a hotel has no from, to or seat, and
    // the others have no address, nights or hotel id.
    b.from = hotel ? QString() : t("from");
    b.to = hotel ? QString() : t("to");
    b.departs = t("departs");
    b.arrives = t("arrives");
    b.reference = t("reference");
    b.seat = hotel ? QString() : t("seat");
    b.address = hotel ? t("address") : QString();
    b.nights = hotel ? Numbers::parse(t("nights")) : std::nullopt;
    // A cost that does not parse is saved as no cost, without a message.
    b.cost = Numbers::parse(t("cost"));
    b.notes = t("notes");
    b.hotelId = hotel ? hotelId_ : std::nullopt;
    b.files = files_;

    // The trip is read again, so bookings stored while the page was open are kept. The copy from
    // the opening serves only when the trip is no longer found.
    const std::optional<Trip> stored = TravelLookups::trip(repo_, trip_.id);
    const Trip trip = stored ? *stored : Trip(trip_);
    JsonArray list;
    bool replaced = false;
    // The whole list is written, with the edited booking in its old place: A, B, C with B edited
    // gives A, new B, C. A booking whose id is not in the list goes to the end.
    for (const TravelBooking& x : trip.bookings()) {
        if (x.id == b.id) {
            list.push_back(Json(b.toJson()));
            replaced = true;
        } else {
            list.push_back(Json(x.toJson()));
        }
    }
    if (!replaced) list.push_back(Json(b.toJson()));
    FieldChanges c{{QStringLiteral("bookings"), Json(list)}};
    // Booking something for a trip that is still proposed accepts it as well; other states are
    // left as they are.
    if (trip.state() == TripState::proposed) c.set(QStringLiteral("status"), Json("accepted"));
    TravelActions::saveTrip(repo_, trip_.id, c);
    popPage(this);
}
