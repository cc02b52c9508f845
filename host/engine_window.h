#pragma once

#include "app_library.h"
#include "services/platform/plugin_registry.h"

#include <QMainWindow>

#include <memory>

// The program's top-level window: its only content is what the application library puts in.
class EngineWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kOriginX = 10;
    static constexpr int kOriginY = 10;
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

    // Where the window's size and place are kept between runs.
    static constexpr const char* kGeometryKey = "window/geometry";

    // settingsFile: an INI file for the remembered geometry; the program's settings when empty.
    explicit EngineWindow(QString projectDir, std::vector<std::string> arguments, QString settingsFile = {});
    ~EngineWindow() override;

    // Registers the plug-ins, loads the application and lets it fill the window. The window
    // stays hidden; false when the application library cannot be loaded or started.
    bool create();
    // Shows the window once the first frame of its content is ready: where and as large as it
    // was when it last closed, maximized the first time.
    void showAfterFirstFrame();
    void saveGeometryNow();

    PluginRegistry& plugins() { return plugins_; }
    QString errorText() const { return library_.errorText(); }
    bool alreadyRunning() const { return library_.alreadyRunning(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<class QSettings> settings() const;

    std::vector<std::string> arguments_;
    QString settingsFile_;
    bool shown_ = false;
    PluginRegistry plugins_;
    AppLibrary library_;
};
