#pragma once

// The company's landing sites: the list or map with search and kind filters and the adding flow
// (GPS, typed or picked on the map).

#include "ui/landing_sites/landing_site_editor.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class DeviceSensors;
class MapView;
class QLineEdit;
class QPushButton;
class QToolButton;
class Repo;
class RepoBuilder;

struct LandingSitesOptions {
    // The device position for "At my position"; the flight recorder's sensors when none.
    DeviceSensors* sensors = nullptr;
};

class LandingSitesScreen : public QWidget {
    Q_OBJECT
public:
    using Options = LandingSitesOptions;
    explicit LandingSitesScreen(Repo& repo, Options options = {}, QWidget* parent = nullptr);

    enum class View { list, map };
    View view() const { return view_; }
    const std::optional<LandingSiteKind>& filter() const { return filter_; }
    MapView* map() const;
    // The matching sites, in list order.
    std::vector<LandingSite> shown() const;
    // The adding flow of the "Add site" button.
    void add();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildChips();
    QWidget* buildBody();
    QWidget* buildList(const std::vector<LandingSite>& sites, const std::vector<LandingSite>& all);
    QWidget* buildMap(const std::vector<LandingSite>& sites);
    void open(const LandingSite& site, const std::vector<LandingSite>& among);
    void setView(View view);
    void placeAddButton();
    DeviceSensors* sensors() const;

    Repo& repo_;
    Options options_;
    QString search_;
    std::optional<LandingSiteKind> filter_;
    View view_ = View::list;
    QLineEdit* searchField_ = nullptr;
    RepoBuilder* chips_ = nullptr;
    RepoBuilder* body_ = nullptr;
    QToolButton* back_ = nullptr;
    QWidget* syncBadge_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* listButton_ = nullptr;
    QPushButton* mapButton_ = nullptr;
};
