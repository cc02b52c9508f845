/*
 * Declares a widget that shows the marks of its own side and reports left clicks, leaving the
 * change of the list to its owner.
 */
#pragma once

// One side ("front" or "back") of the body map's outlines, with the marks on it.

#include "medical/med_sheet_fields.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

class QMouseEvent;
class QPaintEvent;

class BodySideView : public QWidget {
    Q_OBJECT
public:
    BodySideView(const QString& side, QWidget* parent = nullptr);
    void setMarks(const QList<BodyMark>& marks);
    QString side() const { return side_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return 2 * w; }
    QSize sizeHint() const override { return {190, 380}; }

Q_SIGNALS:
    // The same tap in two forms, both measured from the drawing's top left corner: as a share of
    // its size and in logical pixels.
    void tapped(QPointF fraction, QPointF pixels);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF drawing() const;
    QString side_;
    QList<BodyMark> marks_;
};
