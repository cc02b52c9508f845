#pragma once

// Shown in place of the application when the local database cannot be opened: what is wrong
// with it, and what the person can do. A damaged or unreadable file can be set aside (kept,
// untouched) for an empty store and a new sign-in, which brings the company's records back
// from the server; a file of a newer version is left for that version.

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class StoreError;

namespace StoreProblemTexts {
inline const QString setAside = QStringLiteral("Set the file aside and sign in again");
inline const QString quit = QStringLiteral("Quit");
inline const QString setAsideHint = QStringLiteral(
    "Setting it aside keeps it untouched beside a new, empty store: after the sign-in the company's records come back "
    "from the server; changes this device had not sent yet stay in the file set aside.");
} // namespace StoreProblemTexts

struct StoreProblemActions {
    // Sets the file aside and starts the program again; the failure's text, empty once it runs.
    std::function<QString()> setAside;
    std::function<void()> quit;
};

class StoreProblemPage : public QWidget {
    Q_OBJECT
public:
    StoreProblemPage(const StoreError& error, StoreProblemActions actions, QWidget* parent = nullptr);

    QLabel* message() const { return message_; }
    QLabel* failure() const { return failure_; }
    // nullptr where setting the file aside would not help (a newer version's file).
    QPushButton* setAsideButton() const { return setAside_; }

private:
    StoreProblemActions actions_;
    QLabel* message_ = nullptr;
    QLabel* failure_ = nullptr;
    QPushButton* setAside_ = nullptr;
};
