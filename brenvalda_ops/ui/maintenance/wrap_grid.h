/*
 * Declares a wrapping grid layout and a widget that owns one and fills it with its children. Qt
 * drives the layout through the QLayout overrides, and columns reports the count at the widget's
 * present width.
 */
#pragma once

#include <QLayout>
#include <QList>
#include <QWidget>

// Children of equal width in as many columns as fit (1..6).
class WrapGridBox : public QLayout {
public:
    WrapGridBox(QWidget* parent, int minWidth, int spacing);
    ~WrapGridBox() override;
    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    // QLayout expects null for an index past the end, which value gives for a list of pointers.
    QLayoutItem* itemAt(int i) const override { return items_.value(i); }
    QLayoutItem* takeAt(int i) override { return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of arrange: with apply false no item is moved.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override;
    QSize minimumSize() const override { return {minWidth_ / 2, 0}; }
    void setGeometry(const QRect& rect) override;
    int columnsAt(int width) const;

private:
    int arrange(const QRect& rect, bool apply) const;
    // The items belong to the layout and the destructor deletes them.
    QList<QLayoutItem*> items_;
    int minWidth_;
    int spacing_;
};

class WrapGrid : public QWidget {
    Q_OBJECT
public:
    WrapGrid(int minWidth, int spacing, const QList<QWidget*>& children, QWidget* parent = nullptr);
    int columns() const;

private:
    WrapGridBox* layout_;
};
