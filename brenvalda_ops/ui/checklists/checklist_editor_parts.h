#pragma once

// What the checklist administration, the checklist editor and its section editors share: the
// page width, the tappable rows and the dialogs' form.

#include "ui/widgets/tap_area.h"

#include <QString>

#include <functional>

class QDialog;
class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace ChecklistEditorParts {

// The content scrolled and no wider than the editor's pages are.
QWidget* editorLimited(QWidget* content);

// A row that runs its action when tapped.
class EditorTapRow : public TapArea {
public:
    // With an icon, it leads the row.
    EditorTapRow(const QString& name, const QString& title, const QString& subtitle, std::function<void()> onTap,
                 const QString& icon = {});
};

// A dialog with "Cancel" and "OK" over a form; completes with the pressed button.
struct EditorForm {
    QDialog* dialog;
    QFormLayout* form;
    QVBoxLayout* column;
    QHBoxLayout* buttons;
    QPushButton* ok;
};

EditorForm editorForm(QWidget* context, const QString& title, const QString& name);
QLineEdit* editorLine(const QString& name, const QString& text);

} // namespace ChecklistEditorParts
