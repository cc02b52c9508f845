#pragma once

#include <QWidget>

class Repo;

// The picture on a full page on black, zoomable from 1 to 6, with its credit below.
class HelicopterPictureViewer : public QWidget {
    Q_OBJECT
public:
    HelicopterPictureViewer(Repo& repo, const QString& helicopterId, QWidget* parent = nullptr);
    static bool open(const QWidget* from, Repo& repo, const QString& helicopterId);
};
