#pragma once

#include <functional>

// Transient messages at the foot of the window ("snack bar"). A window shows one at a time: a new
// message replaces the one shown and starts its own time.

#include <QFrame>
#include <QTimer>

#include <chrono>

class QLabel;

struct MessageOptions {
    bool error = false;                          // red look
    std::chrono::milliseconds duration{4000};    // how long it stays
    bool persistent = false;                     // stays until replaced, hidden or acted on
    QString action = {};                         // a button at its end ("Undo")
    std::function<void()> onAction = {};
};

void showMessage(QWidget* page, const QString& text, MessageOptions options = {});
// Hides the message shown in the page's window, if any.
void hideMessage(QWidget* page);

class MessageBar : public QFrame {
    Q_OBJECT
public:
    // The bar of the page's window, or nullptr while none was shown there.
    static MessageBar* of(const QWidget* page);

    QString text() const;
    bool isError() const { return error_; }
    const QTimer& hideTimer() const { return hideTimer_; }

Q_SIGNALS:
    // Each message as it is put up; the bar hides by itself, so whoever must know every
    // message keeps them from here.
    void shown(const QString& text, bool error);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend void showMessage(QWidget*, const QString&, MessageOptions);
    explicit MessageBar(QWidget* window);
    void present(const QString& text, const MessageOptions& options);
    void place();

    QLabel* label_;
    class QPushButton* action_;
    std::function<void()> onAction_;
    QTimer hideTimer_;
    bool error_ = false;
};
