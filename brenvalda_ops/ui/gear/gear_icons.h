#pragma once

// The icon of an equipment type, picked from the words of its name, as a round badge.

#include <QString>
#include <QWidget>

// The round badge of a type's icon, in the accent colour over a faint fill of it.
class GearTypeIcon : public QWidget {
    Q_OBJECT
public:
    explicit GearTypeIcon(const QString& typeName, QWidget* parent = nullptr);
    QString icon() const { return icon_; }
    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
};
