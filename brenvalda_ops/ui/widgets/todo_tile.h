#pragma once

// A thing to do as a square tile that turns green when done. A view only: it shows what it is
// given and reports taps.

#include "ui/widgets/todo_badge.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

struct TodoTileOptions {
    std::function<void()> onTap = {};
    std::optional<QString> tooltip = {};
    std::optional<QString> badge = {};
};

class TodoTile : public QWidget {
    Q_OBJECT
public:
    TodoTile(const QString& icon, const QString& label, bool done, TodoTileOptions options = {}, QWidget* parent = nullptr);
    ~TodoTile() override;

    bool isDone() const { return done_; }
    void setDone(bool done);
    QString label() const { return label_; }
    QString icon() const { return icon_; }
    // Green when done, orange when not.
    QColor colour() const;
    TodoBadge* badge() const { return badge_; }

    QSize sizeHint() const override { return {96, 86}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    static QColor doneGreen();
    static QColor openOrange();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool event(QEvent* event) override;

private:
    void placeBadge();

    QString icon_;
    QString label_;
    bool done_;
    TodoTileOptions options_;
    // Over the tile's top right corner, reaching beyond it: a sibling kept on top.
    QPointer<TodoBadge> badge_;
    QColor shown_;
    QVariantAnimation* fade_;
};
