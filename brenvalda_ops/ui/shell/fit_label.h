#pragma once

// One line of text that never wraps and shrinks its font to fit the width it gets.

#include <QColor>
#include <QWidget>

class FitLabel : public QWidget {
    Q_OBJECT
public:
    FitLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent = nullptr);

    QString text() const { return text_; }
    // The point at which the text is drawn now: 1 when it fits at its own size.
    double scale() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    QFont font_;
    QColor colour_;
};
