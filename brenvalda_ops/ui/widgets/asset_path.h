#pragma once

#include <QString>

// The path of a shipped asset ("assets/branding/wordmark.jpg") in the application's resources.
QString assetPath(const QString& asset);
