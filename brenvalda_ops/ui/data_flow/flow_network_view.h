#pragma once

// The guide's animated view of the people, devices and servers that exchange data.

#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class FlowNetCanvas;
class QVariantAnimation;
class ZoomPanController;
class ZoomPanView;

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
