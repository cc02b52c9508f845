#pragma once

// The guide's two animated views: the people, devices and servers that exchange data, and one
// working day told as a pipeline of stages with the loops beneath them.

#include "ui/data_flow/flow_geometry.h"
#include "ui/widgets/tap_area.h"

#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;
class ZoomPanController;
class ZoomPanView;

// One hand-off line with two dots moving along it with the pulse.
class FlowLine : public QWidget {
    Q_OBJECT
public:
    FlowLine(QVariantAnimation* pulse, QColor color, bool vertical, QWidget* parent = nullptr);
    bool isVertical() const { return vertical_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVariantAnimation* pulse_;
    QColor color_;
    bool vertical_;
};

class FlowNetCanvas;

class FlowNetworkView : public QWidget {
    Q_OBJECT
public:
    explicit FlowNetworkView(QVariantAnimation* pulse, QWidget* parent = nullptr);

    const QString& selected() const { return selected_; }
    const std::optional<QSet<QString>>& highlight() const { return highlight_; }
    ZoomPanController* zoom() const { return zoom_; }
    ZoomPanView* view() const { return view_; }
    QWidget* canvas() const;
    QWidget* box(const QString& key) const;
    double boxOpacity(const QString& key) const;
    double pulseValue() const;

    // The same key clears, another selects, an empty one clears.
    void toggle(const QString& key);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void refit();

    QVariantAnimation* pulse_;
    ZoomPanController* zoom_;
    FlowNetCanvas* canvas_;
    ZoomPanView* view_;
    QWidget* notes_;
    QString selected_;
    std::optional<QSet<QString>> highlight_;
    std::optional<QSize> lastSize_;
};

class FlowStoryView : public QWidget {
    Q_OBJECT
public:
    FlowStoryView(QVariantAnimation* pulse, std::function<void(const QStringList&)> onShowInMap, QWidget* parent = nullptr);

    // Side by side (a window of 900 or more) or one below the other.
    bool isWide() const { return wide_; }
    std::optional<double> columnWidth() const { return columnWidth_; }

protected:
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    QWidget* stage(int number, const StoryStage& stage, std::optional<double> width);
    QWidget* handOff(const StoryStage& stage, const QString& label, bool vertical);
    void open(const StoryStage& stage, const StoryItem& item);

    QVariantAnimation* pulse_;
    std::function<void(const QStringList&)> onShowInMap_;
    QWidget* content_ = nullptr;
    class QVBoxLayout* page_ = nullptr;
    QObject* watchedWindow_ = nullptr;
    bool wide_ = false;
    bool built_ = false;
    std::optional<double> columnWidth_;
};
