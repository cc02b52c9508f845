#pragma once

#include "ui/people/new_person.h"

#include <QByteArray>
#include <QDialog>
#include <QList>

#include <optional>
#include <utility>

class QLineEdit;

// The review form "New person".
class NewPersonDialog : public QDialog {
    Q_OBJECT
public:
    explicit NewPersonDialog(const NewPersonForm& initial, QWidget* parent = nullptr);
    // The form filled from a card's chip, with the chip's face photo (JPEG or PNG) above it.
    NewPersonDialog(const NewPersonForm& initial, const std::optional<QByteArray>& chipPhoto, QWidget* parent = nullptr);
    NewPersonForm form() const;
    QLineEdit* field(const QString& key) const;
    // A line above the fields: where the values came from, or (error) what went wrong.
    void showReadNote(const QString& text, bool error);

private:
    QList<std::pair<QString, QLineEdit*>> fields_;
};
