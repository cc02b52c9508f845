#pragma once

// A layout that places its items in rows from the left and wraps onto further rows, with
// set gaps between items and between rows.

#include <QLayout>
#include <QList>

class FlowLayout : public QLayout {
public:
    FlowLayout(QWidget* parent, int horizontalGap, int verticalGap);
    explicit FlowLayout(int horizontalGap = 8, int verticalGap = 8);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int hGap_;
    int vGap_;
};
