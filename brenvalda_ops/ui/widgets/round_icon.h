#pragma once

// An icon on a disc of its own colour, painted: rows that each carry one (a chat list, an
// activity log of hundreds of events) would otherwise each parse and apply a style sheet.

#include <QColor>
#include <QString>
#include <QWidget>

class RoundIcon : public QWidget {
public:
    RoundIcon(const QString& icon, int size, int iconSize, const QColor& background, const QColor& foreground,
              QWidget* parent = nullptr);

    QString iconName() const { return icon_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    int iconSize_;
    QColor background_;
    QColor foreground_;
};
