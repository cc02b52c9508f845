#pragma once

// The open expiries of one helicopter on a date axis and an hours axis.

#include "maintenance/mx_rules.h"
#include "maintenance/mx_timeline_layout.h"

#include <QWidget>

#include <functional>

class MxTimeline : public QWidget {
    Q_OBJECT
public:
    using TapAction = std::function<void(const MxItem&)>;
    MxTimeline(const QList<MxEntry>& entries, const MxUsage& usage, const QString& today, TapAction onTap = {},
               QWidget* parent = nullptr);
    const MxTimelineLayout& layout() const { return layout_; }

private:
    MxTimelineLayout layout_;
};
