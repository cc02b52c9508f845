#pragma once

// The pieces of a fuel uplift: its list row, its summary card, the screen that shows and
// edits it, creating and opening one, the sheet that picks a value of a recent uplift for a
// form, and the loadsheet's strip that says where its fuel on board comes from.

#include "flight/fuel_uplift.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <optional>

class BuiltPage;
class FormContext;
class QLabel;
class Repo;

// The fuel pump with a heavy plus over its top right corner; 30 by 24 at size 24.
class FuelPlusIcon : public QWidget {
    Q_OBJECT
public:
    explicit FuelPlusIcon(int size = 24, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {size_ * 30 / 24, size_}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int size_;
};

// One row of an uplift list; a tap opens the uplift.
class FuelUpliftTile : public QWidget {
    Q_OBJECT
public:
    FuelUpliftTile(Repo& repo, const FuelUplift& uplift, QWidget* parent = nullptr);
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }

private:
    QLabel* title_;
    QLabel* subtitle_;
};

// The summary card of one uplift; its whole surface opens the uplift.
class FuelUpliftCard : public QWidget {
    Q_OBJECT
public:
    FuelUpliftCard(Repo& repo, const FuelUplift& uplift, bool highlight, QWidget* extra = nullptr, QWidget* parent = nullptr);
    // The texts of its lines, top to bottom.
    QStringList lines() const;
};

// Shows and edits one uplift; every value is written as it is typed.
class FuelUpliftScreen : public QWidget {
    Q_OBJECT
public:
    FuelUpliftScreen(Repo& repo, const QString& id, QWidget* parent = nullptr);
    BuiltPage* page() const { return page_; }

private:
    BuiltPage* page_;
};

// Creates an uplift for the helicopter (the default one without) and opens it; the new id,
// none when nobody is signed in.
std::optional<QString> addFuelUplift(QWidget* from, Repo& repo, const std::optional<QString>& helicopterId = std::nullopt);
void openFuelUplift(const QWidget* from, Repo& repo, const QString& id);
// The label of an uplift's time on the store's clock.
QString fuelTime(const Repo& repo, const FuelUplift& uplift);

struct FuelChoice {
    double kg = 0;
    QString upliftId;
};
// A sheet with the helicopter's newest eight uplifts (of all without one); a value chosen,
// none when dismissed.
QCoro::Task<std::optional<FuelChoice>> pickFuelValue(QWidget* context, Repo& repo, std::optional<QString> helicopterId);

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

inline const QString kFuelPumpIcon = QStringLiteral("local_gas_station");
