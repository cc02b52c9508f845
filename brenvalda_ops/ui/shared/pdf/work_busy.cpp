/*
 * Covers the bottom edge of a widget with a bar while long work runs. The bar and the worker meet
 * only in the shared WorkControl: the worker notes its steps there, a timer in the bar reads them
 * ten times a second, and the Cancel button marks it cancelled. WorkBusy creates the bar and
 * removes it, so its own lifetime decides how long bar and busy cursor stay.
 */
#include "ui/shared/pdf/work_busy.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

// Keeps the bar along the bottom of the widget it covers, over its other children.
class WorkBusyBar : public QFrame {
public:
    WorkBusyBar(QWidget* over, QString text, std::shared_ptr<WorkControl> control)
        : QFrame(over), text_(std::move(text)), control_(std::move(control))
    {
        setObjectName(QStringLiteral("work-busy"));
        setAutoFillBackground(true);
        setFrameShape(QFrame::StyledPanel);
        auto* row = new QHBoxLayout(this);
        label_ = new QLabel(text_, this);
        label_->setObjectName(QStringLiteral("work-busy-text"));
        row->addWidget(label_, 1);
        progress_ = new QProgressBar(this);
        progress_->setObjectName(QStringLiteral("work-busy-progress"));
        // Equal bounds show plain activity; showProgress sets a real range once a total is known.
        progress_->setRange(0, 0);
        progress_->setTextVisible(false);
        progress_->setMaximumWidth(200);
        row->addWidget(progress_);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(QStringLiteral("work-busy-cancel"));
        row->addWidget(cancel);
        QObject::connect(cancel, &QPushButton::clicked, this, [this, cancel] {
            cancel->setEnabled(false);
            control_->cancel();
        });
        auto* poll = new QTimer(this);
        poll->setInterval(100);
        QObject::connect(poll, &QTimer::timeout, this, [this] { showProgress(); });
        poll->start();
        over->installEventFilter(this);
        place();
        show();
        raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A new child would be stacked above the bar, so that event places and raises it again,
        // just as a resize does. Returning false lets the widget handle the event itself.
        if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) place();
        return false;
    }

private:
    void place()
    {
        auto* over = parentWidget();
        const int height = sizeHint().height();
        setGeometry(0, over->height() - height, over->width(), height);
        raise();
    }
    void showProgress()
    {
        const int total = control_->total();
        if (total <= 0) return;
        // Total and done are two separate atomics and may be read between two steps, so done is
        // capped. With 3 of 12 the label reads "Printing (3 of 12)".
        const int done = std::min(control_->done(), total);
        progress_->setRange(0, total);
        progress_->setValue(done);
        label_->setText(text_ + QStringLiteral(" (%1 of %2)").arg(done).arg(total));
    }

    QString text_;
    std::shared_ptr<WorkControl> control_;
    QLabel* label_;
    QProgressBar* progress_;
};

} // namespace

WorkBusy::WorkBusy(QWidget* over, QString text) : mark_(over), control_(std::make_shared<WorkControl>())
{
    // Without a widget there is no bar, but the control still works.
    if (over) bar_ = new WorkBusyBar(over, std::move(text), control_);
}

// Waiting callers resume from the event loop, never inside the bar's own click, so the bar may
// go at once.
WorkBusy::~WorkBusy() { delete bar_.data(); }
