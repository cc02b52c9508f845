/*
 * Hosts the 3D page of a helicopter model, which a starter function registered for the store
 * creates. The constructor shows a busy bar and queues start(), and start() swaps the bar for the
 * page or, through showStartError, for an error label. The rounded backdrop is painted underneath
 * in each of these states.
 */
#include "ui/shared/fleet/heli_model_view.h"

#include "services/repo.h"
#include "services/store_state.h"
#include "ui/theme/screen_colours.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

#include <utility>

namespace {

// Gives the function a type of its own, by which StoreState finds it. It stays empty until a
// starter is assigned through pageStarter.
struct HeliModelPageStarter {
    HeliModelView::PageStarter start;
};

} // namespace

HeliModelView::PageStarter& HeliModelView::pageStarter(const Repo& store) { return StoreState::of<HeliModelPageStarter>(store).start; }

// The queued call runs from the event loop, after construction has finished, so the starter
// receives a complete parent. Qt drops the call if the widget is destroyed first.
HeliModelView::HeliModelView(const Repo& store, const QString& modelId, int height, QWidget* parent)
    : QWidget(parent), store_(store), modelId_(modelId)
{
    setObjectName(QStringLiteral("heli-model-") + modelId);
    setFixedHeight(height);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* busy = new QProgressBar(this);
    busy->setObjectName(QStringLiteral("model-progress"));
    // A range of 0 to 0 makes the bar a busy indicator without a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(120);
    layout->addWidget(busy, 0, Qt::AlignCenter);
    // Started once shown for the first time; the progress mark shows meanwhile.
    QMetaObject::invokeMethod(this, &HeliModelView::start, Qt::QueuedConnection);
}

void HeliModelView::start()
{
    delete findChild<QProgressBar*>(QStringLiteral("model-progress"));
    QString error;
    const PageStarter& starter = pageStarter(store_);
    QWidget* page = starter ? starter(modelId_, this, &error) : nullptr;
    if (!starter) error = QStringLiteral("WebView2 is not installed");
    if (!page) {
        showStartError(error);
        return;
    }
    // page_ is a QPointer and turns null by itself if the page is destroyed elsewhere.
    page_ = page;
    page_->installEventFilter(this);
    layout()->addWidget(page_);
    ready_ = true;
}

void HeliModelView::showStartError(const QString& reason)
{
    // The first reason stays and later ones are ignored, so there is at most one error label.
    if (error_) return;
    error_ = reason.isEmpty() ? QStringLiteral("unknown error") : reason;
    ready_ = false;
    // The page is hidden, not deleted, and page() still returns it.
    if (page_) page_->hide();
    auto* label = new QLabel(QStringLiteral("The 3D model could not start: ") + *error_, this);
    label->setObjectName(QStringLiteral("model-error"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setContentsMargins(16, 16, 16, 16);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ScreenColours::now().troubleOnDark.name()));
    layout()->addWidget(label);
}

bool HeliModelView::eventFilter(QObject* watched, QEvent* event)
{
    // The wheel turns the model and never scrolls an enclosing list.
    if (watched == page_ && event->type() == QEvent::Wheel) {
        event->accept();
        // Returning false lets the page itself still receive the wheel event.
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void HeliModelView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ScreenColours::now().heliBackdrop);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}
