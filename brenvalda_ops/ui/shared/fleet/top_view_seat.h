#pragma once

#include "mb/mb_definition.h"
#include "ui/shared/fleet/helicopter_top_view.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVariantAnimation;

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
