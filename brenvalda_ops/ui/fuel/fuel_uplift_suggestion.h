#pragma once

#include <QWidget>

class FormContext;
class QLabel;
class Repo;

// The loadsheet's strip: the uplift its F.O.B. was taken from, or the helicopter's last one.
class FuelUpliftSuggestion : public QWidget {
    Q_OBJECT
public:
    FuelUpliftSuggestion(Repo& repo, const FormContext& context, QWidget* parent = nullptr);
    QString text() const;
    bool taken() const { return taken_; }

private:
    QLabel* text_;
    bool taken_ = false;
};
