#pragma once

#include <QString>
#include <QWidget>

class Repo;

// The per-diem switch of one date; writes "dia." + date while editable.
class DiariaTile : public QWidget {
    Q_OBJECT
public:
    DiariaTile(Repo& repo, const QString& userId, const QString& date, bool editable, QWidget* parent = nullptr);
};
