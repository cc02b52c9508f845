#pragma once

// Things to do as square tiles that turn green when done, the orange count badge, and the
// grid that wraps them. Views only: they show what they are given and report taps.

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

class TodoBadge : public QWidget {
    Q_OBJECT
public:
    explicit TodoBadge(const QString& text, QWidget* parent = nullptr);
    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont textFont() const;
    QString text_;
};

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

class TodoGrid : public QWidget {
    Q_OBJECT
public:
    explicit TodoGrid(const QList<QWidget*>& tiles, QWidget* parent = nullptr);
};
