#pragma once

// General list elements: a small section heading with a count, a card-like row with a dot, a
// leading and a trailing view, and a small coloured tag; the state colours of the lists; and
// the page frame many screens share: a title bar, a body rebuilt from the store on every change
// and a floating button each build may set.

#include "ui/widgets/tap_area.h"

#include <QColor>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>

class PageScaffold;
class QPushButton;
class Repo;
class RepoBuilder;

namespace GearColours {
// The look's status colours, and its muted text colour for what has none.
QColor alert();
QColor caution();
QColor ok();
QColor neutral();
} // namespace GearColours

class GearHeading : public QWidget {
    Q_OBJECT
public:
    GearHeading(const QString& title, int count, const QColor& colour, QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* title_;
    QLabel* count_;
};

class GearTag : public QLabel {
    Q_OBJECT
public:
    GearTag(const QString& text, const QColor& colour, QWidget* parent = nullptr);
    QString tagText() const { return text_; }
    QColor colour() const { return colour_; }

private:
    QString text_;
    QColor colour_;
};

struct GearRowOptions {
    QString subtitle = {};
    std::optional<QColor> dot = std::nullopt;
    QWidget* leading = nullptr;
    QWidget* trailing = nullptr;
    std::function<void()> onTap = {};
};

class GearRow : public TapArea {
    Q_OBJECT
public:
    GearRow(const QString& title, GearRowOptions options = {}, QWidget* parent = nullptr);
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    bool hasDot() const { return dot_.has_value(); }
    std::optional<QColor> dotColour() const { return dot_; }
    bool hasChevron() const { return chevron_ != nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* title_;
    QLabel* subtitle_ = nullptr;
    QWidget* chevron_ = nullptr;
    std::optional<QColor> dot_;
};

// A page of its own: title bar, a body built again on every store change, a floating button.
class BuiltPage : public QWidget {
    Q_OBJECT
public:
    using Build = std::function<QWidget*(BuiltPage*)>;
    BuiltPage(Repo& repo, const QString& title, Build build, QWidget* parent = nullptr);
    Repo& repo() const { return repo_; }
    PageScaffold* scaffold() const { return scaffold_; }
    RepoBuilder* builder() const { return builder_; }
    QPushButton* fab() const { return fab_; }
    // An extended floating button; an empty label takes it away.
    void setFab(const QWidget* icon, const QString& label, const QString& key, std::function<void()> onPressed);
    void setFab(const QString& icon, const QString& label, const QString& key, std::function<void()> onPressed);
    // Title bar actions set by the builds, replaced on each.
    void setActions(const QList<QWidget*>& actions);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeFab();
    Repo& repo_;
    PageScaffold* scaffold_;
    RepoBuilder* builder_;
    QPushButton* fab_ = nullptr;
    QList<QWidget*> actions_;
};

// A bold or muted small label.
QLabel* gearLabel(const QString& text, bool muted = false, QWidget* parent = nullptr);
