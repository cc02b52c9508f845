#pragma once

// The remaining small shared views: the frame that keeps the page clear of system bars, the
// company wordmark, the creators' sample-data button, the lock of the roster's past, the
// switch between two list views, and the icon of an activity.

#include "model/activity.h"

#include <QColor>
#include <QDateTime>
#include <QMargins>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>

class Repo;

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

// The company's name as an image on a white box with rounded corners.
class BrandWordmark : public QWidget {
    Q_OBJECT
public:
    explicit BrandWordmark(double height = 64, QWidget* parent = nullptr);
    const QImage& image() const { return image_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QSizeF imageSize() const;
    double height_;
    QImage image_;
};

// The path of a shipped asset ("assets/branding/wordmark.jpg") in the application's resources.
QString assetPath(const QString& asset);

struct SampleDataButtonOptions {
    QString label = QStringLiteral("Generate test data");
    std::optional<QString> tooltip = {};
};

// Only for creators: fills the page with sample data through the caller's action. Takes no
// space for anybody else.
class SampleDataButton : public QWidget {
    Q_OBJECT
public:
    SampleDataButton(Repo& repo, std::function<void()> onPressed, SampleDataButtonOptions options = {},
                     QWidget* parent = nullptr);
    QPushButton* button() const { return button_; }
    bool isOffered() const { return button_ != nullptr; }

private:
    QPushButton* button_ = nullptr;
};

// The earliest moment whose roster may still be changed: local midnight seven calendar days
// before the local day of now; earlier days are locked until the user lifts the lock.
QDateTime rosterBackLimit(const std::optional<QDateTime>& now = std::nullopt);

// The lock button of the roster's past.
class RosterBackLock : public QToolButton {
    Q_OBJECT
public:
    RosterBackLock(std::function<void()> onPressed, bool dense = false, QWidget* parent = nullptr);
};

// A text button that switches between two views of a list.
class ViewSwitchButton : public QPushButton {
    Q_OBJECT
public:
    ViewSwitchButton(const QString& label, std::function<void()> onPressed, const QColor& colour, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QString label_;
};

// The icon of an activity by its category: medical services for hems, sailing for offshore,
// a flight for any other.
QString activityIcon(const Activity& activity);
