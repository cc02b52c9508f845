#pragma once

#include <QFrame>

class QToolButton;

// A header line that folds its child away and back; starts open.
class HudFold : public QFrame {
    Q_OBJECT
public:
    HudFold(const QString& title, const QString& summary, QWidget* child, bool startsOpen = true, QWidget* parent = nullptr);
    bool isOpen() const { return open_; }
    void setOpen(bool open);
    QToolButton* header() const { return header_; }

Q_SIGNALS:
    void toggled(bool open);

private:
    void refresh();
    QToolButton* header_;
    QWidget* child_;
    QString title_;
    QString summary_;
    bool open_;
};
