#pragma once

// The one navigation table of the shell: every section with its id, label, icons, group,
// primary flag, the sources of its badge, dot, flash and warning marks, the condition that
// shows it beyond its page right, and its page, all given where the entry is declared. A
// section without a page stays out of what the user sees.

#include "ui/shell/nav_model.h"

#include <QList>

#include <functional>
#include <vector>

class CardCache;
class Repo;
class SyncRecord;

namespace Shell {

// What the entries of the table read when the shell builds its sections.
struct ShellContext {
    Repo* repo = nullptr;
    const SyncRecord* person = nullptr; // the signed-in person's record; nullptr when none
    bool wide = true;                   // 760 logical pixels or more
    bool creatorAllRoles = true;        // the device's act-as-all-roles preference
    CardCache* cards = nullptr;         // the window's, for the To-do items of the cards
    // Where the shell shows a page: built with it as its parent from the start, a page's
    // widgets take the application's style once, instead of again when the page is placed.
    QWidget* host = nullptr;
};

// Sections that exist only in one frame of the shell.
enum class Frame { any, wide, narrow };

struct SectionSpec {
    QString id;
    QString label;
    QString icon;
    QString selectedIcon; // the icon when empty
    Group group = Group::you;
    bool primary = false;
    Frame frame = Frame::any;

    // Optional parts, each read at every build.
    std::function<QString(const ShellContext&)> dynamicLabel = {};
    std::function<QString(const ShellContext&)> dynamicIcon = {};
    std::function<bool(const ShellContext&)> shows = {}; // beyond PersonAccess.canOpenPage
    std::function<int(const ShellContext&)> badge = {};
    std::function<bool(const ShellContext&)> dot = {};
    std::function<bool(const ShellContext&)> flash = {};
    std::function<bool(const ShellContext&)> warn = {};
    std::function<QWidget*(const ShellContext&)> page = {};
};

// Every section the application knows, primary ones first, in their order.
const std::vector<SectionSpec>& navigationTable();

// The sections the context may see, in table order: those with a page that fit the frame,
// listed when nobody with a person record is signed in, else when their condition (if any) and
// canOpenPage hold; for an operation-centre-only person the only primary sections are "comms"
// and "map". Without marks, each section's badge, dot, flash and warning stay off.
enum class Marks { read, later };
QList<Section> buildSections(const std::vector<SectionSpec>& table, const ShellContext& context, Marks marks = Marks::read);
// Reads the badge, dot, flash and warning of each section from its entry in the table.
void readMarks(const std::vector<SectionSpec>& table, const ShellContext& context, QList<Section>& sections);

// The section the shell starts on the first time the signed-in person is known.
QString startSection(const SyncRecord& person, bool creatorAllRoles = true);

} // namespace Shell
