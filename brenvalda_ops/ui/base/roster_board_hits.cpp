/*
 * Finds what lies under a point of the board: a day and line, a chip within a cell, or the tooltip
 * to show. cellAt works in viewport coordinates from the days, the day width and the line heights,
 * so a build has to come first; hit then narrows its answer to the lines the brush in hand may
 * reach. chipAt and tipAt instead take a place measured inside one cell and read its content
 * through cachedCell.
 */
#include "ui/base/roster_board_model.h"

#include "ui/base/heli_tag_paint.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

// --- Hit test --------------------------------------------------------------------------------

std::optional<BoardHit> RosterBoardModel::cellAt(QPointF position, double scrollX, double scrollY) const
{
    if (position.x() < labelWidth_ || position.y() < kHeaderHeight) return std::nullopt;
    // With labels 150 wide, days 100 wide and a scroll of 250, x = 200 gives (200 - 150 + 250) /
    // 100 = 3, the fourth day.
    const int day = static_cast<int>(std::floor((position.x() - labelWidth_ + scrollX) / dayWidth_));
    if (day < 0 || day >= days_.size()) return std::nullopt;
    // The header stays put while the lines move up by scrollY. A line owns its top edge but not
    // its bottom one, so a point on a border belongs to the lower line.
    double top = kHeaderHeight - scrollY;
    for (int i = 0; i < derived_.heights.size(); ++i) {
        const double h = derived_.heights[i];
        if (position.y() >= top && position.y() < top + h) return BoardHit{days_[day], day, i, position.y() - top};
        top += h;
    }
    return std::nullopt;
}

std::optional<BoardHit> RosterBoardModel::hit(QPointF position, double scrollX, double scrollY, BrushKind brush) const
{
    auto found = cellAt(position, scrollX, scrollY);
    if (!found || brush == BrushKind::flightPlan) return found;
    const BoardLine& line = derived_.lines[found->line];
    const bool heli = brush == BrushKind::helicopter;
    bool reach = false;
    switch (line.kind) {
    case BoardLine::Kind::shift: reach = !line.extra; break;
    case BoardLine::Kind::team:
    case BoardLine::Kind::event: reach = !heli; break;
    case BoardLine::Kind::avail:
        // The maintenance line answers to the helicopter brush alone; the other availability lines
        // answer to the other brushes, and only where stateOf gives a state.
        if (line.avail == Avail::maintenance) reach = heli;
        else if (stateOf(line.avail)) reach = !heli;
        break;
    default: break;
    }
    if (!reach) return std::nullopt;
    return found;
}

std::optional<CellChip> RosterBoardModel::chipAt(int line, int day, double y)
{
    if (line < 0 || line >= derived_.lines.size()) return std::nullopt;
    const BoardLine& l = derived_.lines[line];
    const double top = laned(l) ? headHeight(line) + 2 : 2;
    // Floor rather than a plain cast, so a point just above the first lane gives row -1 and not
    // row 0.
    const int row = static_cast<int>(std::floor((y - top) / kLane));
    for (const CellChip& chip : cachedCell(line, day).chips)
        if (chip.lane == row) return chip;
    return std::nullopt;
}

// --- Tooltips --------------------------------------------------------------------------------

// The places match RosterGrid's painting of the cell.
QString RosterBoardModel::tipAt(int index, int day, QPointF at)
{
    if (index < 0 || index >= derived_.lines.size() || day < 0 || day >= days_.size()) return {};
    const CellContent& c = cachedCell(index, day);
    if (c.heading) return {};
    const double w = dayWidth_;
    const double hh = headHeight(index);
    // The order of the checks settles overlaps: the route mark sits in the corner of the head, so
    // it is asked before the head itself.
    if (!c.routeTip.isEmpty() && QRectF(w - 15, 2, 13, 13).contains(at)) return c.routeTip;
    if (hh > 0 && c.eventColour) {
        if (QRectF(1.5, 2, w - 3, 19).contains(at)) return c.headTip;
        if (!c.groupsText.isEmpty() && QRectF(1.5, 24, w - 3, 19).contains(at)) return c.groupsTip;
    } else if (hh > 0 && c.heliTag && QRectF(2, 1, w - 4, hh).contains(at)) {
        return c.headTip;
    }
    const double top = 2 + (laned(derived_.lines[index]) ? hh : 0);
    for (const CellChip& chip : c.chips) {
        const double right = w - (chip.joinRight ? 0 : 1.5);
        const double boxTop = top + chip.lane * kLane;
        if (!chip.breaks.isEmpty() && QRectF(right - 12, boxTop - 2, 13, 13).contains(at)) return chip.breaks.join(QStringLiteral("\n\n"));
        // A break mark takes the corner, so the stay mark then starts 24 from the right edge
        // instead of 11.
        if (!chip.stay.isEmpty() && QRectF(right - (chip.breaks.isEmpty() ? 11 : 24), boxTop + 21 - 9, 11, 11).contains(at))
            return QStringLiteral("Stays at ") + chip.stay;
    }
    if (!c.more.isEmpty() && QRectF(0, top + 3 * kLane, w, kLane).contains(at)) {
        const QList<Person>& people = availOf(Avail::unassigned, days_[day]);
        QStringList names;
        // The names start at the fourth person: with five unassigned people the tip lists the
        // fourth and fifth.
        for (qsizetype k = 3; k < people.size(); ++k) names.append(people[k].fullName());
        return names.join(u'\n');
    }
    for (const auto& [row, tag] : c.tags)
        if (QRectF(QPointF(2, 2 + row * 18), HeliTagPaint::size(tag, w - 4)).contains(at)) return tag.tooltip();
    return {};
}

QString RosterBoardModel::labelHint(int index) const
{
    if (index < 0 || index >= derived_.lines.size()) return {};
    const BoardLine& line = derived_.lines[index];
    if (line.kind == BoardLine::Kind::stay && line.placeId.isEmpty())
        return QStringLiteral("Where people stay shows here. In Edit roster: right-click a person on a day, or pick a stay from the list on the brush.");
    if (line.kind != BoardLine::Kind::shift || !line.activity) return {};
    if (line.extra) return line.activity->displayName() + QStringLiteral(" · Extra duties");
    QString hint = line.activity->displayName() + QStringLiteral(" · ") + label(line.shift) + QStringLiteral(" shift");
    if (const auto window = line.activity->shiftWindowLabel(line.shift)) hint += QStringLiteral(" · ") + *window;
    return hint;
}
