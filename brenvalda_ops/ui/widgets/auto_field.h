#pragma once

// A text field that saves as the user types: each keystroke notes its time and restarts a
// 700 ms timer; when the timer ends, on submit, when the field loses focus and when it goes
// away, a changed text becomes the committed value and reaches onChanged, stamped with the time
// of the typing. A value from outside shows at once while the person has not typed in the field;
// over their typing it is told below the field, and their text is saved when they leave it.
// The field's own buttons (its suffix view, the linked-look button) are no Tab stops: the
// editor presses them with their keys (FieldButtons).

#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class Repo;

enum class KeyboardKind { text, number, decimal, phone, email, url };

struct AutoFieldOptions {
    QString label = {};
    QString hint = {};
    QString helperText = {};
    QString unit = {};                // shown after the text
    int lines = 1;                    // more than one: a field of two up to that many lines
    KeyboardKind keyboard = KeyboardKind::text;
    bool automatic = false;           // the value was filled in from other data
    QString automaticSource = {};
    std::function<void()> relink = {};
    bool enabled = true;
    std::function<QString(const QString&)> transform = {};  // applied to the text on commit
    std::function<QString(const QString&)> inputFilter = {}; // applied to every edit
    // Why a text cannot be stored (none when it can): such a text is not saved, stays in the
    // field and the line below says why, until it is corrected.
    std::function<std::optional<QString>(const QString&)> check = {};
    bool autofocus = false;
    bool dense = false;
    QString prefixIcon = {};
    QWidget* suffixView = nullptr;

    std::chrono::milliseconds debounce{700};
    // The device's milliseconds; the system clock when empty.
    std::function<qint64()> clock = {};
    // Runs a commit with the time of typing (the store's input time); the commit runs plainly
    // when empty and the window has no store.
    std::function<void(qint64 typedAtMillis, const std::function<void()>& commit)> inputAt = {};
};

// What a field says below the person's text when another device wrote it meanwhile: the other
// value, that the text is saved on leaving, and a link ("take") to use the other value instead.
QString changedElsewhereNote(const QString& stored);

// The input time of the store for AutoFieldOptions::inputAt: the commit's patches are stamped
// with the time of the typing (on the store's clock).
std::function<void(qint64, const std::function<void()>&)> storeInputAt(Repo& repo);

// onChanged may run while the field's parent is being destroyed (the closing commit): let it
// capture by value what it needs (store, record id, key), not the page.
class AutoField : public QWidget {
    Q_OBJECT
public:
    AutoField(const QString& value, std::function<void(const QString&)> onChanged, AutoFieldOptions options = {},
              QWidget* parent = nullptr);
    // Commits what was typed and not yet saved.
    ~AutoField() override;

    // A new value from outside: shown at once unless the person typed in the field since it got
    // the focus; then the text stays and the value is told (changedElsewhere).
    void setValue(const QString& value);
    void setAutomatic(bool automatic, const QString& source = {});

    QString text() const;
    QString committed() const { return committed_; }
    bool isChanged() const { return changed_; }
    std::optional<qint64> typedAt() const { return typedAt_; }
    const QTimer& saveTimer() const { return timer_; }
    QWidget* editor() const;
    QLabel* helperLabel() const { return helper_; }
    // Why the text in the field was not saved, while it is not.
    std::optional<QString> problem() const { return problem_; }

    // Saves now when there is something to save (what submit, focus loss and the field's going
    // do; the timer too, unless another device's value is being told).
    void commit();
    // Takes the value another device wrote meanwhile in place of the person's text (Esc).
    void takeOutside();

    // Takes the part of a newer build of this field (its store action, options, label and stored
    // value) while keeping what the person is doing in it: the text, the cursor, the typing not
    // yet saved. A stored value that changed under the typing is said below the field.
    void adoptFrom(AutoField& newer);
    // The stored value another device wrote while the person was typing, if any: told below the
    // field; the person's text stays and is saved as a later write when they leave the field.
    std::optional<QString> changedElsewhere() const { return outsideWhileFocused_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void edited();
    void pause();
    void save(bool now);
    void write(const QString& value);
    QString typedValue() const;
    void submit();
    void showText(const QString& text);
    void refreshLinkedLook();
    void refreshHelper();
    void placeHelper();
    qint64 now() const;

    std::function<void(const QString&)> onChanged_;
    AutoFieldOptions options_;
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* multi_ = nullptr;
    QLabel* label_ = nullptr;
    QLabel* helper_ = nullptr;
    QWidget* trailing_ = nullptr;
    class QHBoxLayout* row_ = nullptr;
    QTimer timer_;
    QString committed_;
    bool changed_ = false;
    // Typed in since the focus came: a value from outside no longer replaces the text.
    bool typedThisVisit_ = false;
    enum class LinkedShown { unset, none, bolt, relink };
    LinkedShown linkedShown_ = LinkedShown::unset;
    QString linkedSource_;
    bool settingText_ = false;
    std::optional<qint64> typedAt_;
    std::optional<QString> outsideWhileFocused_;
    std::optional<QString> problem_;
    // What the field saved last, until the store's answer to it comes back through setValue.
    std::optional<QString> ownSave_;
    bool waitsForRelease_ = false;
};
