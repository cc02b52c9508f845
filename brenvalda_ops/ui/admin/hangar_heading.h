#pragma once

// The heading of a section of the fleet board: icon, title in capitals and how many it holds.

#include <QWidget>

class HangarHeading : public QWidget {
    Q_OBJECT
public:
    HangarHeading(const QString& title, int count, const QString& icon, QWidget* parent = nullptr);
};
