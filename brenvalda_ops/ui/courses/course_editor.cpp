/*
 * Builds the edit page of one course and writes its fields back to the settings record. The
 * constructor reads the course list and the stored blueprint once to fill the widgets, then brings
 * the mode-dependent boxes and the file rows in line. From then on edits live in the widgets and
 * in files_ until save() reads both, patches the record and pops the page. remove() asks first and
 * then patches the deletion instead. The people a course is assigned to are handled by the
 * embedded CourseAssignments widget, which save() does not touch.
 */
#include "ui/courses/course_editor.h"

#include "model/lookups.h"
#include "services/repo.h"
#include "ui/courses/course_assignments.h"
#include "ui/courses/courses_parts.h"
#include "ui/shared/people/skill_files.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The height is fixed from the line count, 22 pixels a line plus 12, so 3 lines give 78 and 2 give
// 56. Longer text scrolls inside the field.
QPlainTextEdit* courseEditorText(const QString& text, const QString& key, int lines)
{
    auto* t = new QPlainTextEdit(text);
    t->setObjectName(key);
    t->setFixedHeight(lines * 22 + 12);
    return t;
}

QLineEdit* courseEditorLine(const QString& text, const QString& key, const QString& placeholder)
{
    auto* t = new QLineEdit(text);
    t->setObjectName(key);
    t->setPlaceholderText(placeholder);
    return t;
}

} // namespace

CourseEditorScreen::CourseEditorScreen(Repo& repo, QString courseId, QWidget* parent)
    : QWidget(parent), repo_(repo), courseId_(std::move(courseId))
{
    setObjectName(QStringLiteral("course-editor"));
    const SkillTree list = SkillLookups::courseList(repo_);
    const CourseBlueprint b = CourseBlueprints::courseBlueprint(repo_, courseId_);
    // The working copy of the file list. Adding and removing change only this copy, and the stored
    // list follows when save() runs.
    files_ = b.files;
    auto* body = new PageBody(900, {16, 16, 16, 16});
    name_ = courseEditorLine(list.node(courseId_) ? list.node(courseId_)->name : QString(), QStringLiteral("course-name"), QStringLiteral("Course name"));
    body->addWidget(new QLabel(QStringLiteral("Course name")));
    body->addWidget(name_);
    mode_ = new QComboBox;
    mode_->setObjectName(QStringLiteral("course-mode"));
    for (CourseMode m : allCourseModes) mode_->addItem(label(m), key(m));
    // The rows were added in the order of allCourseModes, so a mode's position there is also its
    // row: the second mode is row 1.
    mode_->setCurrentIndex(int(std::find(allCourseModes.begin(), allCourseModes.end(), b.mode) - allCourseModes.begin()));
    body->addWidget(new QLabel(QStringLiteral("How it is taken")));
    body->addWidget(mode_);
    description_ = courseEditorText(b.description, QStringLiteral("course-description"), 3);
    body->addWidget(new QLabel(QStringLiteral("How the course works")));
    body->addWidget(description_);
    // A course without a duration shows an empty field, not 0.
    minutes_ = courseEditorLine(b.minutes ? QString::number(*b.minutes) : QString(), QStringLiteral("course-minutes"), QStringLiteral("Duration (minutes)"));
    body->addWidget(new QLabel(QStringLiteral("Duration (minutes)")));
    body->addWidget(minutes_);
    // Label and field share a box of their own, so refreshMode() can hide both with one call. The
    // online fields below are grouped the same way.
    locationBox_ = new QWidget;
    auto* ll = new QVBoxLayout(locationBox_);
    ll->setContentsMargins(0, 0, 0, 0);
    location_ = courseEditorLine(b.location, QStringLiteral("course-location"), QStringLiteral("Location / address"));
    ll->addWidget(new QLabel(QStringLiteral("Location / address")));
    ll->addWidget(location_);
    body->addWidget(locationBox_);
    onlineBox_ = new QWidget;
    auto* ol = new QVBoxLayout(onlineBox_);
    ol->setContentsMargins(0, 0, 0, 0);
    link_ = courseEditorLine(b.link, QStringLiteral("course-link"), QStringLiteral("Online link"));
    instructions_ = courseEditorText(b.instructions, QStringLiteral("course-instructions"), 2);
    ol->addWidget(new QLabel(QStringLiteral("Online link")));
    ol->addWidget(link_);
    ol->addWidget(new QLabel(QStringLiteral("How to log in or join")));
    ol->addWidget(instructions_);
    auto* guide = new QLabel(QStringLiteral("No passwords here. Personal logins go in the person's course details."));
    guide->setProperty("muted", true);
    ol->addWidget(guide);
    body->addWidget(onlineBox_);
    // Connected only after the first index is set and both boxes exist, because refreshMode() uses
    // the box pointers. The first state therefore needs the explicit call at the end of the
    // constructor.
    connect(mode_, &QComboBox::currentIndexChanged, this, [this] { refreshMode(); });
    body->addWidget(CoursesParts::heading(QStringLiteral("Files")));
    auto* files = new QWidget;
    filesLayout_ = new QVBoxLayout(files);
    filesLayout_->setContentsMargins(0, 0, 0, 0);
    body->addWidget(files);
    auto* add = new QPushButton(materialIcon(QStringLiteral("attach_file")), QStringLiteral("Add file"));
    add->setObjectName(QStringLiteral("course-editor-add-file"));
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // being awaited.
    connect(add, &QPushButton::clicked, this, [this] { addFile(); });
    body->addWidget(add);
    body->columnLayout()->addSpacing(16);
    body->addWidget(new CourseAssignments(repo_, courseId_));
    body->columnLayout()->addSpacing(16);
    auto* note = new QLabel(QStringLiteral("Courses with a day are planned in the roster; people added there get this information. Self-paced courses are assigned here."));
    note->setWordWrap(true);
    note->setProperty("muted", true);
    body->addWidget(note);

    auto* scaffold = new PageScaffold(QStringLiteral("Edit course"), body);
    auto* del = new QToolButton;
    del->setObjectName(QStringLiteral("course-delete"));
    del->setIcon(materialIcon(QStringLiteral("delete")));
    del->setToolTip(QStringLiteral("Delete course"));
    connect(del, &QToolButton::clicked, this, [this] { remove(); });
    scaffold->addAction(del);
    auto* saveButton = new QPushButton(QStringLiteral("Save"));
    saveButton->setObjectName(QStringLiteral("course-save"));
    saveButton->setFlat(true);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    scaffold->addAction(saveButton);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(scaffold);
    // Both calls use widgets and layouts made above, so they have to stay behind them.
    refreshMode();
    refreshFiles();
}

// A mixed course shows both boxes, an in-person one only the place, and the other modes only the
// online part. Hiding keeps the text, and save() reads the hidden fields too.
void CourseEditorScreen::refreshMode()
{
    const CourseMode m = parseCourseMode(toJson(mode_->currentData().toString()));
    locationBox_->setVisible(m == CourseMode::inPerson || m == CourseMode::mixed);
    onlineBox_->setVisible(m != CourseMode::inPerson);
}

// Rebuilds all rows instead of dropping one, since each row's remove button holds its index in
// files_ and the later indexes shift.
void CourseEditorScreen::refreshFiles()
{
    while (QLayoutItem* item = filesLayout_->takeAt(0)) {
        // This can run from a click on a button inside one of these rows, so the row must live
        // until that signal has returned. The layout item belongs to the caller after takeAt() and
        // is deleted by hand.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (qsizetype i = 0; i < files_.size(); ++i) {
        const SkillFile f = files_[i];
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("course-editor-file"));
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        auto* open = new QPushButton(materialIcon(f.pdf ? QStringLiteral("picture_as_pdf") : QStringLiteral("image")),
                                     f.name.isEmpty() ? QStringLiteral("File") : f.name);
        open->setFlat(true);
        // The file is captured by value, so the button does not depend on files_ staying as it is.
        connect(open, &QPushButton::clicked, this, [this, f] { openSkillFile(this, repo_, f); });
        rl->addWidget(open, 1);
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("course-editor-remove-file"));
        remove->setIcon(materialIcon(QStringLiteral("close")));
        remove->setToolTip(QStringLiteral("Remove file"));
        // With files 0, 1 and 2, removing 0 turns 1 into 0, and the rebuild gives the rows their
        // new numbers. The bound check keeps removeAt() within the list.
        connect(remove, &QToolButton::clicked, this, [this, i] {
            if (i < files_.size()) files_.removeAt(i);
            refreshFiles();
        });
        rl->addWidget(remove);
        filesLayout_->addWidget(row);
    }
}

QCoro::Task<> CourseEditorScreen::addFile()
{
    QPointer<CourseEditorScreen> self(this);
    const std::optional<SkillFile> f = co_await pickSkillFile(this, repo_);
    // The page can be closed while the picker is open, so self is tested before files_ is touched.
    // No file picked changes nothing.
    if (!self || !f) co_return;
    files_.append(*f);
    refreshFiles();
}

void CourseEditorScreen::save()
{
    // A name of spaces only counts as empty. Nothing has been written at that point, and the page
    // stays open.
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        showMessage(this, QStringLiteral("The course needs a name."), {.error = true});
        return;
    }
    // The list is read again because the patch writes the whole "courses" value; building on the
    // one from the constructor would undo changes made since. An unchanged name skips this patch.
    const SkillTree list = SkillLookups::courseList(repo_);
    const std::optional<SkillNode> node = list.node(courseId_);
    if (!node || node->name != name)
        repo_.patch(QStringLiteral("settings"), QStringLiteral("settings"), {{QStringLiteral("courses"), Json(list.rename(courseId_, name).toJson())}});
    // The stored description is read again so the partner name, which only the server writes, is kept.
    CourseBlueprint b = CourseBlueprints::courseBlueprint(repo_, courseId_);
    // Each row carries key(m) as its data, so the mode is parsed from that and not from the
    // visible label.
    b.mode = parseCourseMode(toJson(mode_->currentData().toString()));
    b.description = description_->toPlainText();
    b.location = location_->text();
    b.link = link_->text();
    b.instructions = instructions_->toPlainText();
    b.minutes = CourseBlueprint::minutesFromField(minutes_->text());
    b.files = files_;
    // The partner is set aside before edited() and put back after it, so the stored name is
    // written whatever edited() does with that field.
    const QString partner = b.partner;
    b = b.edited();
    b.partner = partner;
    repo_.patch(QStringLiteral("settings"), QStringLiteral("settings"), {{CourseBlueprint::key(courseId_), Json(b.toJson())}});
    popPage(this);
}

QCoro::Task<> CourseEditorScreen::remove()
{
    QPointer<CourseEditorScreen> self(this);
    const SkillTree list = SkillLookups::courseList(repo_);
    const std::optional<SkillNode> node = list.node(courseId_);
    const QString title = node ? QStringLiteral("Delete ") + node->name + u'?' : QStringLiteral("Delete this course?");
    // The operands run from left to right: first the answer is awaited, then self tells whether
    // the page outlived the dialog. Either failing ends here with nothing written.
    if (!co_await confirm(this, title,
                          QStringLiteral("It leaves the Courses tab and everyone's skill tree. Dates people entered are kept on their profile."),
                          QStringLiteral("Delete")) ||
        !self)
        co_return;
    // The list is read afresh, as it may have changed while the dialog was open. The one above
    // serves only the title.
    repo_.patch(QStringLiteral("settings"), QStringLiteral("settings"), CourseBlueprints::deletion(SkillLookups::courseList(repo_), courseId_));
    // Tested once more after the patch, so a page that is gone or no longer visible does not pop.
    if (self && isVisible()) popPage(this);
}
