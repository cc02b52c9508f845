#pragma once

// The places list: landing sites, company waypoints and routes in one searchable list with
// four views; a company waypoint on a site is shown as that site, KML routes can be saved as
// saved routes once.

#include "ui/places/places_data.h"
#include "ui/widgets/page_scaffold.h"

#include <QCoroTask>

#include <functional>
#include <vector>

class PresetRoute;
class QButtonGroup;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class Repo;
class RepoBuilder;

struct PlacesScreenOptions {
    std::function<void(const GeoPoint&)> showPoint = {};
    std::function<void(const PresetRoute&)> showRoute = {};
    std::function<void(const PresetRoute&)> editRoute = {};
    PlaceView initial = PlaceView::all;
    // The KML files; the shipped ones when empty.
    std::function<QCoro::Task<std::vector<KmlSource>>()> loadKml = {};
    // The page of the Landing sites view; the site rows of this list when empty.
    std::function<QWidget*()> sitesPage = {};
};

class PlacesScreen : public PageScaffold {
    Q_OBJECT
public:
    explicit PlacesScreen(Repo& repo, PlacesScreenOptions options = {}, QWidget* parent = nullptr);
    ~PlacesScreen() override;

    PlaceView view() const { return view_; }
    const QString& searchText() const { return search_; }
    bool loading() const { return loading_; }
    // Shows the view with the search text, also in the search field.
    void go(PlaceView view, const QString& text);

private:
    QCoro::Task<> load();
    void showView();
    QWidget* buildList();
    QWidget* rowWidget(const PlaceRow& row, bool canEdit);
    void saveRoute(const KmlRoute& route);
    void saveAll(const std::vector<KmlRoute>& routes);
    QCoro::Task<> deleteRoute(QString id);
    void tapChip(const PlaceChip& chip);

    Repo& repo_;
    PlacesScreenOptions options_;
    PlaceView view_;
    QString search_;
    PlacesInput input_;
    bool loading_ = true;
    QButtonGroup* switch_ = nullptr;
    QVBoxLayout* area_ = nullptr;
    QWidget* current_ = nullptr;
    QLineEdit* field_ = nullptr;
    QToolButton* clear_ = nullptr;
    RepoBuilder* list_ = nullptr;
};
