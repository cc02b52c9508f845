#pragma once

#include "personnel/id_card.h"
#include "ui/people/new_person.h"

#include <QDialog>

#include <memory>
#include <optional>

class IcaoAccessKey;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// "Scan identity card": the key that opens the chip, its fields started from what the camera read.
class ChipKeyDialog : public QDialog {
    Q_OBJECT
public:
    ChipKeyDialog(const IdCardData& camera, const std::optional<QString>& hint, ChipKeyMode mode, QWidget* parent = nullptr);

    ChipKeyMode mode() const { return mode_; }
    void setMode(ChipKeyMode mode);
    // The key made by "Scan"; none until then.
    std::shared_ptr<const IcaoAccessKey> key() const { return key_; }
    QString message() const;

private:
    void buildModeSwitch(QVBoxLayout* col);
    QWidget* buildCanPage(const IdCardData& camera);
    QWidget* buildDatesPage(const IdCardData& camera);
    void buildButtons(QVBoxLayout* col);
    void scan();

    ChipKeyMode mode_;
    std::shared_ptr<const IcaoAccessKey> key_;
    QWidget* canPage_;
    QWidget* datesPage_;
    QLineEdit* can_;
    QLineEdit* number_;
    QLineEdit* birth_;
    QLineEdit* expiry_;
    QPushButton* canMode_;
    QPushButton* datesMode_;
    QLabel* message_;
};
