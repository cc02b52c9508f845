#pragma once

// Where a checklist line's controls sit: the cockpit picture with the line's boxes, a close-up
// and a caption, and the editor on which the office draws the boxes.

#include "maintenance/cockpit.h"
#include "model/checklists.h"

#include <QCoro/QCoroTask>

#include <QDialog>
#include <QImage>
#include <QRectF>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <optional>

class Repo;

namespace CockpitGeometry {

// The picture's size in a space of width × height.
QSizeF pictureSize(double width, double height);
// The transform that shows the boxes at 60 % of the viewport (scale 1 to 5), or the picture
// centred at the top without boxes.
QTransform fit(const QSizeF& viewport, const QSizeF& picture, const QList<CockpitArea>& boxes);
// The cut-out (fractions of the picture) around a non-empty list of boxes.
QRectF closeUp(const QList<CockpitArea>& boxes);
// The box a drag between two points (fractions, clamped to the picture) spans; none for a tap
// or a stroke 0.004 or less wide or high.
std::optional<CockpitArea> boxFromDrag(QPointF start, QPointF end);

} // namespace CockpitGeometry

// The picture shipped with the application, or a drawn stand-in of the same proportions.
QImage cockpitPicture(const CockpitMap& map);

class CockpitCanvas : public QWidget {
    Q_OBJECT
public:
    CockpitCanvas(const CockpitMap* map, QList<CockpitArea> boxes, bool editable,
                  std::function<void(const CockpitArea&)> onNewBox = {}, QWidget* parent = nullptr);
    void setBoxes(QList<CockpitArea> boxes);
    void setEditable(bool editable) { editable_ = editable; }
    const QTransform& transform() const { return transform_; }
    QSizeF picture() const { return picture_; }
    // A point of the picture (fractions) in widget coordinates.
    QPointF toWidget(QPointF fraction) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QPointF fractionAt(QPointF widgetPoint) const;

    const CockpitMap* map_;
    QImage image_;
    QList<CockpitArea> boxes_;
    bool editable_;
    std::function<void(const CockpitArea&)> onNewBox_;
    QTransform transform_;
    QSizeF picture_;
    std::optional<QSize> fittedFor_;
    std::optional<QPointF> start_, current_;
    std::optional<QPointF> panFrom_;
};

class CockpitCloseUp : public QWidget {
    Q_OBJECT
public:
    CockpitCloseUp(const CockpitMap* map, QList<CockpitArea> boxes, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    QList<CockpitArea> boxes_;
};

// The box editor; gives the list on "Done", nothing when left otherwise.
class CockpitAreaEditor : public QDialog {
    Q_OBJECT
public:
    CockpitAreaEditor(const CockpitMap* map, const QString& lineText, QList<CockpitArea> boxes, QWidget* parent = nullptr);
    const QList<CockpitArea>& boxes() const { return boxes_; }
    void addBox(const CockpitArea& box);
    void addSuggested();
    void clearBoxes();

private:
    void refresh();

    const CockpitMap* map_;
    QString text_;
    QList<CockpitArea> boxes_;
    CockpitCanvas* canvas_;
    QWidget* panel_;
};

QCoro::Task<std::optional<QList<CockpitArea>>> editCockpitAreas(QWidget* context, const CockpitMap* map,
                                                                  const QString& lineText, QList<CockpitArea> boxes);

class CockpitViewScreen : public QWidget {
    Q_OBJECT
public:
    CockpitViewScreen(Repo& repo, const CockpitMap* map, const ChecklistItem& item, const QString& checklistId,
                      const QString& sectionId, QWidget* parent = nullptr);
    QString caption() const;
    const ChecklistItem& item() const { return item_; }
    // Writes the boxes into the line of the checklist and shows them.
    void place(const QList<CockpitArea>& boxes);

private:
    void build();

    Repo& repo_;
    const CockpitMap* map_;
    ChecklistItem item_;
    QString checklistId_;
    QString sectionId_;
    QWidget* content_ = nullptr;
};

// Long press on a line: the cockpit view of the helicopter's model, or a message without one.
void openCockpit(QWidget* context, Repo& repo, const QString& checklistId, const QString& helicopterId,
                 const ChecklistItem& item, const QString& sectionId);
