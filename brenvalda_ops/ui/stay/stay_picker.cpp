/*
 * Lets the user choose where people sleep on given nights and writes the choice into the day
 * records. pickStay reads the present stays once, builds a sheet of tiles grouped by kind, waits
 * for the sheet to close and passes the choice on to setStay. A tile closes the sheet with a place
 * id, or with an empty string for no stay; a dismissed sheet gives no value, and nothing is
 * written.
 */
#include "ui/stay/stay_picker.h"

#include "model/ids.h"
#include "services/repo.h"
#include "travel/stay.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/tap_area.h"
#include "util/dates.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QVBoxLayout>

namespace {

// Builds one row of the sheet; the selected one gets a bold title and a tick. onTap is called
// without a test, so it must hold a function: an empty std::function throws when called.
QWidget* stayPickerTile(const QString& key, const QString& icon, const QString& title, const QString& subtitle, bool selected,
                        std::function<void()> onTap)
{
    auto* tile = new TapArea;
    tile->setObjectName(key);
    tile->setProperty("selected", selected);
    auto* l = new QHBoxLayout(tile);
    l->setContentsMargins(12, 6, 12, 6);
    l->addWidget(new IconLabel(icon, 22));
    auto* col = new QVBoxLayout;
    auto* t = new QLabel(title);
    if (selected) t->setStyleSheet(QStringLiteral("font-weight: 700;"));
    col->addWidget(t);
    if (!subtitle.isEmpty()) {
        auto* s = new QLabel(subtitle);
        s->setProperty("muted", true);
        col->addWidget(s);
    }
    l->addLayout(col, 1);
    if (selected) l->addWidget(new IconLabel(QStringLiteral("check"), 20));
    QObject::connect(tile, &TapArea::tapped, tile, [onTap] { onTap(); });
    return tile;
}

} // namespace

// One date is named in full, while 3 dates give "Stay 3 nights".
QString stayPickTitle(const QStringList& dates)
{
    if (dates.size() == 1) return QStringLiteral("Stay the night of ") + formDate(dates.first());
    return QStringLiteral("Stay ") + QString::number(dates.size()) + QStringLiteral(" nights");
}

// Takes the kind as an int, so the header can do without the StayKind type. A number that matches
// no kind gets the hotel icon.
QString stayKindIcon(int kind)
{
    switch (static_cast<StayKind>(kind)) {
    case StayKind::base: return QStringLiteral("location_city");
    case StayKind::hotel: return QStringLiteral("hotel");
    case StayKind::privateAccommodation: return QStringLiteral("house");
    }
    return QStringLiteral("hotel");
}

// dates and personIds are taken by value because they are used again after the wait, when the
// caller's lists may be gone. repo is a reference and has to outlive the sheet.
QCoro::Task<bool> pickStay(QWidget* context, Repo& repo, QStringList dates, QStringList personIds)
{
    // What is set now, once before the sheet opens; null counts as a value of its own.
    QSet<QString> current;
    bool anyNone = false;
    for (const QString& person : personIds)
        for (const QString& date : dates) {
            const std::optional<QString> stay = StayLookups::stayOf(repo, person, date);
            if (stay) current.insert(*stay);
            else anyNone = true;
        }
    // Set only when all the people have the same place on all the nights. Two people both at A
    // give A; one at A and one without a stay give none, and no tile is ticked.
    const std::optional<QString> only =
        current.size() == 1 && !anyNone ? std::optional<QString>(*current.begin()) : std::nullopt;
    const QList<StayPlace> places = StayLookups::stayPlaces(repo);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("pick-stay"));
    auto* l = new QVBoxLayout(content);
    auto* title = new QLabel(stayPickTitle(dates));
    title->setObjectName(QStringLiteral("pick-stay-title"));
    title->setProperty("textStyle", QStringLiteral("titleMedium"));
    l->addWidget(title);
    // The tiles are built before the sheet exists, so their handlers refer to this pointer, which
    // is filled in further down. It lives in the coroutine's frame and so stays valid during the
    // wait.
    QPointer<BottomSheet> sheet;
    for (StayKind kind : {StayKind::base, StayKind::hotel, StayKind::privateAccommodation}) {
        QList<StayPlace> ofKind;
        for (const StayPlace& p : places)
            if (p.kind == kind) ofKind << p;
        if (ofKind.isEmpty()) continue;
        auto* heading = new QLabel(label(kind));
        heading->setObjectName(QStringLiteral("pick-stay-heading-") + key(kind));
        l->addWidget(heading);
        for (const StayPlace& p : ofKind)
            l->addWidget(stayPickerTile(QStringLiteral("pick-stay-") + p.id, stayKindIcon(int(kind)), p.name, p.where(), only == p.id,
                                        [&sheet, id = p.id] {
                                            if (sheet) sheet->close(id);
                                        }));
    }
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    l->addWidget(line);
    // This tile is built as not selected, so it has no tick even when nobody has a stay set.
    l->addWidget(stayPickerTile(QStringLiteral("pick-stay-none"), QStringLiteral("close"), QStringLiteral("No stay set"), {}, false, [&sheet] {
        if (sheet) sheet->close(QString());
    }));
    l->addStretch();
    sheet = new BottomSheet(context, content, {.maxHeightFraction = 0.6});
    const std::optional<QVariant> picked = co_await sheet->open();
    if (!picked) co_return false;
    const QString id = picked->toString();
    setStay(repo, dates, id.isEmpty() ? std::nullopt : std::optional<QString>(id), personIds);
    co_return true;
}

// stayChanges folds the people into the changes of a day, and each day it returns becomes one
// patch of that day's record.
void setStay(Repo& repo, const QStringList& dates, const std::optional<QString>& placeId, const QStringList& personIds)
{
    for (const auto& [day, changes] : StayLookups::stayChanges(personIds, dates, placeId))
        repo.patch(QStringLiteral("dayStatus"), Ids::dayStatus(day), changes);
}

std::optional<QString> stayName(const RecordLookup& lookup, const QString& personId, const QString& date)
{
    const std::optional<StayPlace> place = StayLookups::stayPlace(lookup, StayLookups::stayOf(lookup, personId, date));
    if (!place) return std::nullopt;
    return place->name;
}
