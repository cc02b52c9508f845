#pragma once

// The map's context menu: a small floating panel with a title and a column of actions, opened
// at a pointer position over the whole window. One is open in the whole program at a time.

#include <QCoroTask>

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>

class QFrame;

struct PointAction {
    QString label;
    QString icon; // a Material icon name
    std::function<void()> action;
    QString key; // the entry's object name is "point-action-" + key
    QString name = {}; // an object name of its own in place of that one, when set
};

// The barrier over the window that holds the panel; a press outside the panel closes it.
class PointMenuOverlay : public QWidget {
    Q_OBJECT

public:
    PointMenuOverlay(QWidget* window, QPoint anchor, const QString& title, QList<PointAction> actions);
    QFrame* panel() const { return panel_; }
    // Closes without a choice.
    void finish();
    // Closed by PointMenu::close, so no longer the open menu while it waits to be deleted.
    bool dismissed() const { return dismissed_; }
    void dismiss()
    {
        dismissed_ = true;
        finish();
    }

Q_SIGNALS:
    void closed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pick(qsizetype index);

    QList<PointAction> actions_;
    QFrame* panel_ = nullptr;
    bool done_ = false;
    bool dismissed_ = false;
};

namespace PointMenu {

constexpr int width = 230;

// Where the panel's top left goes for an anchor in an overlay of a size: to the left of the
// anchor when it would pass the right edge, above it when it would pass the bottom, 8 inside.
QPointF placement(const QPointF& anchor, const QSizeF& overlay, int actions);

// Opens the menu at a global position in the window of the context; completes when that menu
// closes, however it closes. Choosing an entry closes the menu, then runs its action.
QCoro::Task<> show(QWidget* context, QPoint globalPosition, QString title, QList<PointAction> actions);
// Closes the open menu, if any.
void close();
// The open menu's panel ("point-menu"), or nullptr.
QWidget* openPanel();

} // namespace PointMenu
