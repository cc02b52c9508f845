#pragma once

// The scrolling body of a page: the children stacked in a column stretched to its width, the
// column at most maxWidth wide and centred.

#include <QMargins>
#include <QScrollArea>

#include <initializer_list>

class QVBoxLayout;

class PageBody : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int defaultMaxWidth = 900;
    static constexpr QMargins defaultPadding{12, 12, 12, 12};

    explicit PageBody(int maxWidth = defaultMaxWidth, QMargins padding = defaultPadding, QWidget* parent = nullptr);
    PageBody(std::initializer_list<QWidget*> children, int maxWidth = defaultMaxWidth, QMargins padding = defaultPadding,
             QWidget* parent = nullptr);

    void addWidget(QWidget* child);
    // A gap after the children so far, kept above the closing stretch like addWidget.
    void addSpacing(int size);
    QWidget* column() const { return column_; }
    QVBoxLayout* columnLayout() const { return layout_; }

private:
    QWidget* column_;
    QVBoxLayout* layout_;
};
