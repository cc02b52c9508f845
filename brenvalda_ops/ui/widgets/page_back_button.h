#pragma once

#include <QToolButton>

// The back arrow of a page that draws a title row of its own: shown whenever its row shows
// while the page lies above the root of its stack; pops that page.
class PageBackButton : public QToolButton {
    Q_OBJECT
public:
    explicit PageBackButton(QWidget* row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
