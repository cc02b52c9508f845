/*
 * Turns boarding points into choices and words, and edits the trips a person makes. A point names
 * a flight, so the same point at both ends is a trip of one flight: on at its departure, off at
 * its arrival. The picker and the sheet are coroutines that wait for a bottom sheet and return
 * none when it is dismissed; neither writes to the duty. Crew trips are read from the duty with
 * crewBoarding, and crewWrite turns edited ones back into field changes.
 */
#include "ui/mission/pax_points.h"

#include "ui/mission/passengers_section.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/material_icon.h"
#include "model/json_members.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

QString paxPointsPlace(const BoardFlight& f, bool leaving)
{
    const QString t = (leaving ? f.to : f.from).trimmed();
    return t.isEmpty() ? QStringLiteral("?") : t;
}

std::optional<QString> paxPointsOf(const QString& choice)
{
    return choice.isEmpty() ? std::nullopt : std::optional<QString>(choice);
}

// The choices of one end in the times-on-board sheet.
QList<PaxPoints::Option> paxPointsChoices(const BoardList& list, bool leaving, bool medical)
{
    QList<PaxPoints::Option> out = PaxPoints::options(list, leaving);
    // The crew's exit defaults to "last" in crewBoarding, so that point has to be among the
    // choices; the empty one is taken out.
    if (leaving && medical) {
        out.erase(std::remove_if(out.begin(), out.end(), [](const PaxPoints::Option& o) { return o.point.isEmpty(); }), out.end());
        out.append({QStringLiteral("last"), QStringLiteral("Last flight")});
    }
    return out;
}

} // namespace

namespace PaxPoints {

QList<Option> options(const BoardList& list, bool leaving, const std::optional<QString>& onlyLineFlight)
{
    QList<Option> out;
    const int n = static_cast<int>(list.flights.size());
    for (int i = 0; i < n; ++i) {
        const BoardFlight& f = list.flights[i];
        if (onlyLineFlight && (!f.lineFlight || f.lineFlight->id() != *onlyLineFlight)) continue;
        QString label = paxPointsPlace(f, leaving) + QStringLiteral(" · flight %1").arg(i + 1);
        if (!f.lid.isEmpty()) label += QStringLiteral(" (LID %1)").arg(f.lid);
        out.append({f.id, label});
    }
    if (onlyLineFlight) return out;
    // A list of two flights also offers flights 3, 4 and 5. They have no entry in the list to take
    // an id from, so the point is a flight place.
    for (int k = n + 1; k <= n + 3; ++k) out.append({Boarding::flightPlace(k), QStringLiteral("Flight %1").arg(k)});
    if (leaving) out.append({QString(), QStringLiteral("Stays on board to the end of the duty")});
    return out;
}

// A flight number is tried first: with two flights listed, number 2 gives "Flight 2" with its
// place, while number 4 gives just "Flight 4". Other points are matched against the flights' ids
// and their planned blocks, and one that matches nothing reads "A flight".
QString where(const BoardList& list, const std::optional<QString>& point, bool leaving)
{
    if (!point || point->isEmpty()) return leaving ? QStringLiteral("End of duty") : QStringLiteral("—");
    if (const std::optional<int> n = Boarding::flightNumber(point)) {
        if (*n <= list.flights.size()) return QStringLiteral("Flight %1 · ").arg(*n) + paxPointsPlace(list.flights[*n - 1], leaving);
        return QStringLiteral("Flight %1").arg(*n);
    }
    if (*point == QLatin1String("planned")) return QStringLiteral("Next flight");
    for (int i = 0; i < list.flights.size(); ++i) {
        const BoardFlight& f = list.flights[i];
        if (f.id == *point || (f.block && PlannedLinks::blockOf(f.block->id) == *point))
            return QStringLiteral("Flight %1 · ").arg(i + 1) + paxPointsPlace(f, leaving);
    }
    return QStringLiteral("A flight");
}

QCoro::Task<std::optional<QString>> choose(QWidget* context, BoardList list, QList<Option> options, bool leaving)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("pax-points"));
    auto* column = new QVBoxLayout(content);
    column->addWidget(new QLabel(leaving ? QStringLiteral("<b>Gets off</b>") : QStringLiteral("<b>Gets on</b>")));
    auto* sheet = new BottomSheet(context, content, BottomSheet::Options{.maxHeightFraction = 0.8});
    for (const Option& o : options) {
        auto* b = new QPushButton(o.label);
        b->setObjectName(QStringLiteral("pax-opt-") + o.point);
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("text-align: left; padding: 8px;"));
        const std::optional<int> k = Boarding::flightNumber(o.point);
        if (k && *k > list.flights.size()) b->setIcon(materialIcon(QStringLiteral("schedule")));
        const QString point = o.point;
        QObject::connect(b, &QPushButton::clicked, sheet, [sheet, point] { sheet->close(point); });
        column->addWidget(b);
    }
    const std::optional<QVariant> picked = co_await sheet->open();
    // A dismissed sheet gives no valid value, while staying to the end gives an empty but valid
    // string, so the caller can tell the two apart.
    if (!picked || !picked->isValid()) co_return std::nullopt;
    co_return picked->toString();
}

// Only the outer ends can be chosen: a boarding goes to the first segment, an exit to the last,
// and the points in between stay as they were.
QList<BoardSegment> withPoint(const BoardList& list, QList<BoardSegment> segments, bool leaving, const QString& choice)
{
    if (segments.isEmpty()) segments.append(BoardSegment{});
    if (leaving) segments.last().exitAt = paxPointsOf(choice);
    else segments.first().boardAt = paxPointsOf(choice);
    // With boarding on flight 3 and an exit at flight 1, the positions are 2 and 0, so the exit
    // moves to flight 3. Equal positions are kept as a trip of one flight. Several segments, or an
    // end without a position, skip this correction.
    if (segments.size() == 1) {
        const std::optional<int> on = Passengers::indexOf(list, segments[0].boardAt);
        const std::optional<int> off = Passengers::indexOf(list, segments[0].exitAt);
        if (on && off && *off < *on) segments[0].exitAt = segments[0].boardAt;
    }
    return segments;
}

} // namespace PaxPoints

namespace {

// The parts of the every-time-on-board sheet that its rows and buttons work with.
struct PaxAdvParts {
    QWidget* content = nullptr;
    QWidget* rows = nullptr;
    QVBoxLayout* rowsLayout = nullptr;
    QPushButton* more = nullptr;
    QPushButton* save = nullptr;
};

PaxAdvParts paxAdvParts(const QString& name)
{
    PaxAdvParts p;
    p.content = new QWidget;
    p.content->setObjectName(QStringLiteral("pax-adv"));
    auto* column = new QVBoxLayout(p.content);
    column->setContentsMargins(0, 0, 0, 16);
    // The label shows rich text, so the name is escaped; otherwise a "<" in it would be read as
    // markup.
    auto* title = new QLabel(QStringLiteral("<b>%1 · every time on board</b>").arg(name.toHtmlEscaped()));
    column->addWidget(title);
    auto* hint = new QLabel(QStringLiteral("One pair for each time they get on and off. The name stays on the list once."));
    hint->setWordWrap(true);
    column->addWidget(hint);
    p.rows = new QWidget;
    p.rowsLayout = new QVBoxLayout(p.rows);
    p.rowsLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(p.rows);
    p.more = new QPushButton(materialIcon(QStringLiteral("add")), QStringLiteral("Another time on board"));
    p.more->setObjectName(QStringLiteral("pax-adv-more"));
    column->addWidget(p.more);
    p.save = new QPushButton(QStringLiteral("Save"));
    p.save->setObjectName(QStringLiteral("pax-adv-save"));
    column->addWidget(p.save);
    return p;
}

// One end's choice; a point no longer offered stays shown by where it is.
QComboBox* paxAdvField(const BoardList& list, const QString& objectName, const QString& label, const QList<PaxPoints::Option>& choices,
                       const std::optional<QString>& current, bool leaving)
{
    auto* box = new QComboBox;
    box->setObjectName(objectName);
    box->setToolTip(label);
    // A missing point is looked up as the empty string. A traveller's exits offer that, the
    // boarding choices don't, so a missing boarding point gets a row of its own reading "—".
    const QString now = current.value_or(QString());
    bool found = false;
    for (const PaxPoints::Option& o : choices) {
        box->addItem(o.label, o.point);
        found = found || o.point == now;
    }
    if (!found) box->insertItem(0, PaxPoints::where(list, current, leaving), now);
    // The current point has a row by now, so the box can't show another flight than the one
    // stored.
    box->setCurrentIndex(box->findData(now));
    return box;
}

using PaxAdvWork = std::shared_ptr<QList<BoardSegment>>;
using PaxAdvRedraw = std::weak_ptr<std::function<void()>>;

// One time on board: where they get on and off, and its remove button while there are several.
QWidget* paxAdvRow(QWidget* rows, const BoardList& list, const QList<PaxPoints::Option>& onChoices, const QList<PaxPoints::Option>& offChoices,
                   const PaxAdvWork& work, const PaxAdvRedraw& weakRedraw, qsizetype i)
{
    auto* line = new QWidget(rows);
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 4, 0, 4);
    const BoardSegment& seg = (*work)[i];
    const auto labelled = [h](const QString& text, QComboBox* box) {
        auto* v = new QVBoxLayout;
        v->addWidget(new QLabel(text));
        v->addWidget(box);
        h->addLayout(v, 1);
    };
    QComboBox* on = paxAdvField(list, QStringLiteral("pax-adv-on-%1").arg(i), QStringLiteral("Gets on (%1)").arg(i + 1), onChoices, seg.boardAt, false);
    QComboBox* off = paxAdvField(list, QStringLiteral("pax-adv-off-%1").arg(i), QStringLiteral("Gets off (%1)").arg(i + 1), offChoices, seg.exitAt, true);
    labelled(QStringLiteral("Gets on (%1)").arg(i + 1), on);
    labelled(QStringLiteral("Gets off (%1)").arg(i + 1), off);
    const auto store = [work, weakRedraw, i](QComboBox* box, bool exit) {
        QObject::connect(box, &QComboBox::activated, box, [box, work, weakRedraw, i, exit](int index) {
            const QString point = box->itemData(index).toString();
            // i is the row's index from when it was drawn, and the list may have become shorter
            // since.
            if (i >= work->size()) return;
            (exit ? (*work)[i].exitAt : (*work)[i].boardAt) = paxPointsOf(point);
            if (auto r = weakRedraw.lock()) (*r)();
        });
    };
    store(on, false);
    store(off, true);
    // A lone trip has no remove button, so the sheet can't be emptied.
    if (work->size() >= 2) {
        auto* del = new QToolButton;
        del->setObjectName(QStringLiteral("pax-adv-del-%1").arg(i));
        del->setIcon(materialIcon(QStringLiteral("delete")));
        del->setToolTip(QStringLiteral("Remove this time"));
        QObject::connect(del, &QToolButton::clicked, del, [work, weakRedraw, i] {
            if (i < work->size()) work->removeAt(i);
            if (auto r = weakRedraw.lock()) (*r)();
        });
        h->addWidget(del);
    }
    return line;
}

} // namespace

namespace PaxPoints {

QCoro::Task<std::optional<QList<BoardSegment>>> segmentsSheet(QWidget* context, BoardList list, QString name,
                                                             QList<BoardSegment> segments, bool medical)
{
    const QList<Option> onChoices = paxPointsChoices(list, false, medical);
    const QList<Option> offChoices = paxPointsChoices(list, true, medical);
    // The edits go to a shared copy, so closing the sheet without "Save" drops them and the
    // caller's own list stays as it was.
    auto work = std::make_shared<QList<BoardSegment>>(std::move(segments));
    if (work->isEmpty()) work->append(BoardSegment{});
    const PaxAdvParts parts = paxAdvParts(name);
    QWidget* rows = parts.rows;
    QVBoxLayout* rowsLayout = parts.rowsLayout;
    auto* sheet = new BottomSheet(context, parts.content, BottomSheet::Options{.maxHeightFraction = 0.9});

    // Only the coroutine holds redraw strongly. A strong copy inside the function would keep
    // itself alive for good. Once the coroutine ends, the handlers' weak copies find nothing to
    // call, so the pointer to list isn't followed after list is gone.
    auto redraw = std::make_shared<std::function<void()>>();
    const std::weak_ptr<std::function<void()>> weakRedraw = redraw;
    // The rows read the list kept by this coroutine, which waits for the sheet.
    *redraw = [rowsLayout, rows, work, weakRedraw, onChoices, offChoices, listed = &list] {
        while (QLayoutItem* item = rowsLayout->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                // The signal being handled may come from a box or button in this very row, so the
                // row is hidden now and deleted only when control is back in the event loop.
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        for (qsizetype i = 0; i < work->size(); ++i)
            rowsLayout->addWidget(paxAdvRow(rows, *listed, onChoices, offChoices, work, weakRedraw, i));
    };
    QObject::connect(parts.more, &QPushButton::clicked, parts.more, [work, weakRedraw, list] {
        // The new trip is on the flight after the last exit: an exit on flight 2 has position 1,
        // so k + 2 gives flight 3. Without a position it is the first flight beyond the list,
        // flight 5 when four are listed. Both ends get the same point, a trip of one flight.
        const std::optional<int> last = work->isEmpty() ? std::nullopt : Passengers::indexOf(list, work->last().exitAt);
        const int k = last ? *last : static_cast<int>(list.flights.size()) - 1;
        const QString at = Boarding::flightPlace(k + 2);
        work->append(BoardSegment{at, at});
        if (auto r = weakRedraw.lock()) (*r)();
    });
    QObject::connect(parts.save, &QPushButton::clicked, sheet, [sheet] { sheet->close(true); });
    (*redraw)();
    const std::optional<QVariant> done = co_await sheet->open();
    if (!done || !done->isValid() || !done->toBool()) co_return std::nullopt;
    co_return *work;
}

QList<BoardSegment> CrewBoarding::trips() const
{
    if (several()) return segments;
    return {BoardSegment{on, off}};
}

QString crewField(CrewRole role) { return QStringLiteral("paxcrew.") + key(role); }

// on and off are filled in either case. With several segments they come from the outer ends, and
// the field's own "on" and "off" aren't read; a missing end falls back to the first flight or to
// "last".
CrewBoarding crewBoarding(const Duty& duty, CrewRole role)
{
    const JsonObject& field = duty.record().map(crewField(role));
    CrewBoarding out;
    if (const auto it = field.find("segs"); it != field.end())
        if (const JsonArray* list = it->value().if_array())
            for (const Json& item : *list)
                if (const JsonObject* seg = item.if_object())
                    out.segments.append(BoardSegment{JsonMembers::string(*seg, "on"), JsonMembers::string(*seg, "off")});
    // Counted after unusable items are dropped: if one of two items isn't an object, a single
    // segment remains, and the field's own "on" and "off" are used instead.
    if (out.segments.size() < 2) out.segments.clear();
    const std::optional<QString> on = out.several() ? out.segments.first().boardAt : JsonMembers::string(field, "on");
    const std::optional<QString> off = out.several() ? out.segments.last().exitAt : JsonMembers::string(field, "off");
    out.on = on.value_or(Boarding::flightPlace(1));
    out.off = off.value_or(QStringLiteral("last"));
    return out;
}

// Trips from flight 1 to 2 and from 4 to 5 give "on" at 1, "off" at 5 and both pairs in "segs".
// The default ends are those of crewBoarding, so an empty list reads back as one trip from the
// first flight to the last.
FieldChanges crewWrite(CrewRole role, const QList<BoardSegment>& segments)
{
    JsonObject map;
    map["on"] = toJson(segments.isEmpty() || !segments.first().boardAt ? Boarding::flightPlace(1) : *segments.first().boardAt);
    map["off"] = toJson(segments.isEmpty() || !segments.last().exitAt ? QStringLiteral("last") : *segments.last().exitAt);
    if (segments.size() >= 2) {
        JsonArray segs;
        for (const BoardSegment& s : segments) {
            JsonObject m;
            // An end without a point is left out here, not given a default, so it reads back as
            // missing.
            if (s.boardAt) m["on"] = toJson(*s.boardAt);
            if (s.exitAt) m["off"] = toJson(*s.exitAt);
            segs.push_back(m);
        }
        map["segs"] = segs;
    }
    return FieldChanges{{crewField(role), Json(std::move(map))}};
}

} // namespace PaxPoints
