#include "ui/widgets/live_swap.h"

#include "services/store_state.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/section_card.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGuiApplication>
#include <QGridLayout>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <optional>
#include <utility>

namespace LiveSwap {

namespace {

// The application's mouse buttons as the widgets saw them: QGuiApplication::mouseButtons()
// follows only the window system, not events sent to widgets directly.
class LiveSwapPressWatch : public QObject {
public:
    LiveSwapPressWatch() { qApp->installEventFilter(this); }

    // The application's, so it goes with it.
    static LiveSwapPressWatch& get() { return AppState::of<LiveSwapPressWatch>(); }
    bool pressedIn(const QWidget* root)
    {
        // A press the window system told of ends when it says so, also where the release never
        // reached a widget: a drag started by the press takes the release for its drop.
        if (fromSystem_ && buttons_ != Qt::NoButton && QGuiApplication::mouseButtons() == Qt::NoButton) buttons_ = Qt::NoButton;
        return buttons_ != Qt::NoButton && target_ && (target_ == root || root->isAncestorOf(target_));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();

        // The button of the event itself (a synthesised event may not list it among its buttons);
        // the widget under it is the first widget to hear of it (after its window), before the
        // parents it goes on to.
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && watched->isWidgetType()) {
            const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
            if (!(buttons_ & button)) {
                if (buttons_ == Qt::NoButton) fromSystem_ = QGuiApplication::mouseButtons() & button;
                target_ = static_cast<QWidget*>(watched);
            }
            buttons_ |= button;
        } else if (type == QEvent::MouseButtonRelease) {
            buttons_ &= ~static_cast<QMouseEvent*>(event)->button();
        }
        return false;
    }

private:
    Qt::MouseButtons buttons_ = Qt::NoButton;
    bool fromSystem_ = false;
    QPointer<QWidget> target_;
};

const char* const kWorking = "workInProgress";
const char* const kKeepsOwnState = "keepsOwnState";
const char* const kPlacesChildrenInOrder = "placesChildrenInOrder";
// Between the segments of a path: object names may hold any printable character.
const QChar kStep(0x1f);

// Whether a layout or one of its nested layouts holds the widget.
bool layoutHolds(QLayout* layout, QWidget* widget)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (!item) continue;
        if (item->widget() == widget) return true;
        if (item->layout() && layoutHolds(item->layout(), widget)) return true;
    }
    return false;
}

// Puts `to` in the place of `from` in the layout (or the nested one) that holds it. Qt's own
// layouts do so themselves; a layout of our own, which places its items in the order they were
// added, gets the items from there on again in the same order.
bool replaceIn(QLayout* layout, QWidget* from, QWidget* to)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (!item) continue;
        if (item->layout() && replaceIn(item->layout(), from, to)) return true;
        if (item->widget() != from) continue;
        if (qobject_cast<QBoxLayout*>(layout) || qobject_cast<QGridLayout*>(layout) || qobject_cast<QFormLayout*>(layout) ||
            qobject_cast<QStackedLayout*>(layout)) {
            delete layout->replaceWidget(from, to, Qt::FindDirectChildrenOnly);
            return true;
        }
        QList<QLayoutItem*> tail;
        while (layout->count() > i) tail.append(layout->takeAt(i));
        delete tail.takeFirst();
        layout->addItem(new QWidgetItem(to));
        for (QLayoutItem* rest : tail) layout->addItem(rest);
        return true;
    }
    return false;
}

bool isTextEditor(const QWidget* w)
{
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
        qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    if (auto* combo = qobject_cast<const QComboBox*>(w)) return combo->isEditable();
    return false;
}

bool inside(const QWidget* root, const QWidget* w) { return w && (w == root || root->isAncestorOf(w)); }

QString segmentName(const QWidget* w)
{
    const QString name = w->objectName();
    return name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name;
}

QList<QWidget*> widgetChildren(const QWidget* parent)
{
    QList<QWidget*> out;
    for (QObject* child : parent->children())
        if (child->isWidgetType()) out.append(static_cast<QWidget*>(child));
    return out;
}

QWidget* child(const QWidget* parent, const QString& name, int index)
{
    int seen = 0;
    for (QWidget* w : widgetChildren(parent))
        if (segmentName(w) == name && seen++ == index) return w;
    return nullptr;
}

// Puts a scroll position back once the new content is tall enough for it, unless the person
// scrolls first; the content settles within its first layouts, later ranges are the person's.
class ScrollKeeper : public QObject {
public:
    ScrollKeeper(QScrollBar* bar, int wanted) : QObject(bar), bar_(bar), wanted_(wanted)
    {
        clock_.start();
        connect(bar, &QScrollBar::rangeChanged, this, [this] { apply(); });
        connect(bar, &QScrollBar::actionTriggered, this, &QObject::deleteLater);
        apply();
    }

private:
    void apply()
    {
        if (clock_.elapsed() > 2000) return deleteLater();
        bar_->setValue(qMin(wanted_, bar_->maximum()));
        if (bar_->value() == wanted_) deleteLater();
    }
    QScrollBar* bar_;
    int wanted_;
    QElapsedTimer clock_;
};

void keepScroll(QScrollBar* bar, int value)
{
    if (!bar || bar->value() == value) return;
    if (bar->maximum() >= value) bar->setValue(value);
    else new ScrollKeeper(bar, value);
}

// Swallows the focus leaving and coming back while a field moves to its new parent: the
// field has not been left, so it neither commits nor loses its selection.
class FocusHush : public QObject {
public:
    explicit FocusHush(QWidget* field) : field_(field)
    {
        field->installEventFilter(this);
        for (QWidget* w : field->findChildren<QWidget*>()) w->installEventFilter(this);
    }
    ~FocusHush() override
    {
        if (!field_) return;
        field_->removeEventFilter(this);
        for (QWidget* w : field_->findChildren<QWidget*>()) w->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut;
    }

private:
    QPointer<QWidget> field_;
};

// Runs once when the widget loses the focus, then goes.
class LeaveWatch : public QObject {
public:
    LeaveWatch(QWidget* watched, std::function<void()> onLeft) : QObject(watched), onLeft_(std::move(onLeft))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut && onLeft_) {
            // After the editor's own handling of the leaving (its save).
            QMetaObject::invokeMethod(this, [this] {
                if (const auto run = std::exchange(onLeft_, {})) run();
                deleteLater();
            }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> onLeft_;
};

// The rebuilds under way and what they began with. The program has one focus, so one record
// serves every page.
struct LiveSwapRebuilds {
    int depth = 0;
    QPointer<QWidget> focus;
    // Whether the outermost rebuild began with the focus somewhere, and in a text editor.
    bool hadFocus = false;
    bool inEditor = false;
    QPointer<QWidget> window;
    std::function<void(const QString&)> focusTaken;
};

// Rebuilds nest across every window of the application.
LiveSwapRebuilds& rebuilds() { return AppState::of<LiveSwapRebuilds>(); }

QString describe(const QWidget* w)
{
    QStringList chain;
    for (const QWidget* at = w; at; at = at->parentWidget()) chain.prepend(segmentName(at));
    return chain.join(u'/');
}

} // namespace

namespace {

bool isTabStop(const QWidget* w) { return w->focusPolicy() != Qt::NoFocus && !w->focusProxy(); }

// The widgets of a tree in its window's focus chain, from the tree on. The walk ends once it has
// passed every widget of the tree: a tree made at once lies in one run of the chain, so its
// cost is the tree's, not the window's.
template <typename Visit>
void walkTreeChain(QWidget* tree, Visit visit)
{
    const QWidget* window = tree->window();
    qsizetype left = 1;
    for (const QWidget* w : tree->findChildren<QWidget*>())
        if (w->window() == window) ++left;
    QWidget* w = tree;
    do {
        if (w == tree || tree->isAncestorOf(w)) {
            --left;
            if (!visit(w)) return;
        }
        w = w->nextInFocusChain();
    } while (w && w != tree && left > 0);
}

} // namespace

void placeInTabOrder(QWidget* after, QWidget* tree)
{
    QList<QWidget*> stops;
    walkTreeChain(tree, [&stops](QWidget* w) {
        if (isTabStop(w)) stops.append(w);
        return true;
    });
    // Qt orders only after a widget that takes the focus itself.
    for (QWidget* start = after; after->focusPolicy() == Qt::NoFocus;) {
        after = after->previousInFocusChain();
        if (!after || after == start || after == tree || tree->isAncestorOf(after)) return;
    }
    // Last first: each stop then goes in before the one placed just before it, which Qt finds
    // at once, where in reading order it would walk back over every widget placed so far.
    for (qsizetype i = stops.size() - 1; i >= 0; --i) QWidget::setTabOrder(after, stops[i]);
}

QWidget* lastTabStopIn(QWidget* tree)
{
    QWidget* last = tree;
    walkTreeChain(tree, [&last, tree](QWidget* w) {
        if (w != tree && isTabStop(w)) last = w;
        return true;
    });
    return last;
}

QWidget* firstTabStopIn(QWidget* tree)
{
    QWidget* first = nullptr;
    walkTreeChain(tree, [&first](QWidget* w) {
        if (!isTabStop(w)) return true;
        first = w;
        return false;
    });
    return first;
}

namespace {

// The widgets of a layout's items in their order, those of nested layouts in place.
void laidOut(const QLayout* layout, QList<QWidget*>& out)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (!item) continue;
        if (QWidget* w = item->widget()) out.append(w);
        else if (const QLayout* inner = item->layout()) laidOut(inner, out);
    }
}

// A control's own parts (a drop-down's or spin box's line, a list's rows) are its own to order.
bool ordersItsOwnParts(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTabBar*>(w) || qobject_cast<const QTabWidget*>(w) ||
           (qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QScrollArea*>(w));
}

// The Tab stops below a widget as its page reads: the widget, then its laid-out children in
// their layout's order, then the children it places itself.
void stopsAsLaidOut(QWidget* w, QList<QWidget*>& out)
{
    if (isTabStop(w)) out.append(w);
    if (ordersItsOwnParts(w)) return;
    QList<QWidget*> order;
    if (const QLayout* layout = w->layout()) laidOut(layout, order);
    const QSet<QWidget*> placed(order.begin(), order.end());
    for (QObject* child : w->children())
        if (auto* c = qobject_cast<QWidget*>(child); c && !c->isWindow() && !placed.contains(c)) order.append(c);
    for (QWidget* c : std::as_const(order))
        if (c->parentWidget() == w) stopsAsLaidOut(c, out);
}

} // namespace

void orderTabsAsLaidOut(QWidget* tree)
{
    QList<QWidget*> stops;
    stopsAsLaidOut(tree, stops);
    for (qsizetype i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
}

QWidget* tabStopBefore(QWidget* widget)
{
    for (QWidget* at = widget; at && !at->isWindow(); at = at->parentWidget()) {
        QWidget* parent = at->parentWidget();
        if (!parent) break;
        if (const QLayout* layout = parent->layout()) {
            QList<QWidget*> order;
            laidOut(layout, order);
            for (qsizetype i = order.indexOf(at) - 1; i >= 0; --i)
                if (QWidget* last = lastTabStopIn(order[i]); last != order[i] || ((last->focusPolicy() & Qt::TabFocus) && !last->focusProxy()))
                    return last;
        }
        if ((parent->focusPolicy() & Qt::TabFocus) && !parent->focusProxy()) return parent;
    }
    return nullptr;
}

Hold holdOf(const QWidget* root)
{
    if (!root) return Hold::none;
    if (LiveSwapPressWatch::get().pressedIn(root)) return Hold::pressed;
    if (QApplication::activePopupWidget()) return Hold::popup;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && inside(root, modal->parentWidget())) return Hold::dialog;
    for (QDialog* dialog : root->findChildren<QDialog*>())
        if (dialog->isVisible()) return Hold::dialog;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->property(kWorking).toBool()) return Hold::working;
    if (root->property(kWorking).toBool()) return Hold::working;
    return Hold::none;
}

void watchPresses() { LiveSwapPressWatch::get(); }

bool typingIn(const QWidget* root)
{
    QWidget* focus = QApplication::focusWidget();
    return root && inside(root, focus) && isTextEditor(focus);
}

void setWorking(QWidget* widget, bool working) { widget->setProperty(kWorking, working ? QVariant(true) : QVariant()); }

QString pathOf(const QWidget* root, const QWidget* widget)
{
    QStringList segments;
    for (const QWidget* w = widget; w && w != root; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (!parent) return {};
        const QString name = segmentName(w);
        int index = 0;
        for (QWidget* sibling : widgetChildren(parent)) {
            if (sibling == w) break;
            if (segmentName(sibling) == name) ++index;
        }
        segments.prepend(name + u'#' + QString::number(index));
    }
    return segments.join(kStep);
}

QWidget* find(QWidget* root, const QString& path)
{
    if (!root) return nullptr;
    if (path.isEmpty()) return root;
    QWidget* at = root;
    for (const QString& segment : path.split(kStep)) {
        const qsizetype hash = segment.lastIndexOf(u'#');
        if (hash < 0) return nullptr;
        at = child(at, segment.left(hash), segment.mid(hash + 1).toInt());
        if (!at) return nullptr;
    }
    return at;
}

ViewState capture(QWidget* root)
{
    ViewState state;
    if (!root) return state;
    if (QWidget* focus = QApplication::focusWidget(); focus && root->isAncestorOf(focus)) state.focusPath = pathOf(root, focus);
    QList<QAbstractScrollArea*> areas = root->findChildren<QAbstractScrollArea*>();
    if (auto* own = qobject_cast<QAbstractScrollArea*>(root)) areas.prepend(own);
    for (QAbstractScrollArea* area : areas) {
        const int h = area->horizontalScrollBar()->value();
        const int v = area->verticalScrollBar()->value();
        if (h || v) state.scrolls.insert(pathOf(root, area), {h, v});
    }
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        QVariant value;
        if (const QVariant own = w->property("viewState"); own.isValid()) value = own;
        else if (auto* card = qobject_cast<SectionCard*>(w); card && card->isCollapsible()) value = card->isOpen();
        else if (auto* tabs = qobject_cast<QTabWidget*>(w)) value = tabs->currentIndex();
        else if (auto* bar = qobject_cast<QTabBar*>(w); bar && !qobject_cast<QTabWidget*>(bar->parentWidget())) value = bar->currentIndex();
        if (value.isValid()) state.states.insert(pathOf(root, w), value);
    }
    return state;
}

void restore(QWidget* root, const ViewState& state, bool focus)
{
    if (!root) return;
    for (auto it = state.states.begin(); it != state.states.end(); ++it) {
        QWidget* w = find(root, it.key());
        if (!w) continue;
        if (w->property("viewState").isValid()) w->setProperty("viewState", it.value());
        else if (auto* card = qobject_cast<SectionCard*>(w)) card->setOpen(it.value().toBool());
        else if (auto* tabs = qobject_cast<QTabWidget*>(w); tabs && it.value().toInt() < tabs->count()) tabs->setCurrentIndex(it.value().toInt());
        else if (auto* bar = qobject_cast<QTabBar*>(w); bar && it.value().toInt() < bar->count()) bar->setCurrentIndex(it.value().toInt());
    }
    for (auto it = state.scrolls.begin(); it != state.scrolls.end(); ++it)
        if (auto* area = qobject_cast<QAbstractScrollArea*>(find(root, it.key()))) {
            keepScroll(area->horizontalScrollBar(), it.value().first);
            keepScroll(area->verticalScrollBar(), it.value().second);
        }
    if (focus && !state.focusPath.isEmpty())
        if (QWidget* w = find(root, state.focusPath); w && w->focusPolicy() != Qt::NoFocus && w->isEnabled()) w->setFocus(Qt::OtherFocusReason);
}

QList<Typed> typedIn(QWidget* root)
{
    QList<Typed> out;
    if (!root) return out;
    const auto own = [root](const QWidget* editor) {
        for (const QWidget* w = editor->parentWidget(); w && w != root; w = w->parentWidget())
            if (qobject_cast<const AutoField*>(w) || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w))
                return false;
        return true;
    };
    for (QWidget* w : root->findChildren<QWidget*>()) {
        Typed t;
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            if (line->isReadOnly() || !line->isModified() || line->text().isEmpty()) continue;
            t.text = line->text();
            t.cursor = line->cursorPosition();
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            if (plain->isReadOnly() || !plain->document()->isModified() || plain->document()->isEmpty()) continue;
            t.text = plain->toPlainText();
            t.cursor = plain->textCursor().position();
        } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
            if (rich->isReadOnly() || !rich->document()->isModified() || rich->document()->isEmpty()) continue;
            t.text = rich->acceptRichText() ? rich->toHtml() : rich->toPlainText();
            t.cursor = rich->textCursor().position();
        } else {
            continue;
        }
        if (!own(w)) continue;
        t.path = pathOf(root, w);
        t.name = w->objectName();
        t.kind = w->metaObject()->className();
        out.append(t);
    }
    return out;
}

int putTyped(QWidget* root, const QList<Typed>& typed)
{
    int lost = 0;
    for (const Typed& t : typed) {
        QWidget* twin = find(root, t.path);
        if (!twin || t.kind != twin->metaObject()->className()) {
            twin = nullptr;
            if (!t.name.isEmpty()) {
                QList<QWidget*> named;
                for (QWidget* w : root->findChildren<QWidget*>(t.name))
                    if (t.kind == w->metaObject()->className()) named.append(w);
                if (named.size() == 1) twin = named.first();
            }
        }
        const auto placeCursor = [&t](auto* editor) {
            QTextCursor cursor = editor->textCursor();
            cursor.setPosition(qBound(0, t.cursor, editor->document()->characterCount() - 1));
            editor->setTextCursor(cursor);
            editor->document()->setModified(true);
        };
        if (auto* line = qobject_cast<QLineEdit*>(twin); line && !line->isReadOnly()) {
            line->setText(t.text);
            line->setModified(true);
            line->setCursorPosition(t.cursor);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(twin); plain && !plain->isReadOnly()) {
            plain->setPlainText(t.text);
            placeCursor(plain);
        } else if (auto* rich = qobject_cast<QTextEdit*>(twin); rich && !rich->isReadOnly()) {
            if (rich->acceptRichText()) rich->setHtml(t.text);
            else rich->setPlainText(t.text);
            placeCursor(rich);
        } else {
            ++lost;
        }
    }
    return lost;
}

QWidget* movableFocus(QWidget* root)
{
    QWidget* focus = QApplication::focusWidget();
    if (!root || !focus || !root->isAncestorOf(focus)) return nullptr;
    for (QWidget* w = focus; w && w != root; w = w->parentWidget())
        if (qobject_cast<AutoField*>(w) || w->property(kKeepsOwnState).toBool()) return w;
    // A plain text editor moves as it is (what its signals reach was made by the build before);
    // it is built afresh once it is left (see replace).
    return isTextEditor(focus) ? focus : nullptr;
}

bool moveInto(QWidget* oldRoot, QWidget* old, QWidget* next)
{
    const QString path = pathOf(oldRoot, old);
    QWidget* twin = find(next, path);
    if (!twin && !old->objectName().isEmpty() && old->objectName() != QLatin1String("auto-field")) {
        // A field named for what it holds is that field wherever the new build puts it (a frame
        // around an empty input, a section opened since).
        QList<QWidget*> named;
        for (QWidget* w : next->findChildren<QWidget*>(old->objectName()))
            if (w->metaObject() == old->metaObject()) named.append(w);
        if (named.size() == 1) twin = named.first();
    }
    if (!twin && old->parentWidget()) {
        // A field named after its value (so that a value from elsewhere builds it afresh) has a
        // new name once its own typing is saved: it is the field of its kind at its place.
        const qsizetype cut = path.lastIndexOf(kStep);
        if (QWidget* parent = find(next, cut < 0 ? QString() : path.left(cut))) {
            const auto ofKind = [old](const QWidget* of) {
                QList<QWidget*> out;
                for (QWidget* w : widgetChildren(of))
                    if (w->metaObject() == old->metaObject()) out.append(w);
                return out;
            };
            const QList<QWidget*> before = ofKind(old->parentWidget());
            const QList<QWidget*> now = ofKind(parent);
            if (before.size() == now.size()) twin = now.value(before.indexOf(old));
        }
    }
    if (!twin || twin->metaObject() != old->metaObject() || twin == next) return false;
    QWidget* parent = twin->parentWidget();
    // The field takes the twin's place in the parent's layout (the twin itself or in a nested
    // layout), or in a parent that places its children in their order; anywhere else it would
    // not be placed.
    QLayout* layout = parent->layout();
    const bool inOrder = parent->property(kPlacesChildrenInOrder).toBool();
    if (!inOrder && (!layout || !layoutHolds(layout, twin))) return false;
    // A widget given a new parent goes last in the Tab order: it takes the twin's place there too.
    QWidget* before = twin->previousInFocusChain();
    old->setParent(parent);
    old->stackUnder(twin);
    if (layout && !inOrder) replaceIn(layout, twin, old);
    else old->setGeometry(twin->geometry());
    if (auto* field = qobject_cast<AutoField*>(old)) field->adoptFrom(*static_cast<AutoField*>(twin));
    twin->hide();
    twin->setParent(nullptr);
    twin->deleteLater();
    old->show();
    if (before && before != twin && !twin->isAncestorOf(before)) placeInTabOrder(before, old);
    return true;
}

int rebuilding() { return rebuilds().depth; }

Rebuilding::Rebuilding()
{
    LiveSwapRebuilds& r = rebuilds();
    if (r.depth++ == 0) {
        r.focus = QApplication::focusWidget();
        r.hadFocus = !r.focus.isNull();
        r.inEditor = r.hadFocus && isTextEditor(r.focus);
        r.window = r.hadFocus ? r.focus->window() : nullptr;
    }
}

Rebuilding::~Rebuilding()
{
    LiveSwapRebuilds& r = rebuilds();
    if (--r.depth != 0 || !r.hadFocus) return;
    r.hadFocus = false;
    const auto& hook = r.focusTaken;
    if (!hook) return;
    // A button or a chip replaced by its twin may give its focus to the twin, or lose it when
    // the data took it away; a text editor keeps it.
    // The data may hide a field or make it read-only where it stands (the right to write went);
    // a field deleted, taken out of its page or robbed of the focus was taken from the person.
    if (!r.inEditor) return;
    QWidget* was = r.focus.data();
    if (!was) hook(QStringLiteral("a rebuild deleted the text field that had the focus"));
    else if (was->window() != r.window.data()) hook(QStringLiteral("a rebuild took out of its page the focused ") + describe(was));
    else if (QApplication::focusWidget() != was && was->isVisible() && was->isEnabled())
        hook(QStringLiteral("a rebuild took the focus from ") + describe(was));
}

void setFocusTakenHook(std::function<void(const QString&)> hook) { rebuilds().focusTaken = std::move(hook); }

bool replace(QLayout* layout, QWidget* old, QWidget* next, const std::function<void()>& onLeft)
{
    QWidget* keep = movableFocus(old);
    const ViewState state = capture(old);
    QWidget* host = layout->parentWidget();
    // Only a host painting now is paused: one already paused by an outer swap is left to it, or
    // it would be paused for good once that swap ends.
    const bool pause = host && host->updatesEnabled();
    if (pause) host->setUpdatesEnabled(false);
    // The field being typed in is not left: it neither commits nor loses its selection while it
    // moves to its new parent (where it can take the focus again once shown).
    const QPointer<QWidget> focus = keep ? QApplication::focusWidget() : nullptr;
    std::optional<FocusHush> hush;
    if (keep) {
        hush.emplace(keep);
        focus->clearFocus();
        if (!moveInto(old, keep, next)) {
            // It has no place in the new build: it stays until it is left.
            focus->setFocus(Qt::OtherFocusReason);
            hush.reset();
            if (pause) host->setUpdatesEnabled(true);
            delete next;
            return false;
        }
    }
    // Where the old build's Tab stops begin: the build itself may stand elsewhere in the chain
    // (only the stops of a placed tree move), so what precedes it says nothing.
    QWidget* firstStop = firstTabStopIn(old);
    QWidget* before = (firstStop ? firstStop : old)->previousInFocusChain();
    const int index = layout->indexOf(old);
    if (auto* box = qobject_cast<QBoxLayout*>(layout); box && index >= 0) {
        box->insertWidget(index, next);
        layout->removeWidget(old);
    } else {
        delete layout->replaceWidget(old, next);
    }
    next->show();
    // The new build takes the old one's place in the Tab order, not the end of the window's.
    if (before && before != old && !old->isAncestorOf(before) && before->window() == next->window()) placeInTabOrder(before, next);
    restore(next, state, !keep);
    if (focus) focus->setFocus(Qt::OtherFocusReason);
    hush.reset();
    if (keep && !qobject_cast<AutoField*>(keep) && !keep->property(kKeepsOwnState).toBool() && onLeft) new LeaveWatch(keep, onLeft);
    // A focus left behind (a button the new build no longer has) goes nowhere rather than to
    // whatever comes next in the tab chain.
    if (QWidget* left = QApplication::focusWidget(); left && old->isAncestorOf(left)) left->clearFocus();
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();
    if (pause) host->setUpdatesEnabled(true);
    return true;
}

} // namespace LiveSwap
