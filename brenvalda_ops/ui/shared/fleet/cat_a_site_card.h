#pragma once

#include "maintenance/cat_a.h"

#include <QWidget>

#include <functional>

class Repo;

// The landing site's card: one row per helicopter type of the fleet with a Category A manual;
// the eye button hands the type and its landing choice to the preview.
class CatASiteCard : public QWidget {
    Q_OBJECT
public:
    using Preview = std::function<void(const QString& typeKey, const CatAChoice& landing)>;
    CatASiteCard(Repo& repo, const QString& siteId, Preview preview, QWidget* parent = nullptr);
};
