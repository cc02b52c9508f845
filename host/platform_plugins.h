#pragma once

#include "services/platform/plugin_registry.h"

class QWidget;

// Registers the nine platform plug-ins in their fixed order, then the main-window control and
// the text channel.
void registerPlatformPlugins(PluginRegistry& registry, QWidget* mainWindow);
