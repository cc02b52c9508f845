#pragma once

// The cabin of a helicopter seen from above, built from a mass-and-balance definition: the
// pilots' seats at the nose, the cabin's stations in lines by arm, and the baggage space (or
// the front and rear bays) at the tail. Each place is a small tile the owner fills; the view
// keeps no state and reports taps, seats dragged onto other seats and cargo dropped on places.

#include "mb/mb_definition.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QDrag;
class Repo;
class TopViewSeat;

// What the owner shows on one place.
struct TopViewPlace {
    QString label;
    // The person's small picture, shown in the tooltip; made when the tooltip shows.
    std::function<QWidget*()> avatar = {};
    // Who or what is on the place: the tooltip's first line and the drag image's text.
    std::optional<QString> name = {};
    // A role, "free", "empty", the items on it.
    std::optional<QString> detail = {};
    std::optional<double> kg = {};
    // Highlighted, and its seat can be dragged.
    bool filled = false;
};

struct HelicopterTopViewOptions {
    std::function<TopViewPlace(const QString& key)> place;
    std::function<void(const QString& key)> onTap = {};
    // A filled seat dropped on another seat; without it seats are neither dragged nor dropped on.
    std::function<void(const QString& dragged, const QString& target)> onDrop = {};
    // The store whose drag runner carries the seats' drags; given with onDrop.
    const Repo* store = nullptr;
    // A piece of cargo dropped on a place; with it the baggage space shows as two bays.
    std::function<void(const QString& cargoKey, const QString& place)> onCargoDrop = {};
    double maxWidth = 340;
};

class HelicopterTopView : public QWidget {
    Q_OBJECT
public:
    struct PlaceSpec {
        QString key;
        MbStationKind kind = MbStationKind::seat;
    };
    struct Line {
        QList<double> arms;
        QList<PlaceSpec> places;
        // A stretcher counts 2, any other place 1.
        int units() const;
    };

    HelicopterTopView(MbDefinition definition, HelicopterTopViewOptions options, QWidget* parent = nullptr);

    static bool isBay(const QString& key);
    // The lines top to bottom: the pilots', one per group of rows within 150 of the group's
    // first arm, and the baggage line when the baggage arms' mean is above 0.
    static QList<Line> linesOf(const MbDefinition& definition, bool bays);
    // The widest line's units, at least 2.
    static int columnsOf(const QList<Line>& lines);
    // (W − 72 − 6 × (C − 1)) ÷ C within 44 to 66, W the available width up to the maximum.
    static double cellSize(double available, int columns, double maxWidth = 340);
    // The arms of a line as its label shows them, one per text line, and the label's font size.
    static QString armLabelText(const Line& line);
    static double armLabelSize(const Line& line);

    const QList<Line>& lines() const { return lines_; }
    double cell() const { return cell_; }
    QSizeF drawingSize() const;
    TopViewSeat* seat(const QString& key) const;
    QList<TopViewSeat*> seats() const { return seats_; }
    // Asks for every place again and updates the tiles.
    void refresh();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Runs a started seat or cargo drag; the platform's drag loop unless a test sets another in
    // the store.
    using DragRunner = std::function<void(QDrag*)>;
    static DragRunner& dragRunner(const Repo& store);

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    friend class TopViewSeat;
    struct Geometry {
        double cell, pitch, bodyWidth, sideWidth, bodyLeft, width, height, bulgeTop;
    };
    Geometry geometryFor(double available) const;
    void placeSeats();
    // Carries a seat's drag with the store's runner.
    void carry(QDrag* drag) const;
    QPointF origin() const;

    MbDefinition definition_;
    HelicopterTopViewOptions options_;
    QList<Line> lines_;
    int columns_ = 2;
    double cell_ = 44;
    QList<TopViewSeat*> seats_;
};

// The cabin outline behind the top view.
struct Aw169Outline {
    double bodyLeft = 0;
    double bodyWidth = 0;
    double noseEnd = 30;
    double pilotsBottom = 0;
    double bulgeTop = 0;
    double bottom = 0;
    double sideWidth = 0;
    QColor line, fill, accent;
};
void paintAw169Outline(class QPainter& painter, const Aw169Outline& outline);
