#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;

// A single-line field for digits: shows what is typed, reports only its digits.
class DigitsField : public QWidget {
    Q_OBJECT
public:
    DigitsField(const QString& value, std::function<void(const QString&)> onChanged, const QString& hint = {},
                const QString& helper = {}, bool enabled = true, QWidget* parent = nullptr);
    // Shown when it differs from the text in the field.
    void setValue(const QString& value);
    QLineEdit* editor() const { return edit_; }

private:
    std::function<void(const QString&)> onChanged_;
    QLineEdit* edit_;
};
