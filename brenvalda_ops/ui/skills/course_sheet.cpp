#include "ui/skills/course_sheet.h"

#include "model/access.h"
#include "model/lookups.h"
#include "personnel/ato_licence.h"
#include "services/repo.h"
#include "skills/skill_rights.h"
#include "ui/ato/ato_licence_card.h"
#include "ui/courses/course_info_card.h"
#include "ui/courses/partner_course_card.h"
#include "ui/skills/course_access_card.h"
#include "ui/widgets/muted_label.h"
#include "ui/shared/people/skill_files.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/status_chip.h"
#include "util/dates.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QWidget* courseSheetRow(const QString& label, const QString& value, const QString& key)
{
    auto* w = new QWidget;
    w->setObjectName(key);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 2, 0, 2);
    auto* name = mutedLabel(label);
    name->setFixedWidth(90);
    l->addWidget(name);
    auto* v = new QLabel(value);
    v->setObjectName(key + QStringLiteral("-value"));
    v->setStyleSheet(QStringLiteral("font-weight: 600;"));
    l->addWidget(v, 1);
    return w;
}

QPushButton* courseSheetButton(const QString& icon, const QString& text, const QString& key, bool filled = false)
{
    auto* b = new QPushButton(materialIcon(icon), text);
    b->setObjectName(key);
    if (filled) b->setProperty("filled", true);
    return b;
}

std::optional<Person> courseSheetPerson(const Repo& repo, const QString& id) { return Lookups::person(repo, id); }

// The names of the node's ancestors, top first, cut at a repeated id.
QStringList courseSheetPath(const SkillTree& tree, const SkillNode& node)
{
    QStringList path;
    QSet<QString> seen{node.id};
    for (std::optional<QString> p = node.parent; p && !seen.contains(*p);) {
        const std::optional<SkillNode> up = tree.node(*p);
        if (!up) break;
        seen.insert(*p);
        path.prepend(up->name);
        p = up->parent;
    }
    return path;
}

// The CA code, the dates and the days left of a holding.
void courseSheetAddDates(QVBoxLayout* l, const SkillNode& node, const SkillHolding& shown, const QString& today)
{
    if (node.id == QLatin1String("ca"))
        l->addWidget(courseSheetRow(QStringLiteral("CA code"), shown.code.value_or(QStringLiteral("Not entered")), QStringLiteral("course-row-code")));
    l->addWidget(courseSheetRow(QStringLiteral("Taken"), formDate(shown.taken), QStringLiteral("course-row-taken")));
    l->addWidget(courseSheetRow(QStringLiteral("Expires"), shown.expires ? formDate(*shown.expires) : QStringLiteral("Never"),
                                QStringLiteral("course-row-expires")));
    if (const std::optional<qint64> d = shown.daysLeft(today)) {
        if (*d < 0) {
            l->addWidget(courseSheetRow(QStringLiteral("Expired"), QString::number(-*d) + QStringLiteral(" days ago"),
                                        QStringLiteral("course-row-left")));
        } else {
            const double share = shown.remaining(today).value_or(0.0);
            const int p = int(std::lround(std::clamp(share * 100, 0.0, 100.0)));
            l->addWidget(courseSheetRow(QStringLiteral("Left"),
                                        QString::number(*d) + QStringLiteral(" days (") + QString::number(p) + QStringLiteral("% of the validity)"),
                                        QStringLiteral("course-row-left")));
        }
    }
}

} // namespace

CourseSheet::CourseSheet(Repo& repo, QString personId, SkillNode node, QWidget* parent)
    : QWidget(parent), repo_(repo), personId_(std::move(personId)), node_(std::move(node))
{
    setObjectName(QStringLiteral("course-sheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* builder = new RepoBuilder(repo, [this] { return build(); });
    layout->addWidget(builder);
}

bool CourseSheet::canEdit() const
{
    const SyncRecord* me = repo_.me();
    return me && SkillRights::canEditHolding(Person(*me), personId_, node_.id);
}

QWidget* CourseSheet::build()
{
    const SkillTree tree = SkillLookups::skillTree(repo_);
    const SkillNode node = tree.node(node_.id).value_or(node_);
    node_ = node;
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(16, 8, 16, 16);
    const std::optional<Person> person = courseSheetPerson(repo_, personId_);
    if (!person) {
        l->addWidget(mutedLabel(QStringLiteral("Unknown person")));
        return w;
    }
    const QString today = skillsToday(repo_);
    const std::optional<SkillHolding> shown = tree.holding(*person, node.id);
    const SkillStatus status = shown ? shown->status(today) : SkillStatus::none;
    const bool edit = canEdit();

    const QStringList path = courseSheetPath(tree, node);
    if (!path.isEmpty()) {
        auto* pathLabel = mutedLabel(path.join(QStringLiteral(" › ")), QStringLiteral("course-path"));
        l->addWidget(pathLabel);
    }
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(node.name);
    title->setObjectName(QStringLiteral("course-title"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
    titleRow->addWidget(title, 1);
    auto* chip = new StatusChip(SkillColours::of(status), label(status));
    chip->setObjectName(QStringLiteral("course-status"));
    titleRow->addWidget(chip);
    l->addLayout(titleRow);
    l->addSpacing(4);
    l->addWidget(new QLabel(person->fullName()));
    l->addSpacing(12);

    if (!shown) {
        l->addWidget(mutedLabel(edit ? QStringLiteral("Not held yet.")
                                             : QStringLiteral("Not held yet. The office, management or a creator adds it."),
                                        QStringLiteral("course-not-held")));
    } else {
        courseSheetAddDates(l, node, *shown, today);
        l->addSpacing(12);
        auto* heading = new QLabel(QStringLiteral("Certificates"));
        heading->setStyleSheet(QStringLiteral("font-weight: 700;"));
        l->addWidget(heading);
        if (shown->files.isEmpty()) l->addWidget(mutedLabel(QStringLiteral("No files yet."), QStringLiteral("course-no-files")));
        int index = 0;
        for (const SkillFile& f : shown->files) l->addWidget(fileLine(f, index++, edit));
    }

    if (const std::optional<AtoLicence> licence = AtoLicences::forSkillName(node.name))
        l->addWidget(new AtoLicenceCard(repo_, person->id(), *licence));
    l->addWidget(new CourseInfoCard(repo_, node.id));
    l->addWidget(new PartnerCourseCard(repo_, person->id(), node));
    l->addWidget(new CourseAccessCard(repo_, person->id(), node, edit));

    l->addSpacing(16);
    if (edit) l->addWidget(actions(shown.has_value(), status));
    l->addStretch();
    return w;
}

// One certificate file: it opens on a press; editors can remove it.
QWidget* CourseSheet::fileLine(const SkillFile& f, int index, bool edit)
{
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("course-file-") + QString::number(index));
    auto* fl = new QHBoxLayout(line);
    fl->setContentsMargins(0, 0, 0, 0);
    const QString name = !f.name.isEmpty() ? f.name : (f.pdf ? QStringLiteral("Certificate.pdf") : QStringLiteral("Photo"));
    auto* open = new QPushButton(materialIcon(f.pdf ? QStringLiteral("picture_as_pdf") : QStringLiteral("image")), name);
    open->setObjectName(QStringLiteral("course-file-open"));
    open->setFlat(true);
    connect(open, &QPushButton::clicked, this, [this, f] { openSkillFile(this, repo_, f); });
    fl->addWidget(open, 1);
    if (edit) {
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("course-file-remove"));
        remove->setIcon(materialIcon(QStringLiteral("close")));
        remove->setToolTip(QStringLiteral("Remove file"));
        connect(remove, &QToolButton::clicked, this, [this, f] { removeFile(f); });
        fl->addWidget(remove);
    }
    return line;
}

// The editor's buttons: switch on, renew or edit the dates; add a file; switch off.
QWidget* CourseSheet::actions(bool held, SkillStatus status)
{
    auto* buttons = new QWidget;
    auto* bl = new FlowLayout(buttons, 8, 8);
    const QString label = !held ? QStringLiteral("Switch on") : status == SkillStatus::expired ? QStringLiteral("Renew") : QStringLiteral("Edit dates");
    auto* dates = courseSheetButton(held ? QStringLiteral("edit") : QStringLiteral("add"), label, QStringLiteral("course-dates-button"), true);
    connect(dates, &QPushButton::clicked, this, [this] { editDates(); });
    bl->addWidget(dates);
    if (held) {
        auto* add = courseSheetButton(QStringLiteral("attach_file"), QStringLiteral("Add file"), QStringLiteral("course-add-file"));
        connect(add, &QPushButton::clicked, this, [this] { addFile(); });
        bl->addWidget(add);
        auto* off = courseSheetButton(QStringLiteral("toggle_off"), QStringLiteral("Switch off"), QStringLiteral("course-switch-off"));
        off->setFlat(true);
        connect(off, &QPushButton::clicked, this, [this] { switchOff(); });
        bl->addWidget(off);
    }
    return buttons;
}

void CourseSheet::save(const std::optional<SkillHolding>& holding)
{
    repo_.patch(Person::recordType, personId_,
                 {{SkillHolding::key(node_.id), holding ? Json(holding->toJson()) : Json()}});
}

QCoro::Task<> CourseSheet::editDates()
{
    QPointer<CourseSheet> self(this);
    const std::optional<Person> person = courseSheetPerson(repo_, personId_);
    if (!person) co_return;
    const SkillTree tree = SkillLookups::skillTree(repo_);
    // The dialog starts from what is shown, a covering skill's dates included.
    const std::optional<SkillHolding> shown = tree.holding(*person, node_.id);
    const std::optional<SkillHolding> next = co_await editCourseDates(this, repo_, node_, shown, skillsToday(repo_));
    if (!self || !next) co_return;
    save(next);
}

QCoro::Task<> CourseSheet::addFile()
{
    QPointer<CourseSheet> self(this);
    const std::optional<SkillFile> file = co_await pickSkillFile(this, repo_);
    if (!self || !file) co_return;
    const std::optional<Person> person = courseSheetPerson(repo_, personId_);
    const std::optional<SkillHolding> current = person ? SkillsOfPerson::skill(*person, node_.id) : std::nullopt;
    if (!current) {
        // The dates shown come from a covering skill: the file needs an own entry first.
        showMessage(this, QStringLiteral("Set the dates of this item first: it is held through another one."), {.error = true});
        co_return;
    }
    QList<SkillFile> files = current->files;
    files.append(*file);
    save(current->copyWith(files));
}

QCoro::Task<> CourseSheet::removeFile(SkillFile file)
{
    QPointer<CourseSheet> self(this);
    const QString name = file.name.isEmpty() ? (file.pdf ? QStringLiteral("Certificate.pdf") : QStringLiteral("Photo")) : file.name;
    if (!co_await confirm(this, QStringLiteral("Remove ") + name + u'?', QStringLiteral("The file is taken off this course."), QStringLiteral("Remove")) || !self)
        co_return;
    const std::optional<Person> person = courseSheetPerson(repo_, personId_);
    const std::optional<SkillHolding> current = person ? SkillsOfPerson::skill(*person, node_.id) : std::nullopt;
    if (!current) co_return;
    QList<SkillFile> files;
    for (const SkillFile& f : current->files)
        if (f.blob != file.blob) files.append(f);
    save(current->copyWith(files));
}

QCoro::Task<> CourseSheet::switchOff()
{
    QPointer<CourseSheet> self(this);
    const std::optional<Person> person = courseSheetPerson(repo_, personId_);
    if (!person) co_return;
    if (!co_await confirm(this, QStringLiteral("Switch off ") + node_.name + u'?',
                          QStringLiteral("The course and its files leave ") + person->fullName() + QStringLiteral("'s skill tree."),
                          QStringLiteral("Switch off")) ||
        !self)
        co_return;
    save(std::nullopt);
}

QCoro::Task<> showCourse(QWidget* context, Repo& repo, QString personId, SkillNode node)
{
    auto* sheet = new BottomSheet(context, new CourseSheet(repo, std::move(personId), std::move(node)), {.fullHeight = true});
    co_await sheet->open();
}
