#pragma once

// A text field that saves as the user types: each keystroke notes its time and restarts a
// 700 ms timer; when the timer ends, on submit, when the field loses focus and when it goes
// away, a changed text becomes the committed value and reaches onChanged, stamped with the time
// of the typing. A value from outside shows while nobody is typing in the field.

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

    // A new value from outside: shown at once unless the field has uncommitted typing or the
    // focus; then once the focus leaves and nothing typed wins over it.
    void setValue(const QString& value);
    void setAutomatic(bool automatic, const QString& source = {});

    QString text() const;
    QString committed() const { return committed_; }
    bool isChanged() const { return changed_; }
    std::optional<qint64> typedAt() const { return typedAt_; }
    const QTimer& saveTimer() const { return timer_; }
    QWidget* editor() const;
    QLabel* helperLabel() const { return helper_; }

    // Saves now when there is something to save (what the timer, submit and focus loss do).
    void commit();

    // Takes the part of a newer build of this field (its store action, options, label and stored
    // value) while keeping what the person is doing in it: the text, the cursor, the typing not
    // yet saved. A stored value that changed under the typing is said below the field.
    void adoptFrom(AutoField& newer);
    // The stored value that changed while the person was typing, if any.
    std::optional<QString> changedElsewhere() const { return outsideWhileFocused_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void edited();
    void submit();
    void showText(const QString& text);
    void refreshLinkedLook();
    void refreshHelper();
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
    bool settingText_ = false;
    std::optional<qint64> typedAt_;
    std::optional<QString> outsideWhileFocused_;
};
