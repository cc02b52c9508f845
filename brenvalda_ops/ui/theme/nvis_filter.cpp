/*
 * Dims the application's windows for NVIS by laying a translucent black child widget over them.
 * setActive installs an application-wide event filter and covers the windows already visible; from
 * then on the filter covers windows as they are shown, fits the layer when they resize and raises
 * it again when their children change. Layers are known by their object name alone, which layerOf,
 * attach, detachAll and the event filter rely on.
 */
#include "ui/theme/nvis_filter.h"

#include "services/store_state.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace {

const QString kLayerName = QStringLiteral("nvis-filter");

// Black at 45 % over the content leaves 55 % of each colour channel, which is the filter's
// colour matrix (0.55 on the diagonal, opacity kept).
class FilterLayer : public QWidget {
public:
    explicit FilterLayer(QWidget* window) : QWidget(window)
    {
        setObjectName(kLayerName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window->rect());
        // A child added to a window already on screen stays hidden until it is shown itself.
        show();
        raise();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // A channel at 255 ends at about 140, which is 255 × 0.55.
        p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.45f));
    }
};

class NvisController : public QObject {
public:
    bool active = false;

    void attach(QWidget* window)
    {
        // A window shown again keeps its first layer, so the dimming is not applied twice.
        if (!window || window->objectName() == kLayerName || NvisFilter::layerOf(window)) return;
        new FilterLayer(window);
    }

    void detachAll()
    {
        QList<QWidget*> layers;
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == kLayerName) layers << w;
        qDeleteAll(layers);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Skipping the layers keeps a layer's own raise from queuing another one.
        if (!widget || widget->objectName() == kLayerName) return false;
        switch (event->type()) {
        case QEvent::Show:
            if (widget->isWindow()) attach(widget);
            break;
        case QEvent::ParentChange:
            // A window put into another one loses its own filter: the outer one covers it.
            if (!widget->isWindow())
                if (QWidget* layer = NvisFilter::layerOf(widget)) layer->deleteLater();
            break;
        case QEvent::Resize:
            if (widget->isWindow())
                if (QWidget* layer = NvisFilter::layerOf(widget)) layer->setGeometry(widget->rect());
            break;
        // ChildAdded reaches the parent but ZOrderChange the moved child, so the window is found
        // differently for each.
        case QEvent::ChildAdded:
        case QEvent::ZOrderChange: {
            // Anything raised inside a window must stay under its filter.
            QWidget* window = event->type() == QEvent::ChildAdded ? widget : widget->parentWidget();
            if (window && window->isWindow())
                if (QWidget* layer = NvisFilter::layerOf(window)) {
                    // The raise is queued to run after the raise or child construction now under
                    // way, and the layer may be gone by then.
                    QPointer<QWidget> guard(layer);
                    QMetaObject::invokeMethod(layer, [guard] { if (guard) guard->raise(); }, Qt::QueuedConnection);
                }
            break;
        }
        default:
            break;
        }
        return false;
    }
};

// The application filters its windows, so the filter is the application's.
NvisController& controller() { return AppState::of<NvisController>(); }

} // namespace

namespace NvisFilter {

void setActive(bool active)
{
    if (!qApp) return;
    NvisController& c = controller();
    if (c.active == active) return;
    c.active = active;
    if (active) {
        qApp->installEventFilter(&c);
        // Hidden windows get their layer from the Show event, as the event filter is already
        // installed.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible()) c.attach(window);
    } else {
        qApp->removeEventFilter(&c);
        c.detachAll();
    }
}

bool isActive() { return qApp && controller().active; }

QWidget* layerOf(const QWidget* window)
{
    if (!window) return nullptr;
    // Looks at direct children only, or the layer of a dialog could be taken for that of its
    // parent window.
    return window->findChild<QWidget*>(kLayerName, Qt::FindDirectChildrenOnly);
}

} // namespace NvisFilter

QWidget* withNvisFilter(ResolvedDisplay resolved, QWidget* content)
{
    const bool nvis = resolved == ResolvedDisplay::nvis;
    NvisFilter::setActive(nvis);
    // setActive returns early when NVIS is already on, so the content's window is covered here;
    // attach ignores one that has its layer.
    if (nvis && content && content->window()->isVisible()) controller().attach(content->window());
    return content;
}
