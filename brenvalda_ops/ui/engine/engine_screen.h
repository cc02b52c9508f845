#pragma once

// The 3D teardown of a helicopter turbine engine: a page shipped with the program, shown in the
// platform's embedded web view, or the reason the view could not start.

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class Repo;

// The embedded web view as this screen uses it. The platform registers one where it has a web
// engine. A view it creates must show only the content it is handed: no remote scripts or
// addresses, no navigation away, no script bridge.
class EngineWebViews {
public:
    virtual ~EngineWebViews() = default;
    // The installed web engine's version; none when no engine is installed.
    virtual std::optional<QString> version() const = 0;
    // One initialised view with the background set and the HTML text loaded as its content;
    // nullptr with the failure's text when it cannot be made.
    virtual QWidget* create(QWidget* parent, const QColor& background, const QString& html, QString* error) = 0;
};

class EngineScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* assetPath = ":/assets/engine/pt6c_teardown.html";
    static const QColor background;

    // The store's screens' web views; none: the screen says why it cannot start.
    static void setWebViews(const Repo& store, std::shared_ptr<EngineWebViews> views);

    explicit EngineScreen(const Repo& store, QWidget* parent = nullptr);

    bool isReady() const { return ready_; }
    const std::optional<QString>& error() const { return error_; }
    QWidget* view() const { return view_; }

private:
    void start();
    void fail(const QString& why);

    const Repo& store_;
    bool ready_ = false;
    std::optional<QString> error_;
    QPointer<QWidget> view_;
};
