#pragma once

// A pill filled with the colour at 12 %, holding an optional icon (14) and the label (12, weight
// 600), both in the colour.

#include <QColor>
#include <QWidget>

class StatusChip : public QWidget {
    Q_OBJECT
public:
    StatusChip(const QColor& colour, const QString& label, const QString& icon = {}, QWidget* parent = nullptr);

    QString label() const { return label_; }
    QColor colour() const { return colour_; }
    QString icon() const { return icon_; }
    void setLook(const QColor& colour, const QString& label, const QString& icon);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont labelFont() const;

    QColor colour_;
    QString label_;
    QString icon_;
};
