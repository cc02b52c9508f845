#pragma once

// The board of the company's fleet: header figures, the strip of helicopter types, one card
// per helicopter, the other aircraft and the simulators of the hangar. From it the editors
// open, and new helicopters, types, aircraft and simulators are made.

#include "model/helicopter.h"
#include "model/person.h"

#include <QWidget>

#include <utility>

class Repo;
class RepoBuilder;

namespace FleetRules {

// Active before inactive, then by model, then by registration.
QList<Helicopter> ordered(QList<Helicopter> helicopters);
// Columns, outer margin and card width of the board at a width.
struct Layout {
    int columns = 1;
    int margin = 10;
    double cardWidth = 0;
};
Layout layoutFor(double width);

// Writes a new helicopter ("I-NEW", the first type) and gives its id.
QString addHelicopter(Repo& repo);
// Writes a new type copying the first type's configurations, marked as estimates.
QString addType(Repo& repo);
// Writes a new aircraft or simulator with only "active" true.
QString addHangar(Repo& repo, const QString& type);

} // namespace FleetRules

class FleetView : public QWidget {
    Q_OBJECT
public:
    explicit FleetView(Repo& repo, QWidget* parent = nullptr);
    RepoBuilder* builder() const { return builder_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    RepoBuilder* builder_;
    // The columns and card width of the board as built: the cards are as wide as the view was.
    std::pair<int, int> built_;
};
