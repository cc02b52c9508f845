#pragma once

#include "travel/travel.h"

#include <QList>
#include <QWidget>

#include <functional>

class Repo;

// The chips of a list of files: each opens its file; remove and add when given.
class TravelFileChips : public QWidget {
    Q_OBJECT
public:
    TravelFileChips(Repo& repo, QList<TravelFile> files, std::function<void(const TravelFile&)> onRemove = {},
                    std::function<void()> onAdd = {}, QWidget* parent = nullptr);
};
