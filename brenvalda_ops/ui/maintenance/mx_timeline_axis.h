/*
 * Declares the widget for one timeline axis, whose height follows from its number of lanes and not
 * from its width. lineY, heightForWidth and the two size hints all derive from lanes_, so a change
 * of lane count changes the height the parent layout should give.
 */
#pragma once

#include "maintenance/mx_rules.h"
#include "maintenance/mx_timeline_layout.h"
#include "ui/maintenance/mx_timeline.h"

#include <QList>
#include <QString>
#include <QWidget>

// One axis: title, marks in up to three lanes, ticks.
class MxTimelineAxis : public QWidget {
    Q_OBJECT
public:
    MxTimelineAxis(const QString& title, const QString& startLabel, const QList<MxEntry>& entries,
                   const QList<MxTimelineMark>& marks, const QList<MxTimelineTick>& ticks, MxTimeline::TapAction onTap,
                   QWidget* parent = nullptr);
    int lanes() const { return lanes_; }
    bool hasHeightForWidth() const override { return true; }
    // One lane gives a line at 14 + 26 + 11 = 51 and a height of 98; three lanes give 103 and 150.
    int heightForWidth(int) const override { return lineY() + 11 + 22 + 14; }
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }
    QSize minimumSizeHint() const override { return {40, heightForWidth(40)}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    int lineY() const { return 14 + 26 * lanes_ + 11; }
    void place();
    QString title_;
    QString start_;
    QList<MxTimelineTick> ticks_;
    QList<MxTimelineMark> marks_;
    QList<QWidget*> markViews_;
    // Starts at one, so the height formulas already give a usable 98 before any marks are counted.
    int lanes_ = 1;
};
