#pragma once

// A contact sheet: many screenshots, each scaled down with its name under it, in one picture.

#include <QImage>
#include <QList>
#include <QString>

namespace ScreenWalkSheet {

class ContactSheet {
public:
    // Each shot at this fraction of its size.
    explicit ContactSheet(double scale = 0.5, int columns = 4) : scale_(scale), columns_(columns) {}

    void add(const QString& name, const QImage& shot);
    int count() const { return static_cast<int>(shots_.size()); }
    // The whole sheet, the shots in the order they came.
    QImage compose() const;
    // Writes it; the path written, empty when nothing could be written.
    QString save(const QString& path) const;

private:
    struct Shot {
        QString name;
        QImage image;
    };
    double scale_;
    int columns_;
    QList<Shot> shots_;
};

} // namespace ScreenWalkSheet
