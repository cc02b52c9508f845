#pragma once

// The platform plug-ins the host program registers and the application looks up by name.
// Shared by the host and the application library, so it stays header-only and free of moc.

#include <QColor>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// One platform facility (audio, geolocation, printing…). Where this machine lacks the
// facility, the plug-in still exists and says why it cannot serve.
class PlatformPlugin {
public:
    virtual ~PlatformPlugin() = default;
    virtual QString name() const = 0;
    virtual bool available() const = 0;
    // Empty when available; otherwise a sentence the user can be shown.
    virtual QString unavailableText() const { return {}; }
};

class QWidget;

class PluginRegistry {
public:
    // Takes ownership; a second plug-in under a registered name is refused (returns false).
    bool add(std::unique_ptr<PlatformPlugin> plugin)
    {
        if (!plugin || find(plugin->name())) return false;
        plugins_.push_back(std::move(plugin));
        return true;
    }

    PlatformPlugin* find(const QString& name) const
    {
        for (const auto& plugin : plugins_)
            if (plugin->name() == name) return plugin.get();
        return nullptr;
    }

    template <typename T>
    T* find(const QString& name) const { return dynamic_cast<T*>(find(name)); }

    // Names in registration order.
    QStringList names() const
    {
        QStringList out;
        for (const auto& plugin : plugins_) out << plugin->name();
        return out;
    }

private:
    std::vector<std::unique_ptr<PlatformPlugin>> plugins_;
};

// Plug-in names, in the order the host registers them.
namespace PluginNames {
inline const QString audioPlayback = QStringLiteral("audio_playback");
inline const QString connectivity = QStringLiteral("connectivity");
inline const QString fileSelector = QStringLiteral("file_selector");
inline const QString webRtc = QStringLiteral("webrtc");
inline const QString geolocation = QStringLiteral("geolocation");
inline const QString printing = QStringLiteral("printing");
inline const QString audioRecording = QStringLiteral("audio_recording");
inline const QString urlLauncher = QStringLiteral("url_launcher");
inline const QString webView = QStringLiteral("web_view");
// Not one of the nine: the window raise the alarm device uses.
inline const QString mainWindow = QStringLiteral("main_window");
} // namespace PluginNames

// The embedded web view, where the host has a web engine: pages shipped with the program,
// shown as they are handed over.
class WebViewFactory : public PlatformPlugin {
public:
    QString name() const override { return PluginNames::webView; }
    // The web engine's version; none when it cannot start.
    virtual std::optional<QString> version() const = 0;
    // A view showing the HTML text alone: nothing is loaded from anywhere else, links and
    // scripts cannot navigate away or open windows, and the page has no channel to the program.
    // A page whose process ends shows why in its place. nullptr with the failure's text in
    // error when no view can be made.
    virtual QWidget* createLocalPage(QWidget* parent, const QColor& background, const QString& html, QString* error) = 0;

    // A page of the program's own: its files come from the program alone (nothing from the
    // network or the disk), and it talks to the program both ways.
    struct PageFile {
        QByteArray mimeType;
        QByteArray data;
    };
    struct AppPageSpec {
        QColor background;
        // The page's files by path; "/index.html" is the page. None: no such file.
        std::function<std::optional<PageFile>(const QString& path)> file;
        // A text the page posted through BrenvaldaApp.postMessage.
        std::function<void(const QString& message)> onMessage;
        // The page's process ended under it (a crash, the system stopping it): the view then
        // shows why and runs nothing more; the program goes on.
        std::function<void(const QString& why)> onEnded;
    };
    class AppPage {
    public:
        // The view goes with it.
        virtual ~AppPage() = default;
        virtual QWidget* widget() const = 0;
        // Starts a page script without waiting for it.
        virtual void runScript(const QString& script) = 0;
        // A covered page stops its timers and drawing.
        virtual void setSuspended(bool suspended) = 0;
    };
    // nullptr with the failure's text in error when no view can be made.
    virtual std::unique_ptr<AppPage> createAppPage(QWidget* parent, AppPageSpec spec, QString* error)
    {
        (void)parent;
        (void)spec;
        if (error) *error = unavailableText();
        return nullptr;
    }

    // A page from an outside address that an administrator set (the weather service, a base's
    // buildings page): only http and https addresses, nothing from files or the program's own
    // schemes, no channel to the program, no downloads, no new windows, no device permissions.
    struct WebPageSpec {
        // Qt::transparent lets what lies below show through where the page draws nothing.
        QColor background = Qt::white;
        // The end of each load, with its success.
        std::function<void(bool ok)> onLoaded;
        // As for a program page; the page then takes no further loads.
        std::function<void(const QString& why)> onEnded;
    };
    class WebPage {
    public:
        // The view stays with its parent; the handle may go first.
        virtual ~WebPage() = default;
        virtual QWidget* widget() const = 0;
        // An address that is not http or https is refused (false).
        virtual bool load(const QUrl& address) = 0;
        // Starts a page script without waiting for it.
        virtual void runScript(const QString& script) = 0;
    };
    // nullptr with the failure's text in error when no view can be made.
    virtual std::unique_ptr<WebPage> createWebPage(QWidget* parent, WebPageSpec spec, QString* error)
    {
        (void)parent;
        (void)spec;
        if (error) *error = unavailableText();
        return nullptr;
    }
};

// Raises the main window and asks for attention (alarms).
class MainWindowControl : public PlatformPlugin {
public:
    QString name() const override { return PluginNames::mainWindow; }
    bool available() const override { return true; }
    virtual void raiseAndAlert() = 0;
};
