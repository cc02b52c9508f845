#pragma once

#include <QWidget>

// The synchronisation badge of a page's title bar, shown only while the page is narrower than
// 760 logical pixels (wider windows show it in the navigation rail); it finds the services of
// its window when first shown.
class NarrowSyncBadge : public QWidget {
    Q_OBJECT
public:
    explicit NarrowSyncBadge(QWidget* page, QWidget* parent = nullptr);
    bool badgeShown() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QWidget* page_;
    QWidget* badge_ = nullptr;
};
