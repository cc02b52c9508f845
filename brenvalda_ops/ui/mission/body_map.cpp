/*
 * Joins two BodySideView widgets, a count and a Clear button into one control. A tap travels from
 * a side's tapped signal through afterTap(), which works out the new list, to marksChanged; marks_
 * itself is not touched. The owner has to pass the list back through setMarks(), which updates
 * both sides and the foot, or the tap shows no effect.
 */
#include "ui/mission/body_map.h"

#include "ui/mission/body_map_parts.h"
#include "ui/mission/body_side_view.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "util/counted.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

BodyMap::BodyMap(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("body-map"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* sides = new QHBoxLayout;
    front_ = new BodySideView(QStringLiteral("front"));
    back_ = new BodySideView(QStringLiteral("back"));
    for (auto [view, caption] : {std::pair{front_, "Fronte"}, std::pair{back_, "Retro"}}) {
        auto* col = new QVBoxLayout;
        col->setSpacing(4);
        col->addWidget(new QLabel(QString::fromUtf8(caption)));
        col->addWidget(view, 0, Qt::AlignHCenter);
        sides->addLayout(col, 1);
        connect(view, &BodySideView::tapped, this, [this, view](QPointF, QPointF px) {
            // The same size as the view's drawing(), from whose corner px is measured. A view of
            // 190 by 300 is drawn 150 wide and 300 high.
            const QRectF size(0, 0, std::min<double>(view->width(), view->height() / 2.0), 0);
            const double w = size.width();
            Q_EMIT marksChanged(afterTap(marks_, view->side(), px, QSizeF(w, 2 * w)));
        });
    }
    layout->addLayout(sides);
    layout->addSpacing(8);
    auto* foot = new QHBoxLayout;
    count_ = new QLabel;
    count_->setObjectName(QStringLiteral("body-count"));
    clear_ = new QPushButton(materialIcon(QStringLiteral("clear")), QStringLiteral("Clear"));
    clear_->setObjectName(QStringLiteral("body-clear"));
    connect(clear_, &QPushButton::clicked, this, [this] { Q_EMIT marksChanged({}); });
    foot->addWidget(count_);
    foot->addStretch(1);
    foot->addWidget(clear_);
    layout->addLayout(foot);
    refresh();
}

BodySideView* BodyMap::view(const QString& side) const { return side == u"back" ? back_ : front_; }

void BodyMap::setMarks(const QList<BodyMark>& marks)
{
    marks_ = marks;
    refresh();
}

void BodyMap::refresh()
{
    front_->setMarks(marks_);
    back_->setMarks(marks_);
    const qsizetype n = marks_.size();
    count_->setText(n == 0 ? QStringLiteral("Tap the body where the damage is.")
                             : counted(n, QStringLiteral("mark")));
    clear_->setEnabled(n > 0);
}

// Marks are kept as fractions of the drawing, while the distance is measured in pixels. On a side
// of 150 by 300 a mark at 0.5, 0.5 sits at 75, 150: a tap at 80, 160 is about 11.2 away, within
// 13, and removes it. Only the first mark in reach goes; with none in reach a mark is added.
QList<BodyMark> BodyMap::afterTap(const QList<BodyMark>& marks, const QString& side, QPointF at, QSizeF size)
{
    for (qsizetype i = 0; i < marks.size(); ++i) {
        const BodyMark& m = marks[i];
        if (m.side != side) continue;
        if (std::hypot(m.x * size.width() - at.x(), m.y * size.height() - at.y()) <= BodyMapParts::markRadius) {
            QList<BodyMark> out = marks;
            out.removeAt(i);
            return out;
        }
    }
    QList<BodyMark> out = marks;
    out.append(BodyMark{side, at.x() / size.width(), at.y() / size.height()});
    return out;
}
