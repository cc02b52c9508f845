#pragma once

// The guide's working day told as a pipeline of stages with the loops beneath them.

#include "ui/data_flow/flow_geometry.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;
class QVBoxLayout;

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
    QVBoxLayout* page_ = nullptr;
    QObject* watchedWindow_ = nullptr;
    bool wide_ = false;
    bool built_ = false;
    std::optional<double> columnWidth_;
};
