#pragma once

// What the shell's navigation is made of: the groups, the sections built for the signed-in
// person, and the preferred section of each group.

#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QWidget;

namespace Shell {

enum class Group { you, crew, ops, maintenance, docs, ato, safety, system, map };

inline constexpr std::array kGroups{Group::you, Group::crew, Group::ops, Group::maintenance, Group::docs,
                                    Group::ato, Group::safety, Group::system, Group::map};

QString key(Group group);     // "you", "crew", …
QString label(Group group);   // "You", "Crew and bases", … (tooltip, More sheet title)
QString caption(Group group); // "YOU", "CREW", … (under the side bar's group icon)
QString iconName(Group group);
std::optional<Group> tryParseGroup(const QString& key);

// One navigable section as the shell shows it now.
struct Section {
    QString id;
    QString label;
    QString icon;
    QString selectedIcon;
    std::function<QWidget*()> page;
    bool primary = false;
    Group group = Group::you;
    int badge = 0;
    bool dot = false;
    bool flash = false;
    bool warn = false;
};

// The index of the first section that is not primary (the sections that go on the bottom
// bar come first), or the number of sections.
int primaryCount(const QList<Section>& sections);
int indexOf(const QList<Section>& sections, const QString& id);

// The preferred section per group, kept per user in the device setting
// "nav.preferred." + user id as a JSON map from group name to section id.
class NavPrefs {
public:
    static QString settingKey(const QString& userId) { return QStringLiteral("nav.preferred.") + userId; }
    // Unreadable text and entries that are not texts read as no preference.
    static NavPrefs fromJson(const QString& text);
    QString toJson() const;

    std::optional<QString> preferred(Group group) const;
    void set(Group group, const QString& sectionId);

    // The first candidate whose section id is the group's preferred id; else the smallest
    // candidate; -1 without candidates.
    int indexFor(Group group, const QList<Section>& sections, const QList<int>& candidates) const;

    bool operator==(const NavPrefs&) const = default;

private:
    QMap<QString, QString> byGroup_;
};

} // namespace Shell
