#pragma once

// Tooltips with their own timing: shown a set time after the pointer rests on the target (or on
// a long press), hidden after a set time or when the pointer leaves.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

class QLabel;
class QWidget;

struct TooltipOptions {
    std::chrono::milliseconds showAfter{300};
    std::chrono::milliseconds showFor{3000};
    bool longPress = true;
    std::chrono::milliseconds longPressAfter{500};
};

class RichTooltip : public QObject {
    Q_OBJECT
public:
    // Attaches a tooltip to target (replacing one attached before); owned by target.
    static RichTooltip* attach(QWidget* target, const QString& text, TooltipOptions options = {});
    static RichTooltip* of(const QWidget* target);

    void setText(const QString& text);
    QString text() const { return text_; }
    bool isShown() const;
    QLabel* popup() const { return popup_; }
    const QTimer& showTimer() const { return showTimer_; }
    const QTimer& hideTimer() const { return hideTimer_; }

public Q_SLOTS:
    void showNow();
    void hideNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RichTooltip(QWidget* target, const QString& text, TooltipOptions options);
    ~RichTooltip() override;

    QWidget* target_;
    QString text_;
    TooltipOptions options_;
    QTimer showTimer_;
    QTimer hideTimer_;
    QTimer pressTimer_;
    QPointer<QLabel> popup_;
};
