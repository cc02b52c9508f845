#pragma once

// The line section: the line roster, booking, the check-in terminal and the cancellations as
// tabs, each by the person's rights; the tab picked last is kept on the device, and a station
// account of a terminal lands on the terminal tab.

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class RebuildGate;
class Repo;
class Session;

struct LineTab {
    QString key;
    QString label;
    QString icon;
};

class LineScreen : public QWidget {
    Q_OBJECT
public:
    explicit LineScreen(Repo& repo, Session* session = nullptr, QWidget* parent = nullptr);

    // The tabs the signed-in person sees, in order; the count names the open cancellations.
    static QList<LineTab> tabs(const Repo& repo, int openCancellations);
    static int openCancellations(const Repo& repo);
    static bool terminalLogin(const Repo& repo);
    // Segmented buttons from 130 per tab + 40 on, else a drop-down.
    static bool segmented(int width, int tabs) { return width >= 130 * tabs + 40; }

    QString shownTab() const { return shown_; }
    void pick(const QString& key);
    QWidget* content() const { return content_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void scheduleRebuild();
    QWidget* makeContent(const QString& key);
    void placeSelector(const QList<LineTab>& list, const QString& shown, bool rowForm, int open);

    Repo& repo_;
    Session* session_;
    QString chosen_ = QStringLiteral("roster");
    bool picked_ = false;
    RebuildGate* gate_ = nullptr;
    std::optional<bool> builtSegmented_;
    QStringList selectorSignature_;
    QString shown_;
    QWidget* selector_ = nullptr;
    QPointer<QWidget> content_;
};
