#pragma once

// Choosing a helicopter's cabin configuration by its optional equipment: one chip per group
// its configurations offer, the cabin of the matching configuration, and whether the
// combination is valid for the type.

#include "model/helicopter.h"

#include <QCoro/QCoroTask>

#include <QDialog>
#include <QStringList>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

class ConfigurationWindow : public QDialog {
    Q_OBJECT
public:
    ConfigurationWindow(const Helicopter& helicopter, const std::optional<QString>& currentKey, QWidget* parent = nullptr);

    QStringList chosen() const { return chosen_; }
    void toggle(const QString& group);
    // The helicopter's configuration whose groups are exactly the chosen ones.
    std::optional<HeliConfig> matching() const;
    bool isValid() const;
    QString statusText() const;
    QPushButton* useButton() const { return use_; }
    // The key closed with ("Use configuration").
    std::optional<QString> result() const { return result_; }

private:
    void refresh();

    Helicopter helicopter_;
    std::optional<QString> currentKey_;
    QStringList chosen_;
    QWidget* cabin_ = nullptr;
    QVBoxLayout* cabinBox_;
    QWidget* chips_;
    QLabel* statusIcon_;
    QLabel* status_;
    QPushButton* use_;
    std::optional<QString> result_;
};

// Opens the window as a modal dialog; the key chosen there, or none when cancelled or dismissed.
QCoro::Task<std::optional<QString>> showConfigurationWindow(QWidget* context, std::optional<QString> currentKey,
                                                            const Helicopter& helicopter);
