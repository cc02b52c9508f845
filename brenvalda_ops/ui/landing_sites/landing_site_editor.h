#pragma once

// The page that creates or changes one landing site: every field saves itself, the first write
// makes the record; and the rules the landing-site screens share.

#include "model/field_changes.h"
#include "model/geo_point.h"
#include "model/landing_site.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class PageScaffold;
class QToolButton;
class Repo;

namespace LandingSiteRules {
// canManage of the signed-in person; false when nobody is signed in.
bool canManage(const Repo& repo);
// The search text is matched in the name, the code and the notes, after the kind filter.
bool matches(const LandingSite& site, const QString& search, std::optional<LandingSiteKind> filter);
// Trimmed, "," as "."; an integer when it is one, else a decimal; null when it does not parse.
Json typedNumber(const QString& text);
// The kind, the short position, the elevation and the base, joined by "  ·  ".
QString rowLine(const LandingSite& site, const Repo& repo);
} // namespace LandingSiteRules

// The writes of one editor page: all of them go to one record, which the first of them makes.
class LandingSiteWriter {
public:
    LandingSiteWriter(Repo& repo, std::optional<QString> id, std::optional<GeoPoint> start);

    const QString& id() const { return id_; }
    bool exists() const { return exists_; }
    void set(const FieldChanges& changes);
    // An empty name does not make a new site.
    void setName(const QString& text);

private:
    Repo& repo_;
    QString id_;
    std::optional<GeoPoint> start_;
    bool exists_;
};

class LandingSiteEditor : public QWidget {
    Q_OBJECT
public:
    LandingSiteEditor(Repo& repo, std::optional<QString> id, std::optional<GeoPoint> at, QWidget* parent = nullptr);

    const LandingSiteWriter& writer() const { return *writer_; }

private:
    QWidget* build();
    void pick();
    void remove();

    Repo& repo_;
    std::shared_ptr<LandingSiteWriter> writer_;
    std::optional<GeoPoint> at_;
    PageScaffold* scaffold_ = nullptr;
    QToolButton* delete_ = nullptr;
    bool focusedOnce_ = false;
};

// Pushes the editor for a site (none: a new one, at the starting point when given). Someone who
// may not manage sites gets the site's sheet instead.
void editLandingSite(QWidget* from, Repo& repo, const std::optional<LandingSite>& site, std::optional<GeoPoint> at = std::nullopt);

