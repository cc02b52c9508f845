#pragma once

// Front and back outlines of a body on which the medical crew taps the injuries. Holds no
// marks of its own: shows the given ones and reports every change as the whole new list.

#include "medical/med_sheet_fields.h"

#include <QWidget>

class QLabel;
class QPushButton;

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
    void tapped(QPointF fraction, QPointF pixels);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF drawing() const;
    QString side_;
    QList<BodyMark> marks_;
};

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
