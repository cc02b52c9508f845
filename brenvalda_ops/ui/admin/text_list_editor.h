#pragma once

// An ordered list of short texts edited in place: one field per item with buttons to move it
// up or down and to remove it, and an add button below. Optionally an item may be indented
// under the one above ("- " in front) and may carry how many pieces are on board ("Nr. 2 ..."
// for a main item, "N. 2 ..." for a sub-item). The editor stores nothing: every change reaches
// onChanged as the whole new list, and the owner shows it again with the stored items.

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;

struct TextListEditorOptions {
    QStringList items;
    std::function<void(const QStringList&)> onChanged;
    QString addLabel;
    QString itemLabel;
    bool subItems = false;
    bool quantities = false;
};

class TextListEditor : public QWidget {
    Q_OBJECT
public:
    explicit TextListEditor(TextListEditorOptions options, QWidget* parent = nullptr);

    // After any leading blanks the text begins with "-".
    static bool isSubItem(const QString& text);
    // A sub-item's text after the "-", any other text whole; trimmed.
    static QString plainOf(const QString& text);
    // The number of a leading "Nr."/"N." prefix (any case) of the trimmed text followed by
    // digits and a blank; none without one.
    static std::optional<int> quantityOf(const QString& text);
    // The trimmed text without that prefix.
    static QString nameOf(const QString& text);
    // "Nr. <q> <name>" ("N." for a sub-item); the trimmed name alone without a quantity of 1
    // or more.
    static QString withQuantity(const QString& name, std::optional<int> quantity, bool sub);

private:
    QWidget* itemRow(int i);
    void addItemFields(QHBoxLayout* h, QWidget* row, int i, bool sub, const QString& plain);
    void addMoveButtons(QHBoxLayout* h, QWidget* row, int i);
    void save(QStringList list) const;
    void openAdd();

    TextListEditorOptions options_;
};
