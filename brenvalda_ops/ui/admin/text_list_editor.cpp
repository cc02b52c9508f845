/*
 * Turns a list of strings into rows of fields and buttons, and each edit back into a complete new
 * list. A row takes its string apart into sub-item dash, count prefix and name, and puts it
 * together again when a field commits. The handlers change a copy of the items taken when the rows
 * were built, drop items left empty and pass the result to onChanged. The rows are not updated
 * afterwards, so the owner has to rebuild the editor with the stored items; otherwise the next
 * change would start from the old list.
 */
#include "ui/admin/text_list_editor.h"

#include "ui/theme/hud.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The blank after the digits belongs to the match, so a bare "Nr. 2" with nothing behind it is
// read as a name, not as a count. The prefixes withQuantity writes must keep matching here, or
// stored counts could no longer be read back.
const QRegularExpression& textListQuantityPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^(?:nr|n)\\.\\s*(\\d+)\\s+"), QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Blank text, letters and numbers too large for an int give none rather than 0. A negative number
// does pass, and withQuantity drops it later.
std::optional<int> textListWholeNumber(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

} // namespace

bool TextListEditor::isSubItem(const QString& text)
{
    // The first character that is not a blank decides: "  - Rope" is a sub-item, "Rope - long" is
    // not. Empty or blank text runs through the loop and is no sub-item.
    for (const QChar c : text) {
        if (c.isSpace()) continue;
        return c == u'-';
    }
    return false;
}

QString TextListEditor::plainOf(const QString& text)
{
    if (!isSubItem(text)) return text.trimmed();
    const QString t = text.trimmed();
    // The second trim removes the blank behind the dash, so "- Rope" gives "Rope". A lone "-"
    // gives empty text, which is how an emptied sub-item is recognised on saving.
    return t.mid(1).trimmed();
}

std::optional<int> TextListEditor::quantityOf(const QString& text)
{
    const QRegularExpressionMatch m = textListQuantityPattern().match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    return textListWholeNumber(m.captured(1));
}

QString TextListEditor::nameOf(const QString& text)
{
    const QString t = text.trimmed();
    const QRegularExpressionMatch m = textListQuantityPattern().match(t);
    // The pattern is anchored at the start, so the match length is the prefix length: "Nr. 2
    // Vests" loses six characters and leaves "Vests".
    return m.hasMatch() ? t.mid(m.capturedLength()).trimmed() : t;
}

QString TextListEditor::withQuantity(const QString& name, std::optional<int> quantity, bool sub)
{
    // No count, 0 and negative numbers all end here, so clearing the count or entering 0 takes the
    // prefix away.
    if (!quantity || *quantity < 1) return name.trimmed();
    return (sub ? QStringLiteral("N. ") : QStringLiteral("Nr. ")) + QString::number(*quantity) + u' ' + name.trimmed();
}

TextListEditor::TextListEditor(TextListEditorOptions options, QWidget* parent) : QWidget(parent), options_(std::move(options))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    for (int i = 0; i < options_.items.size(); ++i) column->addWidget(itemRow(i));
    auto* add = new QPushButton(materialIcon(QStringLiteral("add")), options_.addLabel, this);
    add->setObjectName(QStringLiteral("text-add"));
    add->setFlat(true);
    connect(add, &QPushButton::clicked, this, &TextListEditor::openAdd);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(add);
    addRow->addStretch();
    column->addLayout(addRow);
}

QWidget* TextListEditor::itemRow(int i)
{
    const QStringList items = options_.items;
    const QString item = items[i];
    const bool sub = options_.subItems && isSubItem(item);
    const QString plain = plainOf(item);
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("text-row-") + QString::number(i));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(sub ? 28 : 0, 0, 0, 0);
    if (options_.subItems) {
        auto* indent =
            iconButton(QStringLiteral("text-indent-") + QString::number(i),
                       sub ? QStringLiteral("format_indent_decrease") : QStringLiteral("format_indent_increase"),
                       sub ? QStringLiteral("Make it a main item") : QStringLiteral("Make it a sub-item of the one above"), row);
        // The first item has nothing above it to belong to and cannot be indented. If it already
        // is a sub-item the button stays enabled, so that it can be made a main item.
        indent->setEnabled(!(i == 0 && !sub));
        // The plain text has already lost its dash, so "- Rope" becomes "Rope" and "Rope" becomes
        // "- Rope" without dashes piling up.
        connect(indent, &QToolButton::clicked, this, [this, items, i, sub, plain] {
            QStringList next = items;
            next[i] = sub ? plain : QStringLiteral("- ") + plain;
            save(next);
        });
        h->addWidget(indent);
    }
    addItemFields(h, row, i, sub, plain);
    addMoveButtons(h, row, i);
    return row;
}

// The item's text and, where counted, how many are on board.
void TextListEditor::addItemFields(QHBoxLayout* h, QWidget* row, int i, bool sub, const QString& plain)
{
    const QStringList items = options_.items;
    // The number is the position in the whole list, sub-items included: after a main item and its
    // sub-item, the next main item is labelled 3.
    const QString label = sub ? QStringLiteral("Sub-item") : options_.itemLabel + u' ' + QString::number(i + 1);
    const bool quantities = options_.quantities;
    // The closing commit may run while this editor goes away: capture by value only.
    const auto saveList = [onChanged = options_.onChanged](QStringList list) {
        // The test is on the plain text because an emptied sub-item still carries its dash: "- "
        // is not empty, but its plain text is.
        QStringList kept;
        for (const QString& t : list)
            if (!plainOf(t).isEmpty()) kept << t;
        if (onChanged) onChanged(kept);
    };
    auto* name = new AutoField(quantities ? nameOf(plain) : plain,
                               [saveList, items, i, sub, quantities, plain](const QString& typed) {
                                   // Only the name is typed here; the count is taken from the item
                                   // as the row was built. For "- N. 2 Vests", typing "Jackets"
                                   // gives "N. 2 Jackets", and the next step puts the dash back in
                                   // front.
                                   QString text = quantities ? withQuantity(typed, quantityOf(plain), sub) : typed.trimmed();
                                   if (sub) text = QStringLiteral("- ") + text;
                                   QStringList next = items;
                                   next[i] = text;
                                   saveList(next);
                               },
                               {.label = label}, row);
    name->setObjectName(QStringLiteral("text-item-") + QString::number(i));
    h->addWidget(name, 1);
    if (!quantities) return;
    const std::optional<int> q = quantityOf(plain);
    auto* qty = new AutoField(q ? QString::number(*q) : QString(),
                              [saveList, items, i, sub, plain](const QString& typed) {
                                  // The counterpart of the name field: the name is kept and the
                                  // count replaced. For "- N. 2 Vests", typing 4 gives "- N. 4
                                  // Vests", and an empty field gives "- Vests".
                                  QString text = withQuantity(nameOf(plain), textListWholeNumber(typed), sub);
                                  if (sub) text = QStringLiteral("- ") + text;
                                  QStringList next = items;
                                  next[i] = text;
                                  saveList(next);
                              },
                              {.label = QStringLiteral("On board"), .keyboard = KeyboardKind::number}, row);
    qty->setObjectName(QStringLiteral("text-qty-") + QString::number(i));
    qty->setFixedWidth(96);
    h->addWidget(qty);
}

// Up, down and remove.
void TextListEditor::addMoveButtons(QHBoxLayout* h, QWidget* row, int i)
{
    const QStringList items = options_.items;
    const int count = static_cast<int>(items.size());
    auto* up = iconButton(QStringLiteral("text-up-") + QString::number(i), QStringLiteral("arrow_upward"), QStringLiteral("Move up"), row);
    // Disabled at the ends here and below, which keeps i - 1 and i + 1 inside the list when the
    // handlers swap.
    up->setEnabled(i > 0);
    connect(up, &QToolButton::clicked, this, [this, items, i] {
        QStringList next = items;
        next.swapItemsAt(i, i - 1);
        save(next);
    });
    h->addWidget(up);
    auto* down = iconButton(QStringLiteral("text-down-") + QString::number(i), QStringLiteral("arrow_downward"),
                            QStringLiteral("Move down"), row);
    down->setEnabled(i < count - 1);
    connect(down, &QToolButton::clicked, this, [this, items, i] {
        QStringList next = items;
        next.swapItemsAt(i, i + 1);
        save(next);
    });
    h->addWidget(down);
    auto* remove = iconButton(QStringLiteral("text-remove-") + QString::number(i), QStringLiteral("close"), QStringLiteral("Remove"),
                              row, {.colour = Hud::red()});
    connect(remove, &QToolButton::clicked, this, [this, items, i] {
        QStringList next = items;
        next.removeAt(i);
        save(next);
    });
    h->addWidget(remove);
}

// Serves the buttons and the add dialog. The fields carry their own copy of this filter because
// they may commit while the editor is going away, so a change to the rule for empty items belongs
// in both places.
void TextListEditor::save(QStringList list) const
{
    QStringList kept;
    for (const QString& t : list)
        if (!plainOf(t).isEmpty()) kept << t;
    if (options_.onChanged) options_.onChanged(kept);
}

void TextListEditor::openAdd()
{
    auto* dialog = new AskDialog(this, options_.addLabel, QStringLiteral("Add"));
    dialog->setObjectName(QStringLiteral("text-add-dialog"));
    auto* body = new QWidget(dialog);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLineEdit(body);
    text->setObjectName(QStringLiteral("text-add-text"));
    text->setPlaceholderText(options_.itemLabel);
    l->addWidget(text);
    QLineEdit* qty = nullptr;
    if (options_.quantities) {
        qty = new QLineEdit(body);
        qty->setObjectName(QStringLiteral("text-add-qty"));
        qty->setPlaceholderText(QStringLiteral("How many on board (optional)"));
        // This is a hint for on-screen keyboards and does not stop other characters, so the text
        // is still parsed when the dialog is accepted.
        qty->setInputMethodHints(Qt::ImhDigitsOnly);
        l->addWidget(qty);
        connect(qty, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    }
    connect(text, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    dialog->setBody(body);
    QPointer<TextListEditor> self(this);
    const QStringList items = options_.items;
    const bool quantities = options_.quantities;
    connect(dialog, &QDialog::accepted, this, [self, items, text, qty, quantities] {
        if (!self) return;
        // The count field exists only with quantities on, so only that branch may read it. "Vests"
        // with 3 gives "Nr. 3 Vests"; with the count left blank it stays "Vests".
        const QString result = quantities ? withQuantity(text->text(), textListWholeNumber(qty->text()), false) : text->text();
        if (result.trimmed().isEmpty()) return;
        QStringList next = items;
        next << result.trimmed();
        self->save(next);
    });
    // Returns at once instead of waiting for an answer, which is why the new item is added in the
    // accepted handler above.
    dialog->open();
    text->setFocus();
}
