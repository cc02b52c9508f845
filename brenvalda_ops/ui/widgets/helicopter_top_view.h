#pragma once

// The cabin of a helicopter seen from above, built from a mass-and-balance definition: the
// pilots' seats at the nose, the cabin's stations in lines by arm, and the baggage space (or
// the front and rear bays) at the tail. Each place is a small tile the owner fills; the view
// keeps no state and reports taps, seats dragged onto other seats and cargo dropped on places.

#include "mb/mb_definition.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QDrag;
class QVariantAnimation;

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
    // A piece of cargo dropped on a place; with it the baggage space shows as two bays.
    std::function<void(const QString& cargoKey, const QString& place)> onCargoDrop = {};
    double maxWidth = 340;
};

class TopViewSeat;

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

    // Runs a started seat drag; the platform's drag loop unless a test sets another.
    using DragRunner = std::function<void(QDrag*)>;
    static void setDragRunner(DragRunner runner);
    static const DragRunner& dragRunner();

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
    QPointF origin() const;

    MbDefinition definition_;
    HelicopterTopViewOptions options_;
    QList<Line> lines_;
    int columns_ = 2;
    double cell_ = 44;
    QList<TopViewSeat*> seats_;
};

// One place of the top view.
class TopViewSeat : public QWidget {
    Q_OBJECT
public:
    TopViewSeat(HelicopterTopView* view, const HelicopterTopView::PlaceSpec& spec, bool nearExit, QWidget* parent);

    QString key() const { return key_; }
    MbStationKind kind() const { return kind_; }
    const TopViewPlace& place() const { return place_; }
    bool nearExit() const { return nearExit_; }
    void setPlace(const TopViewPlace& place);

    QString iconName() const;
    // The mass rounded with " kg", empty without one.
    QString massText() const;
    // "next to an exit", the detail and the mass joined by " · ".
    QString tooltipParts() const;
    // "<label>: <parts>", or the name, a line break and that; empty without parts.
    QString tooltipText() const;
    bool hasRichTooltip() const;

    bool canBeDragged() const;
    bool acceptsSeat(const QString& key) const;
    bool acceptsCargo() const;
    // The highlight of an acceptable drag hovering over the place, if any.
    std::optional<QColor> hoverBorder() const { return hoverBorder_; }
    QColor colour() const;
    double borderWidth() const { return place_.filled ? 1.5 : 1.0; }
    // The chip the drag shows, and the pointer's place on it.
    QPixmap dragImage() const;
    static QPoint dragHotSpot() { return {128, 36}; }
    static QString seatMimeType();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dragLeaveEvent(QDragLeaveEvent*) override;
    void dropEvent(QDropEvent*) override;

private:
    void startDrag();
    void updateTooltip();
    std::optional<QColor> hoverFor(const class QMimeData* data) const;

    QPointer<HelicopterTopView> view_;
    QString key_;
    MbStationKind kind_;
    bool nearExit_;
    TopViewPlace place_;
    std::optional<QPoint> pressAt_;
    bool dragged_ = false;
    std::optional<QColor> hoverBorder_;
    // The colour shown now, moving to colour() over 200 ms after a change.
    QColor shown_;
    QVariantAnimation* fade_ = nullptr;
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
