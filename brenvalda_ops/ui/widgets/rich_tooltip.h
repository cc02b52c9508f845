#pragma once

// Tooltips with their own timing: shown a set time after the pointer rests on the target (or on
// a long press), hidden after a set time or when the pointer leaves.

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

class QWidget;

struct TooltipOptions {
    // Shown when the pointer rests on the target; without it only a long press shows it.
    bool onHover = true;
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
    // Removes the tooltip attached to target, if any.
    static void detach(QWidget* target) { delete of(target); }

    void setText(const QString& text);
    QString text() const { return text_; }
    // A view shown before the text, middle-aligned with 8 of space after it (a person's
    // avatar); made each time the tooltip shows.
    void setLeading(std::function<QWidget*()> make) { leading_ = std::move(make); }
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
    std::function<QWidget*()> leading_;
    // The window around the text and the leading view, when there is one.
    QPointer<QWidget> frame_;
};
