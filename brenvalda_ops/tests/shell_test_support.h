/*
 * Sets up what a shell needs to run in a test: a repo on a database in a temporary directory, and
 * navigation entries whose pages are plain labels. A test makes a Store, writes a person with
 * addPerson, then calls setUser on the repo itself, since addPerson only patches the record. The
 * repo and the result of table() then go to the shell, and the page labels carry names built from
 * their entry ids, so they can be found.
 */
#pragma once

// A store with people and a small navigation table with real pages, for the shell's tests.

#include "model/field_changes.h"
#include "services/repo.h"
#include "store_test_support.h"
#include "ui/shell/nav_table.h"

#include <QLabel>

#include <memory>
#include <vector>

namespace ShellTest {

inline Shell::SectionSpec spec(const char* id, const char* label, Shell::Group group, bool primary = false, int badge = 0)
{
    Shell::SectionSpec s;
    s.id = QString::fromLatin1(id);
    s.label = QString::fromLatin1(label);
    s.icon = QStringLiteral("circle");
    s.selectedIcon = QStringLiteral("check_circle");
    s.group = group;
    s.primary = primary;
    // A badge of 0 leaves the function empty, so such an entry has no badge source at all.
    if (badge) s.badge = [badge](const Shell::ShellContext&) { return badge; };
    // The id is captured by value because the spec is a local here and the page is built later.
    // The label has no parent until its receiver gives it one.
    s.page = [id = s.id](const Shell::ShellContext&) {
        auto* page = new QLabel(QStringLiteral("page ") + id);
        page->setObjectName(QStringLiteral("page-") + id);
        page->setAlignment(Qt::AlignCenter);
        return page;
    };
    return s;
}

inline std::vector<Shell::SectionSpec> table()
{
    using Shell::Group;
    return {
        spec("flight", "Flight", Group::ops, true),
        spec("today", "Duty", Group::you, true),
        spec("map", "Map", Group::you, true),
        spec("comms", "Comms", Group::you, true, 2),
        spec("places", "Places", Group::map),
        spec("documents", "Documents", Group::docs),
        spec("ntc", "NTC", Group::docs, false, 3),
        spec("manuals", "Manuals", Group::docs),
        spec("voting", "Voting", Group::crew),
        spec("fuel", "Fuel", Group::ops),
        spec("line", "Line", Group::ops),
        spec("sms", "SMS", Group::safety, false, 1),
        spec("settings", "Settings", Group::system),
    };
}

// Members are destroyed in reverse order, so the repo closes before its directory is removed; keep
// dir declared first.
struct Store {
    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    std::unique_ptr<Repo> repo;

    Store()
    {
        RepoOptions options;
        options.path = dir->filePath(QStringLiteral("shell.db"));
        repo = std::make_unique<Repo>(options);
    }

    // A person record with roles (and more fields), signed in when asked.
    void addPerson(const QString& id, const QStringList& roles, const QString& firstName = QStringLiteral("Anna"),
                   FieldChanges extra = {})
    {
        JsonArray list;
        for (const QString& r : roles) list.push_back(toJson(r));
        FieldChanges changes = extra;
        changes.set(QStringLiteral("firstName"), firstName);
        changes.set(QStringLiteral("lastName"), QStringLiteral("Rossi"));
        changes.set(QStringLiteral("roles"), Json(list));
        repo->patch(QStringLiteral("user"), id, changes);
    }
};

} // namespace ShellTest
