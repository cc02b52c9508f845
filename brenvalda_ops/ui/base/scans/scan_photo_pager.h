#pragma once

// The photos of a scan one at a time, with zoom; the arrows turn the pages.

#include "ui/base/scans/scan_photo_download.h"

#include <QList>
#include <QString>
#include <QWidget>

class PageScaffold;
class QKeyEvent;

class ScanPhotoPager : public QWidget {
    Q_OBJECT
public:
    ScanPhotoPager(QList<int> indices, int position, ScanPhotoSource source, QString name, QWidget* parent = nullptr);
    int position() const { return position_; }
    void turnTo(int position);
    QString title() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QList<int> indices_;
    int position_;
    ScanPhotoSource source_;
    QString name_;
    PageScaffold* scaffold_;
    QWidget* page_ = nullptr;
};
