#pragma once

#include <QLabel>
#include <QWidget>

// Small red pill with a count ("99+" above 99) or a short text.
class CountBadge : public QLabel {
    Q_OBJECT
public:
    explicit CountBadge(const QString& text, QWidget* parent = nullptr);
    static QString countText(int count);

protected:
    void paintEvent(QPaintEvent*) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
};
