#pragma once

// A base's logo in a square; without one the theme's colours and the name's initial stand in.

#include "model/sync_record.h"
#include "ui/widgets/base_picture_loader.h"

#include <QWidget>

class Repo;

class BaseLogo : public QWidget {
    Q_OBJECT
public:
    BaseLogo(Repo& repo, const SyncRecord& base, int size, QWidget* parent = nullptr);
    void setBase(const SyncRecord& base);
    const BasePictureLoader& loader() const { return loader_; }
    // The fallback's letter: the trimmed name's first character in upper case, "?" without one.
    static QString initial(const QString& name);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Repo& repo_;
    SyncRecord record_;
    int size_;
    BasePictureLoader loader_;
};
