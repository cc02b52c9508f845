#include "ui/widgets/auto_field.h"

#include "services/repo.h"
#include "ui/widgets/linked_look.h"
#include "ui/widgets/material_icon.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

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
    }
    refreshLinkedLook();

    timer_.setSingleShot(true);
    timer_.setInterval(options_.debounce);
    connect(&timer_, &QTimer::timeout, this, &AutoField::commit);
    if (options_.autofocus) editorWidget->setFocus();
}

AutoField::~AutoField()
{
    // Text typed just before the page closed must not be lost.
    commit();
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
    typedAt_ = now();
    timer_.start();
}

void AutoField::commit()
{
    timer_.stop();
    if (!changed_) return;
    changed_ = false;
    const QString value = options_.transform ? options_.transform(text()) : text();
    if (value == committed_) return;
    committed_ = value;
    if (outsideWhileFocused_) {
        outsideWhileFocused_.reset();
        refreshHelper();
    }
    if (!onChanged_) return;
    const auto run = [this, value] { onChanged_(value); };
    if (options_.inputAt && typedAt_) options_.inputAt(*typedAt_, run);
    else run();
}

void AutoField::submit()
{
    commit();
    showText(committed_);
}

void AutoField::setValue(const QString& value)
{
    if (changed_ || editor()->hasFocus()) {
        const std::optional<QString> before = outsideWhileFocused_;
        if (value != committed_) outsideWhileFocused_ = value;
        else outsideWhileFocused_.reset();
        if (before != outsideWhileFocused_) refreshHelper();
        return;
    }
    committed_ = value;
    showText(value);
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
    delete trailing_;
    trailing_ = nullptr;
    const bool linkedLook = options_.automatic || options_.relink;
    if (linkedLook) {
        trailing_ = LinkedLook::trailing(options_.automatic, nullptr, options_.automatic ? nullptr : options_.relink,
                                         options_.automaticSource, this);
        if (trailing_) row_->insertWidget(row_->indexOf(editor()) + 1 + (options_.unit.isEmpty() ? 0 : 1), trailing_);
    }
    refreshHelper();
}

void AutoField::refreshHelper()
{
    const bool linkedLook = options_.automatic || options_.relink;
    QString note = linkedLook ? LinkedLook::helper(options_.automatic, static_cast<bool>(options_.relink), options_.helperText)
                              : options_.helperText;
    // The person's text stays; they are told what the store now holds.
    const bool elsewhere = outsideWhileFocused_.has_value();
    if (elsewhere) {
        const QString stored = outsideWhileFocused_->isEmpty() ? QStringLiteral("(empty)") : QStringLiteral("“%1”").arg(*outsideWhileFocused_);
        const QString said = QStringLiteral("Changed elsewhere meanwhile to %1; your text is kept.").arg(stored);
        note = note.isEmpty() ? said : said + QStringLiteral(" · ") + note;
    }
    helper_->setProperty("fieldWarning", elsewhere);
    helper_->style()->unpolish(helper_);
    helper_->style()->polish(helper_);
    helper_->setText(note);
    helper_->setVisible(!note.isEmpty());
}

bool AutoField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor() && event->type() == QEvent::FocusOut) {
        const bool typed = changed_;
        const bool told = outsideWhileFocused_.has_value();
        commit();
        if (!typed && outsideWhileFocused_) committed_ = *outsideWhileFocused_;
        outsideWhileFocused_.reset();
        if (told) refreshHelper();
        showText(committed_);
    }
    return QWidget::eventFilter(watched, event);
}
