#pragma once

#include <QMargins>
#include <QWidget>

// The application's page kept clear of the space the system reserves around the window. With
// no reserved space the page is shown unchanged.
class BottomSystemInset : public QWidget {
    Q_OBJECT
public:
    explicit BottomSystemInset(QWidget* child, QWidget* parent = nullptr);

    // The space the system reserves on each side (status bar, navigation bar).
    void setViewPadding(const QMargins& padding);
    QMargins viewPadding() const { return padding_; }
    QWidget* child() const { return child_; }
    // The bar over the top padding, in the title bar's colour; none without top padding.
    QWidget* topBar() const { return bar_; }
    bool framesChild() const { return !padding_.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void arrange();

    QWidget* child_;
    QWidget* bar_;
    QMargins padding_;
};
