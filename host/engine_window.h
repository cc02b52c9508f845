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

    explicit EngineWindow(QString projectDir, std::vector<std::string> arguments);
    ~EngineWindow() override;

    // Registers the plug-ins, loads the application and lets it fill the window. The window
    // stays hidden; false when the application library cannot be loaded or started.
    bool create();
    // Shows the window maximized once the first frame of its content is ready.
    void showAfterFirstFrame();

    PluginRegistry& plugins() { return plugins_; }
    QString errorText() const { return library_.errorText(); }

private:
    std::vector<std::string> arguments_;
    PluginRegistry plugins_;
    AppLibrary library_;
};
