/*
 * Draws a grid of cells coloured by tolerability, likelihood down the side and severity across the
 * top. The constructor creates the labels and cells once, taking each count from the list it is
 * given, and forwards taps to the handler. After that only the labels and their column adapt:
 * resizeEvent() compares the width with a limit and setCompact() swaps long and short texts. The
 * selection and counts are fixed at construction, so showing others takes a new RiskMatrix.
 */
#include "ui/sms/risk_matrix.h"

#include "ui/sms/sms_controls.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/tap_area.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

namespace {

// One cell of the matrix, painted in the colour of its tolerability.
class SmsMatrixCell : public TapArea {
public:
    SmsMatrixCell(RiskIndex index, int count, bool selected, bool tappable)
        : index_(index), count_(count), selected_(selected)
    {
        setObjectName(QStringLiteral("sms-cell-") + index.code());
        setFixedHeight(46);
        setMinimumWidth(20);
        setTappable(tappable);
        setHighlight(tappable);
        setProperty("count", count);
        setProperty("selected", selected);
    }

protected:
    // The base class paints first, so the cell is drawn over whatever it puts down. Occupied cells
    // get a stronger fill than empty ones.
    void paintEvent(QPaintEvent* event) override
    {
        TapArea::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = SmsColours::of(index_.tolerability());
        QColor fill = colour;
        fill.setAlphaF(count_ > 0 ? 0.55 : 0.2);
        // The inset leaves 4 px between neighbouring cells, as the grid itself has no spacing.
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        p.setBrush(fill);
        QColor border = colour;
        border.setAlphaF(0.7);
        p.setPen(selected_ ? QPen(SmsColours::light(), 2) : QPen(border, 1));
        p.drawRoundedRect(r, 4, 4);
        QColor codeColour = SmsColours::light();
        codeColour.setAlphaF(0.75);
        QFont f = font();
        f.setPixelSize(11);
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(codeColour);
        // At the fixed height of 46, r runs from 2 to 44: the code takes 6 to 20 and the count 20
        // to 42. An empty cell centres its code alone.
        if (count_ > 0) {
            paintLabel(p, QRectF(r.left(), r.top() + 4, r.width(), 14), Qt::AlignCenter, index_.code());
            f.setPixelSize(16);
            f.setWeight(QFont::ExtraBold);
            p.setFont(f);
            p.setPen(SmsColours::light());
            paintLabel(p, QRectF(r.left(), r.top() + 18, r.width(), r.height() - 20), Qt::AlignCenter, QString::number(count_));
        } else {
            paintLabel(p, r, Qt::AlignCenter, index_.code());
        }
    }

private:
    RiskIndex index_;
    int count_;
    bool selected_;
};

} // namespace

RiskMatrix::RiskMatrix(const QList<std::pair<QString, int>>& counts, std::optional<QString> selected, Tap onTap, QWidget* parent)
    : QWidget(parent), grid_(new QGridLayout(this))
{
    setObjectName(QStringLiteral("sms-matrix"));
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(0);
    for (int s = 0; s < 5; ++s) {
        const auto severity = static_cast<RiskSeverity>(s);
        auto* head = new QLabel;
        head->setAlignment(Qt::AlignCenter);
        // setCompact() rewrites the header texts later, so the letter and the name are both kept
        // on the label as properties.
        head->setProperty("letter", QString(RiskLevels::letter(severity)));
        head->setProperty("name", RiskLevels::label(severity));
        severityLabels_.append(head);
        grid_->addWidget(head, 0, s + 1);
        grid_->setColumnStretch(s + 1, 1);
    }
    // Likelihood falls from top to bottom under the header in row 0: level 5 goes to row 1, level
    // 1 to row 5.
    for (int level = 5; level >= 1; --level) {
        const int row = 6 - level;
        auto* label = new QLabel;
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setProperty("level", level);
        label->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; padding-right: 6px;"));
        likelihoodLabels_.append(label);
        grid_->addWidget(label, row, 0);
        for (int s = 0; s < 5; ++s) {
            const RiskIndex index{static_cast<RiskLikelihood>(level), static_cast<RiskSeverity>(s)};
            int count = 0;
            // A code missing from the list counts as 0; if one appears twice, the last entry wins.
            for (const auto& [code, n] : counts)
                if (code == index.code()) count = n;
            // Without a handler a cell is neither tappable nor marked as selected.
            auto* cell = new SmsMatrixCell(index, count, onTap && selected == index.code(), static_cast<bool>(onTap));
            if (onTap) connect(cell, &TapArea::tapped, this, [onTap, index] { onTap(index); });
            grid_->addWidget(cell, row, s + 1);
        }
    }
    // setCompact() returns early when nothing changes, so the flag is first set to the opposite to
    // make this call fill in the labels. It must come after both label lists are complete.
    compact_ = true;
    setCompact(false);
}

void RiskMatrix::setCompact(bool compact)
{
    if (compact == compact_) return;
    compact_ = compact;
    grid_->setColumnMinimumWidth(0, compact ? 34 : 118);
    for (QLabel* head : severityLabels_) {
        const QString letter = head->property("letter").toString();
        head->setText(compact ? QStringLiteral("<b style='font-size:13px'>%1</b>").arg(letter)
                              : QStringLiteral("<b style='font-size:13px'>%1</b><br><span style='font-size:10px; color:%2'>%3</span>")
                                    .arg(letter, legibleText(SmsColours::hint()).name(), head->property("name").toString()));
    }
    for (QLabel* label : likelihoodLabels_) {
        const int level = label->property("level").toInt();
        label->setText(compact ? QString::number(level)
                               : QString::number(level) + u' ' + RiskLevels::label(static_cast<RiskLikelihood>(level)));
        label->setWordWrap(!compact);
        label->setFixedWidth(compact ? 34 : 118);
    }
}

void RiskMatrix::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A width of 519 gives short labels, 520 the long ones.
    setCompact(event->size().width() < 520);
}
