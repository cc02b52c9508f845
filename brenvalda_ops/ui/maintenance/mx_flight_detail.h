#pragma once

// The read-only page of one maintenance flight, with its photos and videos.

#include <QWidget>

class Repo;

class MxFlightDetail : public QWidget {
    Q_OBJECT
public:
    MxFlightDetail(Repo& repo, const QString& dutyId, QWidget* parent = nullptr);
};
