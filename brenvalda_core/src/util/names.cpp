/*
 * Turns free text into names for files, folders and slugs. safeName keeps the text readable and
 * replaces only what a file name cannot hold, slugify reduces it to a-z, 0-9 and dashes, and
 * dayFolder joins three names cleaned by safeName into a relative path.
 */
#include "util/names.h"

namespace {

bool isBlankOrDot(QChar c) { return c == u'.' || c.isSpace(); }

// The two strings must stay equally long and in the same order, as a letter is replaced by
// position. Only lower case is listed, so slugify lowers the text first.
QChar plainLetter(QChar c)
{
    static const QString accented = QStringLiteral("àáâäèéêëìíîïòóôöùúûüçñ");
    static const QString plain = QStringLiteral("aaaaeeeeiiiioooouuuucn");
    const qsizetype at = accented.indexOf(c);
    return at < 0 ? c : plain[at];
}

// Windows opens a device instead of a file for these names, with any extension and in any
// letter case ("nul.txt", "Com1"); blanks before the first dot are ignored there too.
bool isDeviceName(const QString& name)
{
    // Without a dot indexOf gives -1, and left then returns the whole name.
    const QString stem = name.left(name.indexOf(u'.')).trimmed().toUpper();
    static const QStringList fixed{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                   QStringLiteral("NUL")};
    if (fixed.contains(stem)) return true;
    return stem.size() == 4 && (stem.startsWith(u"COM") || stem.startsWith(u"LPT")) && stem[3] >= u'1'
        && stem[3] <= u'9';
}

} // namespace

QString safeName(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const bool bad = c.unicode() < 32 || QStringView(u"<>:\"/\\|?*").contains(c);
        out.append(bad ? QChar(u'_') : c);
    }
    out = out.trimmed();
    qsizetype start = 0;
    qsizetype end = out.size();
    while (start < end && isBlankOrDot(out[start])) ++start;
    while (end > start && isBlankOrDot(out[end - 1])) --end;
    out = out.mid(start, end - start);
    if (out.isEmpty()) return QStringLiteral("_");
    // Checked after the ends are stripped, since that can uncover a device name: ".con." becomes
    // "con" and then "_con".
    return isDeviceName(out) ? u'_' + out : out;
}

// A dash is written only when a further letter or digit follows, so runs give one dash and none
// stands at either end: "È già  qui!" becomes "e-gia-qui".
QString slugify(const QString& text)
{
    QString out;
    bool pendingDash = false;
    for (const QChar raw : text.trimmed().toLower()) {
        const QChar c = plainLetter(raw);
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            if (pendingDash && !out.isEmpty()) out.append(u'-');
            pendingDash = false;
            out.append(c);
        } else {
            pendingDash = true;
        }
    }
    return out;
}

QString dayFolder(const std::optional<QString>& baseFolder, const QString& activityFolder, const QString& isoDay)
{
    // Slashes inside a part become "_", so the path has exactly three levels. A missing base gives
    // "No base", an empty one "_".
    return safeName(baseFolder.value_or(QStringLiteral("No base"))) + u'/' + safeName(activityFolder) + u'/'
        + safeName(isoDay);
}
