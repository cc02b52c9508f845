#pragma once

// A centred empty-state hint: the icon (44, outline colour), the text, an optional action below.

#include <QWidget>

class QLabel;
class IconLabel;

class EmptyHint : public QWidget {
    Q_OBJECT
public:
    EmptyHint(const QString& icon, const QString& text, QWidget* action = nullptr, QWidget* parent = nullptr);

    QString text() const;
    IconLabel* iconLabel() const { return icon_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColours();

    IconLabel* icon_;
    QLabel* text_;
};
