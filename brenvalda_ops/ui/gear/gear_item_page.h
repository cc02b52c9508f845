#pragma once

// The page of one piece of equipment: its attention flags and one view per field of its type,
// editable by those who edit equipment; and the small layer that asks for a point on the map.

#include "model/geo_point.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class BuiltPage;
class Repo;

namespace GearMapPick {
// Asks for a point; done gets the point, or none when cancelled.
using Picker = std::function<void(QWidget* context, const QString& title, std::optional<GeoPoint> start,
                                  std::function<void(std::optional<GeoPoint>)> done)>;
// The picker of the store's program: a dialog for the latitude and longitude unless replaced; an
// empty picker restores it.
void setPicker(const Repo& store, Picker picker);
void point(QWidget* context, const Repo& store, const QString& title, std::optional<GeoPoint> start,
           std::function<void(std::optional<GeoPoint>)> done);
} // namespace GearMapPick

class GearItemPage : public QWidget {
    Q_OBJECT
public:
    GearItemPage(Repo& repo, const QString& itemId, QWidget* parent = nullptr);
    BuiltPage* page() const { return page_; }

private:
    BuiltPage* page_;
};

// A day picked from a calendar between first and last, starting at current.
void gearPickDay(QWidget* context, const QDate& current, const QDate& first, const QDate& last,
                 std::function<void(const QDate&)> onPicked);
