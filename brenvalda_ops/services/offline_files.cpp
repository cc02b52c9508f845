/*
 * Turns a picture credit into a download address: the title "File: Red Kite.jpg" becomes
 * "Red_Kite.jpg" in the path.
 */
#include "services/offline_files.h"

#include <QUrl>

namespace OfflineFiles {

std::optional<QString> sourceUrl(const std::optional<PhotoCredit>& credit)
{
    if (!credit || !credit->site.contains(QLatin1String("wikimedia"), Qt::CaseInsensitive)) return std::nullopt;
    QString title = credit->title.trimmed();
    if (title.startsWith(QLatin1String("File:"), Qt::CaseInsensitive)) title = title.mid(5);
    // Removing "File:" can leave a leading space, which would otherwise turn into an underscore.
    title = title.trimmed();
    if (title.isEmpty()) return std::nullopt;
    title.replace(QLatin1Char(' '), QLatin1Char('_'));
    return QStringLiteral("https://commons.wikimedia.org/wiki/Special:FilePath/") +
           QString::fromLatin1(QUrl::toPercentEncoding(title)) + QStringLiteral("?width=1024");
}

} // namespace OfflineFiles
