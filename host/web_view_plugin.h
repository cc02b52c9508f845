#pragma once

#include "services/platform/plugin_registry.h"

// The embedded web view on this platform's web engine.
std::unique_ptr<WebViewFactory> makeWebViewFactory();
