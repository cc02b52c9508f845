/*
 * Fills a PluginRegistry with the platform features the host can offer. Features that depend on
 * hardware, a network backend or the text recogniser look for it again at each available() call,
 * while SimplePlugin keeps an answer fixed at construction. A feature that is available gives an
 * empty unavailableText(). registerPlatformPlugins makes the objects, hands them to the registry
 * as unique pointers and picks the web view entry at compile time.
 */
#include "platform_plugins.h"

#include "services/text_reader.h"
#include "text_recognition.h"

#include <QApplication>
#include <QGeoPositionInfoSource>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QNetworkInformation>
#include <QPointer>
#include <QWidget>

#ifdef Q_OS_WIN
#include "win/win_host.h"
#endif
#ifdef BRENVALDA_HAVE_WEBENGINE
#include "web_view_plugin.h"
#endif

namespace {

// A plug-in whose availability is known when it is made.
class SimplePlugin : public PlatformPlugin {
public:
    // The reason is dropped when the feature is available, so an available plug-in cannot carry a
    // stale one.
    SimplePlugin(QString name, bool available, QString unavailableText)
        : name_(std::move(name)), available_(available), text_(available ? QString() : std::move(unavailableText))
    {
    }
    QString name() const override { return name_; }
    bool available() const override { return available_; }
    QString unavailableText() const override { return text_; }

private:
    QString name_;
    bool available_;
    QString text_;
};

class AudioPlaybackPlugin : public PlatformPlugin {
public:
    QString name() const override { return PluginNames::audioPlayback; }
    // Qt is asked each time, so a device plugged in later changes the answer without a new
    // registration.
    bool available() const override { return !QMediaDevices::audioOutputs().isEmpty(); }
    QString unavailableText() const override
    {
        return available() ? QString() : QStringLiteral("This computer has no sound output.");
    }
};

class AudioRecordingPlugin : public PlatformPlugin {
public:
    QString name() const override { return PluginNames::audioRecording; }
    bool available() const override { return !QMediaDevices::audioInputs().isEmpty(); }
    QString unavailableText() const override
    {
        return available() ? QString() : QStringLiteral("This computer has no microphone.");
    }
};

class GeolocationPlugin : public PlatformPlugin {
public:
    QString name() const override { return PluginNames::geolocation; }
    bool available() const override { return !QGeoPositionInfoSource::availableSources().isEmpty(); }
    QString unavailableText() const override
    {
        return available() ? QString() : QStringLiteral("No position source is available on this computer.");
    }
};

class ConnectivityPlugin : public PlatformPlugin {
public:
    // QNetworkInformation::instance() is null until a backend is loaded, so the load has to come
    // before the first available() call. A failed load needs no handling here: the instance stays
    // null and available() says false.
    ConnectivityPlugin() { QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability); }
    QString name() const override { return PluginNames::connectivity; }
    bool available() const override { return QNetworkInformation::instance() != nullptr; }
    QString unavailableText() const override
    {
        return available() ? QString() : QStringLiteral("Network changes cannot be watched on this computer.");
    }
};

// "brenvalda/text": camera frames read by the text recogniser.
class TextChannelPlugin final : public TextRecognizer {
public:
    bool available() const override { return TextRecognition::usable(); }
    QString unavailableText() const override
    {
        return available() ? QString() : QStringLiteral("Text recognition is not installed on this computer.");
    }
    QString read(const QByteArray& bytes, int width, int height, int bytesPerRow, int rotation, const QString& format) override
    {
        // The bytes alone do not say how they form an image, so framePicture first combines them
        // with the size, row length, rotation and format.
        return TextRecognition::read(TextRecognition::framePicture(bytes, width, height, bytesPerRow, rotation, format));
    }
};

class MainWindowRaise : public MainWindowControl {
public:
    explicit MainWindowRaise(QWidget* window) : window_(window) {}
    void raiseAndAlert() override
    {
        if (!window_) return;
#ifdef Q_OS_WIN
        WinHost::raiseAndAlert(reinterpret_cast<void*>(window_->winId()));
#else
        // raise() and activateWindow() do not bring back a minimized window, so it is shown first,
        // and it returns maximized.
        if (window_->isMinimized()) window_->showMaximized();
        window_->raise();
        window_->activateWindow();
        // A window system may refuse to hand over the focus; the alert still marks the window for
        // the user's attention.
        QApplication::alert(window_);
#endif
    }

private:
    // Not owned. The pointer turns null when the window is destroyed, and raiseAndAlert() then
    // does nothing.
    QPointer<QWidget> window_;
};

} // namespace

// The order of the add calls is the order the host test expects from names(), so a plug-in added
// or moved here needs the same change there.
void registerPlatformPlugins(PluginRegistry& registry, QWidget* mainWindow)
{
    registry.add(std::make_unique<AudioPlaybackPlugin>());
    registry.add(std::make_unique<ConnectivityPlugin>());
    registry.add(std::make_unique<SimplePlugin>(PluginNames::fileSelector, true, QString()));
    registry.add(std::make_unique<SimplePlugin>(PluginNames::webRtc, false,
        QStringLiteral("Calls are not available on this computer.")));
    registry.add(std::make_unique<GeolocationPlugin>());
    registry.add(std::make_unique<SimplePlugin>(PluginNames::printing, true, QString()));
    registry.add(std::make_unique<AudioRecordingPlugin>());
    registry.add(std::make_unique<SimplePlugin>(PluginNames::urlLauncher, true, QString()));
#ifdef BRENVALDA_HAVE_WEBENGINE
    // Either branch adds one entry at this place, so the entries after it keep their positions
    // with or without the web engine.
    registry.add(makeWebViewFactory());
#else
    registry.add(std::make_unique<SimplePlugin>(PluginNames::webView, false,
        QStringLiteral("Web pages cannot be shown on this computer.")));
#endif
    registry.add(std::make_unique<MainWindowRaise>(mainWindow));
    registry.add(std::make_unique<TextChannelPlugin>());
}
