#pragma once

// The grid that wraps the tiles of things to do.

#include <QWidget>

class TodoGrid : public QWidget {
    Q_OBJECT
public:
    explicit TodoGrid(const QList<QWidget*>& tiles, QWidget* parent = nullptr);
};
