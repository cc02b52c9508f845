#include "ui/widgets/auto_field.h"

#include "services/repo.h"
#include "ui/widgets/field_buttons.h"
#include "ui/widgets/linked_look.h"
#include "ui/widgets/material_icon.h"

#include <QApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

#include <utility>

namespace {

Qt::InputMethodHints hintsFor(KeyboardKind kind)
{
    switch (kind) {
    case KeyboardKind::number: return Qt::ImhDigitsOnly;
    case KeyboardKind::decimal: return Qt::ImhFormattedNumbersOnly;
    case KeyboardKind::phone: return Qt::ImhDialableCharactersOnly;
    case KeyboardKind::email: return Qt::ImhEmailCharactersOnly;
    case KeyboardKind::url: return Qt::ImhUrlCharactersOnly;
    case KeyboardKind::text: break;
    }
    return Qt::ImhNone;
}

} // namespace

QString changedElsewhereNote(const QString& stored)
{
    const QString wrote = stored.isEmpty() ? QStringLiteral("Another device cleared this field.")
                                           : QStringLiteral("Another device wrote “%1”.").arg(stored.toHtmlEscaped());
    return wrote + QStringLiteral(" Your text is saved when you leave the field; <a href=\"take\">use theirs</a>");
}

std::function<void(qint64, const std::function<void()>&)> storeInputAt(Repo& repo)
{
    return [store = QPointer<Repo>(&repo)](qint64 typedAt, const std::function<void()>& commit) {
        if (store) store->inputAt(store->wallMillis(typedAt), commit);
        else commit();
    };
}

AutoField::AutoField(const QString& value, std::function<void(const QString&)> onChanged, AutoFieldOptions options,
                     QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)), options_(std::move(options)), committed_(value)
{
    setObjectName(QStringLiteral("auto-field"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(options_.dense ? 2 : 4);
    if (!options_.label.isEmpty()) {
        label_ = new QLabel(options_.label, this);
        label_->setObjectName(QStringLiteral("auto-field-label"));
        label_->setProperty("fieldLabel", true);
        column->addWidget(label_);
    }
    row_ = new QHBoxLayout;
    row_->setSpacing(6);
    if (!options_.prefixIcon.isEmpty()) row_->addWidget(new IconLabel(options_.prefixIcon, 20, {}, this));

    QWidget* editorWidget = nullptr;
    if (options_.lines <= 1) {
        line_ = new QLineEdit(value, this);
        line_->setPlaceholderText(options_.hint);
        connect(line_, &QLineEdit::textEdited, this, &AutoField::edited);
        connect(line_, &QLineEdit::returnPressed, this, &AutoField::submit);
        editorWidget = line_;
    } else {
        multi_ = new QPlainTextEdit(value, this);
        multi_->setPlaceholderText(options_.hint);
        // Notes move on to the next field with Tab.
        multi_->setTabChangesFocus(true);
        const int lineHeight = multi_->fontMetrics().lineSpacing();
        const int chrome = 14;
        multi_->setMinimumHeight(2 * lineHeight + chrome);
        multi_->setMaximumHeight(qMax(2, options_.lines) * lineHeight + chrome);
        connect(multi_, &QPlainTextEdit::textChanged, this, [this] {
            if (!settingText_) edited();
        });
        editorWidget = multi_;
    }
    editorWidget->setObjectName(QStringLiteral("auto-field-editor"));
    // The label stands above the editor, not beside it as a buddy: say it for screen readers.
    if (!options_.label.isEmpty()) editorWidget->setAccessibleName(options_.label);
    editorWidget->setInputMethodHints(hintsFor(options_.keyboard));
    editorWidget->setEnabled(options_.enabled);
    editorWidget->installEventFilter(this);
    row_->addWidget(editorWidget, 1);
    if (!options_.unit.isEmpty()) {
        auto* unit = new QLabel(options_.unit, this);
        unit->setObjectName(QStringLiteral("auto-field-unit"));
        unit->setProperty("muted", true);
        row_->addWidget(unit);
    }
    column->addLayout(row_);
    helper_ = new QLabel(this);
    helper_->setObjectName(QStringLiteral("auto-field-helper"));
    helper_->setProperty("fieldHelper", true);
    helper_->setWordWrap(true);
    column->addWidget(helper_);
    if (options_.suffixView) {
        options_.suffixView->setParent(this);
        row_->addWidget(options_.suffixView);
        FieldButtons::attachAll(options_.suffixView, editorWidget, FieldButtons::ownKey);
    }
    connect(helper_, &QLabel::linkActivated, this, &AutoField::takeOutside);
    refreshLinkedLook();

    timer_.setSingleShot(true);
    timer_.setInterval(options_.debounce);
    connect(&timer_, &QTimer::timeout, this, &AutoField::pause);
    if (options_.autofocus) editorWidget->setFocus();
}

AutoField::~AutoField()
{
    // Text typed just before the page closed must not be lost.
    save(true);
}

QWidget* AutoField::editor() const
{
    return line_ ? static_cast<QWidget*>(line_) : static_cast<QWidget*>(multi_);
}

QString AutoField::text() const { return line_ ? line_->text() : multi_->toPlainText(); }

qint64 AutoField::now() const { return options_.clock ? options_.clock() : QDateTime::currentMSecsSinceEpoch(); }

void AutoField::showText(const QString& text)
{
    if (text == this->text()) return;
    settingText_ = true;
    if (line_) line_->setText(text);
    else multi_->setPlainText(text);
    settingText_ = false;
}

void AutoField::edited()
{
    if (options_.inputFilter) {
        const QString filtered = options_.inputFilter(text());
        if (filtered != text()) {
            const int cursor = line_ ? line_->cursorPosition() : 0;
            showText(filtered);
            if (line_) line_->setCursorPosition(qMin(cursor, static_cast<int>(filtered.size())));
        }
    }
    changed_ = true;
    typedThisVisit_ = true;
    // The store answers a save at once; typing after it makes a later value news again.
    ownSave_.reset();
    typedAt_ = now();
    timer_.start();
}

QString AutoField::typedValue() const { return options_.transform ? options_.transform(text()) : text(); }

void AutoField::commit() { save(true); }

void AutoField::pause()
{
    // While another device's value is told, the person's text waits for them to leave the field
    // (or to take the other value).
    save(!outsideWhileFocused_.has_value());
}

void AutoField::save(bool now)
{
    timer_.stop();
    if (!now || (!changed_ && !outsideWhileFocused_ && !problem_)) return;
    const QString value = typedValue();
    if (options_.check && (changed_ || problem_)) {
        const std::optional<QString> problem = options_.check(value);
        if (problem != problem_) {
            problem_ = problem;
            refreshHelper();
        }
        if (problem_) return;
    }
    if (outsideWhileFocused_) {
        // What the person has in the field is a later write than the other device's, also when
        // it is what was saved before the other value came.
        const QString stored = *outsideWhileFocused_;
        outsideWhileFocused_.reset();
        changed_ = false;
        committed_ = value;
        refreshHelper();
        // Stamped as the person leaves, after everything the store has taken in: the other
        // device may have written after the last keystroke.
        typedAt_.reset();
        if (value != stored) write(value);
        return;
    }
    if (!changed_) return;
    changed_ = false;
    if (value == committed_) return;
    committed_ = value;
    write(value);
}

void AutoField::write(const QString& value)
{
    if (!onChanged_) return;
    ownSave_ = value;
    const auto run = [this, value] { onChanged_(value); };
    if (options_.inputAt && typedAt_) options_.inputAt(*typedAt_, run);
    else run();
}

void AutoField::takeOutside()
{
    if (!outsideWhileFocused_) return;
    timer_.stop();
    committed_ = *outsideWhileFocused_;
    outsideWhileFocused_.reset();
    changed_ = false;
    typedThisVisit_ = false;
    showText(committed_);
    refreshHelper();
}

void AutoField::submit()
{
    commit();
    if (problem_) return;
    showText(committed_);
    // Return ends the entry: what the store says next shows as for a field not typed in.
    typedThisVisit_ = false;
}

void AutoField::setValue(const QString& value)
{
    const bool inUse = changed_ || typedThisVisit_;
    if (!inUse) {
        ownSave_.reset();
        // Nothing of the person's to keep: the field shows what is stored, the cursor where it was.
        committed_ = value;
        const int cursor = line_ ? line_->cursorPosition() : 0;
        showText(value);
        if (line_ && line_->hasFocus()) line_->setCursorPosition(qMin(cursor, static_cast<int>(value.size())));
        return;
    }
    const std::optional<QString> before = outsideWhileFocused_;
    if (const std::optional<QString> own = std::exchange(ownSave_, std::nullopt); own && !outsideWhileFocused_) {
        // The store's form of the person's own save ("12,5" stored as 12.50): no other device's.
        committed_ = value;
        if (typedValue() == *own && !changed_) showText(value);
        return;
    }
    if (value == committed_ || value == typedValue()) {
        // The store holds what the person saved or has typed: nothing to tell.
        committed_ = value;
        outsideWhileFocused_.reset();
    } else {
        outsideWhileFocused_ = value;
    }
    if (before != outsideWhileFocused_) refreshHelper();
}

void AutoField::adoptFrom(AutoField& newer)
{
    onChanged_ = std::move(newer.onChanged_);
    newer.onChanged_ = {};
    // The suffix widget is this field's own child; the newer one goes with the newer field.
    QWidget* suffix = options_.suffixView;
    options_ = newer.options_;
    options_.suffixView = suffix;
    setObjectName(newer.objectName());
    if (label_) label_->setText(options_.label);
    editor()->setEnabled(options_.enabled);
    if (!options_.label.isEmpty()) editor()->setAccessibleName(options_.label);
    refreshLinkedLook();
    setValue(newer.committed_);
}

void AutoField::setAutomatic(bool automatic, const QString& source)
{
    options_.automatic = automatic;
    options_.automaticSource = source;
    refreshLinkedLook();
}

void AutoField::refreshLinkedLook()
{
    const bool linked = options_.automatic;
    const bool relinks = !linked && static_cast<bool>(options_.relink);
    const LinkedShown shown = linked ? LinkedShown::bolt : relinks ? LinkedShown::relink : LinkedShown::none;
    // The marks stay as they are while they say the same: a save that rebuilds the page never
    // takes away a button the person may be at.
    if (shown != linkedShown_ || (linked && options_.automaticSource != linkedSource_)) {
        linkedShown_ = shown;
        linkedSource_ = options_.automaticSource;
        if (trailing_ && trailing_->isAncestorOf(QApplication::focusWidget())) editor()->setFocus(Qt::OtherFocusReason);
        delete trailing_;
        trailing_ = nullptr;
        if (shown != LinkedShown::none) {
            // The action is looked up when pressed: a newer build's relink replaces this one's.
            const QPointer<AutoField> self(this);
            trailing_ = LinkedLook::trailing(linked, nullptr, linked ? std::function<void()>{} : std::function<void()>([self] {
                if (self && self->options_.relink) self->options_.relink();
            }), options_.automaticSource, this);
            if (trailing_) {
                FieldButtons::attachAll(trailing_, editor(), FieldButtons::relinkKey);
                row_->insertWidget(row_->indexOf(editor()) + 1 + (options_.unit.isEmpty() ? 0 : 1), trailing_);
            }
        }
    }
    refreshHelper();
}

void AutoField::refreshHelper()
{
    const bool linkedLook = options_.automatic || options_.relink;
    QString note = linkedLook ? LinkedLook::helper(options_.automatic, static_cast<bool>(options_.relink), options_.helperText)
                              : options_.helperText;
    // The person's text stays, is saved when they leave, and they are told what the other device
    // wrote, with the way to take that instead.
    const bool elsewhere = outsideWhileFocused_.has_value();
    if (elsewhere) {
        const QString said = changedElsewhereNote(*outsideWhileFocused_) + QStringLiteral(" (Esc)");
        note = note.isEmpty() ? said : said + QStringLiteral(" · ") + note.toHtmlEscaped();
    }
    if (problem_) {
        const QString said = elsewhere ? problem_->toHtmlEscaped() : *problem_;
        note = note.isEmpty() ? said : said + QStringLiteral(" · ") + note;
    }
    helper_->setTextFormat(elsewhere ? Qt::RichText : Qt::PlainText);
    const bool warning = elsewhere || problem_.has_value();
    if (helper_->property("fieldWarning").toBool() != warning) {
        helper_->setProperty("fieldWarning", warning);
        helper_->style()->unpolish(helper_);
        helper_->style()->polish(helper_);
    }
    helper_->setText(note);
    // The press that took the focus from the field (on a control below it) ends before a new
    // line moves that control.
    if (!note.isEmpty() && helper_->isHidden() && QGuiApplication::mouseButtons() != Qt::NoButton) {
        if (!waitsForRelease_) qApp->installEventFilter(this);
        waitsForRelease_ = true;
        return;
    }
    placeHelper();
}

void AutoField::placeHelper()
{
    const bool shown = !helper_->text().isEmpty();
    // Once shown, the line keeps its place: the fields below never move under the pointer.
    if (shown && !helper_->sizePolicy().retainSizeWhenHidden()) {
        QSizePolicy policy = helper_->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        helper_->setSizePolicy(policy);
    }
    helper_->setVisible(shown);
}

bool AutoField::eventFilter(QObject* watched, QEvent* event)
{
    if (waitsForRelease_ && event->type() == QEvent::MouseButtonRelease) {
        waitsForRelease_ = false;
        qApp->removeEventFilter(this);
        // After the release has reached the control it was meant for.
        QMetaObject::invokeMethod(this, &AutoField::placeHelper, Qt::QueuedConnection);
    }
    if (watched == editor()) {
        if (event->type() == QEvent::FocusOut) {
            save(true);
            typedThisVisit_ = false;
            // A text that cannot be stored stays to be corrected.
            if (!problem_) showText(committed_);
        } else if (event->type() == QEvent::KeyPress && outsideWhileFocused_ &&
                   static_cast<QKeyEvent*>(event)->keyCombination() == QKeyCombination(Qt::Key_Escape)) {
            takeOutside();
            return true;
        } else if (event->type() == QEvent::ShortcutOverride && outsideWhileFocused_ &&
                   static_cast<QKeyEvent*>(event)->keyCombination() == QKeyCombination(Qt::Key_Escape)) {
            // Escape takes the other value here rather than closing the page or dialog.
            event->accept();
        }
    }
    return QWidget::eventFilter(watched, event);
}
