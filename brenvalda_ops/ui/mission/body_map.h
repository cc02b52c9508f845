#pragma once

// Front and back outlines of a body on which the medical crew taps the injuries. Holds no
// marks of its own: shows the given ones and reports every change as the whole new list.

#include "medical/med_sheet_fields.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

class BodySideView;
class QLabel;
class QPushButton;

class BodyMap : public QWidget {
    Q_OBJECT
public:
    explicit BodyMap(QWidget* parent = nullptr);
    void setMarks(const QList<BodyMark>& marks);
    const QList<BodyMark>& marks() const { return marks_; }
    BodySideView* view(const QString& side) const;
    // The new list for a tap at (px, py) logical pixels on a side drawn w × h.
    static QList<BodyMark> afterTap(const QList<BodyMark>& marks, const QString& side, QPointF at, QSizeF size);

Q_SIGNALS:
    void marksChanged(const QList<BodyMark>& marks);

private:
    void refresh();
    QList<BodyMark> marks_;
    BodySideView* front_;
    BodySideView* back_;
    QLabel* count_;
    QPushButton* clear_;
};
