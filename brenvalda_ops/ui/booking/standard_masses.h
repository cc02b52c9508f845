#pragma once

// The company's standard passenger masses (settings field "paxStandardMasses"): edited,
// saved as a draft, or confirmed by the signed-in user.

#include "line/booking.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class Repo;

class StandardMassesCard : public QWidget {
    Q_OBJECT
public:
    explicit StandardMassesCard(Repo& repo, QWidget* parent = nullptr);

    // Refills the fields when the stored masses changed since they were last filled.
    void refresh();
    // false when a field does not read; nothing is written then.
    bool save(bool confirm);
    QLineEdit* field(const QString& key) const;

private:
    void fill(const PaxStandardMasses& masses);

    Repo& repo_;
    QLineEdit* adult_;
    QLineEdit* female_;
    QLineEdit* child_;
    QLineEdit* infant_;
    QLineEdit* allowance_;
    QLabel* status_;
    QLabel* confirmedBy_;
    std::optional<QByteArray> filled_;
};
