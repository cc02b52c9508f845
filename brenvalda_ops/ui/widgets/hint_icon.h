/*
 * Declares an icon widget whose "?" mark tells that a tooltip explains it; the message is fixed at
 * construction and serves as the accessible name too.
 */
#pragma once

#include <QColor>
#include <QWidget>

class HintIcon : public QWidget {
    Q_OBJECT
public:
    HintIcon(const QString& icon, const QString& message, double size, const QColor& colour, QWidget* parent = nullptr);

    // 0.55 × size within 9 to 14.
    static double markSize(double size);
    QString message() const { return message_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
    QString message_;
    double size_;
    QColor colour_;
};
