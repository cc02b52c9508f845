/*
 * Holds a text fixed at construction, paints it, and works out its preferred size from it.
 */
#pragma once

// The orange count badge of a TodoTile.

#include <QWidget>

class TodoBadge : public QWidget {
    Q_OBJECT
public:
    explicit TodoBadge(const QString& text, QWidget* parent = nullptr);
    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont textFont() const;
    QString text_;
};
