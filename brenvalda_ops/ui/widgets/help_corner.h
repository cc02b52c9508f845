#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

// Opens the help dialog (key "help-window"): the title beside a help icon, the text at most
// 420 wide, and "Close". Completes when the dialog closes.
QCoro::Task<> showHelp(QWidget* context, const QString& text, const QString& title);

// The child with a "?" circle over its upper right corner that opens the help; the child also
// tells the help as its tooltip, for 4 s after a long press.
class HelpCorner : public QWidget {
    Q_OBJECT
public:
    HelpCorner(const QString& id, const QString& title, const QString& text, QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }
    QWidget* helpButton() const { return button_; }
    // What the "?" opens: the help key (F1) opens it for the tile that has the focus.
    void openHelp();
    // The help corner holding the widget, if any.
    static HelpCorner* around(QWidget* widget);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QWidget* child_;
    QWidget* button_;
    QString title_;
    QString text_;
};
