#pragma once

// The map settings sheet: what the map draws and how, each choice kept under a "map." meta key.

#include "ui/shared/map/map_style.h"

#include <QWidget>

#include <functional>

class MapScreen;
class QVBoxLayout;

// The sheet's content; rebuilt after every change.
class MapSettingsContent : public QWidget {
    Q_OBJECT

public:
    MapSettingsContent(MapScreen* map, QWidget* parent = nullptr);
    void refill();

private:
    // The sheet's rows after its header: the pages and the offline map, the map's look and
    // procedures, the landing sites. A page row closes the sheet, then opens a page over the map.
    void addPageRow(const QString& key, const QString& icon, const QString& title, const QString& subtitle,
                    std::function<void()> open, bool warning = false);
    void addPlanningRows(const std::function<void()>& after);
    void addLookRows(const std::function<void()>& after);
    void addSiteRows(const std::function<void()>& after, bool managePeople);

    MapScreen* map_;
    QVBoxLayout* rows_;
};
