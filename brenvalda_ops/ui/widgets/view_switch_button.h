#pragma once

#include <QColor>
#include <QPushButton>
#include <QWidget>

#include <functional>

// A text button that switches between two views of a list.
class ViewSwitchButton : public QPushButton {
    Q_OBJECT
public:
    ViewSwitchButton(const QString& label, std::function<void()> onPressed, const QColor& colour, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QString label_;
};
