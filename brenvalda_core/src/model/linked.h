#pragma once

#include <QString>

#include <functional>
#include <optional>

// A value that may come from other data: the linked value (found elsewhere), the override
// typed in by hand, and the source naming where the linked value comes from (may be empty).
template <typename T>
struct Linked {
    std::optional<T> linked;
    std::optional<T> override;
    QString source;

    // The value in force: the override, else the linked value.
    std::optional<T> value() const { return override ? override : linked; }
    // Both the override and the linked value are set and differ.
    bool canRelink() const { return linked && override && !(*linked == *override); }

    // "Linked: " + source ("Linked" without a source) when only the linked value is set;
    // "Typed in" when only the override is; with both, "Typed in · " + source + " says " +
    // the linked value, or "Typed in · linked value " + the linked value without a source;
    // "" when neither is set.
    QString describe(const std::function<QString(const T&)>& text) const
    {
        if (linked && !override) return source.isEmpty() ? QStringLiteral("Linked") : QStringLiteral("Linked: ") + source;
        if (override && !linked) return QStringLiteral("Typed in");
        if (override && linked) {
            if (!source.isEmpty()) return QStringLiteral("Typed in · ") + source + QStringLiteral(" says ") + text(*linked);
            return QStringLiteral("Typed in · linked value ") + text(*linked);
        }
        return {};
    }

    bool operator==(const Linked&) const = default;
};

inline QString describe(const Linked<QString>& value)
{
    return value.describe([](const QString& t) { return t; });
}
