#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class Repo;

namespace DutyHeliLookup {
// The helicopter of the signed-in user's duty now.
std::optional<QString> dutyHelicopterId(const Repo& repo);
}

// The mark beside the helicopter of the signed-in user's duty.
class DutyHeliMark : public QWidget {
    Q_OBJECT
public:
    DutyHeliMark(double size, bool labelled = false, QWidget* parent = nullptr);
    // Taken once, when first read, and kept.
    static QColor color();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont labelFont() const;
    double size_;
    bool labelled_;
};
