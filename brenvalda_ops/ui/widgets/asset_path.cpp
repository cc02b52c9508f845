/*
 * Puts the Qt resource prefix before the asset's relative path.
 */
#include "ui/widgets/asset_path.h"

QString assetPath(const QString& asset) { return QStringLiteral(":/") + asset; }
