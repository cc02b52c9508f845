#pragma once

// The card with the count of special prices of line segments; its button opens the calendar
// page where they are set.

#include <QWidget>

class QVBoxLayout;
class Repo;

class LinePricingCard : public QWidget {
    Q_OBJECT
public:
    explicit LinePricingCard(Repo& repo, QWidget* parent = nullptr);
    void refresh();

private:
    Repo& repo_;
    QVBoxLayout* body_;
};
