#pragma once

#include <QToolButton>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;

// A page with a title bar (back button while it can go back, title, actions) above its body.
class PageScaffold : public QWidget {
    Q_OBJECT
public:
    PageScaffold(const QString& title, QWidget* body, QWidget* parent = nullptr);
    // The body made with the page as its parent from the start: placed, a body made elsewhere
    // takes the application's style sheet once more, every widget of it.
    PageScaffold(const QString& title, const std::function<QWidget*(QWidget* parent)>& makeBody, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void addAction(QWidget* action);
    QWidget* body() const { return body_; }
    QWidget* titleBar() const { return bar_; }
    QToolButton* backButton() const { return back_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* bar_;
    QToolButton* back_;
    QLabel* title_;
    QHBoxLayout* actions_;
    QWidget* body_;
};
