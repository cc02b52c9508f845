/*
 * Holds a record against the rules for ids, types, keys, stamps and authors, and reports the first
 * breach as a sentence. postedProblem runs shapeProblem first, so the keys it puts into its own
 * messages have already passed as short plain text.
 */
#include "sync/patch_check.h"

#include "model/hlc.h"

#include <algorithm>

namespace PatchCheck {

namespace {

bool isPlainText(const QString& text)
{
    // Refuses 0x00 to 0x1f and 0x7f to 0x9f; an empty text passes, so isValidId tests for that
    // itself.
    return std::none_of(text.begin(), text.end(),
                        [](QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0); });
}

} // namespace

bool isValidId(const QString& id) { return !id.isEmpty() && id.size() <= maxIdLength && isPlainText(id); }

bool isValidType(const QString& type)
{
    if (type.isEmpty() || type.size() > maxTypeLength) return false;
    const auto isAsciiLetter = [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    };
    // The first character is held to letters only: "A320" passes, "320A" does not.
    if (!isAsciiLetter(type.front())) return false;
    return std::all_of(type.begin(), type.end(),
                       [&](QChar c) { return isAsciiLetter(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')); });
}

bool isValidKey(const QString& key) { return isValidId(key); }

QString shapeProblem(const SyncRecord& record)
{
    if (!isValidId(record.id)) return QStringLiteral("the id must be 1 to 256 characters without control characters");
    if (!isValidType(record.type)) return QStringLiteral("the type must be a word of letters and digits");
    for (const auto& entry : record.fields()) {
        if (!isValidKey(entry.key))
            return QStringLiteral("a field key must be 1 to 256 characters without control characters");
    }
    return {};
}

QString postedProblem(const SyncRecord& record)
{
    if (QString problem = shapeProblem(record); !problem.isEmpty()) return problem;
    for (const auto& entry : record.fields()) {
        // A stamp held in packed form is accepted as it is; only one kept as text is tested for
        // the canonical form.
        if (!entry.value.t.isPacked() && !Hlc::isCanonical(entry.value.t)) return "field \"" + entry.key + "\" has no valid stamp";
        // An author may be absent or empty, unlike an id.
        if (entry.value.b && (entry.value.b->size() > maxIdLength || !isPlainText(*entry.value.b)))
            return "field \"" + entry.key + "\" has an invalid author";
    }
    return {};
}

QString sizeProblem(std::size_t bytes, std::size_t maxBytes)
{
    if (bytes <= maxBytes) return {};
    return QStringLiteral("the record is too large (at most %1 bytes)").arg(maxBytes);
}

} // namespace PatchCheck
