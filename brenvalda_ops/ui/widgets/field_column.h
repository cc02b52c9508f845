#pragma once

// The frame of the shared input fields: a small label above the field and the helper text (up
// to three lines) below it; the drop-down whose closed box shows a shorter text of its own;
// the monospaced face of codes and digits.

#include <QComboBox>
#include <QFont>
#include <QString>

#include <optional>

class QLabel;
class QVBoxLayout;

// A drop-down whose closed box shows a text of its own (shorter than the open entries).
class CodeCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CodeCombo(QWidget* parent = nullptr);
    void setShown(const QString& text, const QFont& font, const QColor& colour);
    QString shownText() const { return shown_; }
    QFont shownFont() const { return shownFont_; }
    QColor shownColour() const { return shownColour_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString shown_;
    QFont shownFont_;
    QColor shownColour_;
};

// Lays out label, field and helper in owner; the helper label goes to helperOut when asked.
QVBoxLayout* fieldColumn(QWidget* owner, const QString& label, QWidget* field, const std::optional<QString>& helper,
                         QLabel** helperOut = nullptr);

// The monospaced face of the application's text.
QFont monospaceFont(const QFont& base);

// The hint colour and the text colour of the look in force.
QColor hintColour(const QWidget* widget);
QColor textColour(const QWidget* widget);
