#pragma once

// The Fuel section: the fleet's radial menu at the top level, a helicopter's last uplift and
// history on its page, and the floating button that records one.

#include <QString>
#include <QWidget>

#include <optional>

class BuiltPage;
class Repo;
class ZoomPanController;

class FuelScreen : public QWidget {
    Q_OBJECT
public:
    // Without a helicopter (or one whose record is gone) the top level.
    explicit FuelScreen(Repo& repo, const std::optional<QString>& helicopterId = std::nullopt, QWidget* parent = nullptr);
    BuiltPage* page() const { return page_; }

private:
    BuiltPage* page_;
    ZoomPanController* zoom_;
};
