#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QToolButton;

// The credits at the bottom left of the map, with the "Map data" dialog.
class MapAttribution : public QWidget {
    Q_OBJECT

public:
    explicit MapAttribution(QWidget* parent = nullptr);

    // The lines in order: the base map's when shown, the regions', the fleet positions' when
    // there are positions with an attribution text.
    static QStringList lines(bool baseMap, const QString& positionsAttribution);
    void setSources(bool baseMap, const QString& positionsAttribution);
    const QStringList& shownLines() const { return lines_; }
    // Opens "Map data"; the copyright button only with the base map.
    void openCredits();

Q_SIGNALS:
    void copyrightRequested();

private:
    QLabel* text_;
    QToolButton* info_;
    QStringList lines_;
    bool baseMap_ = false;
};
