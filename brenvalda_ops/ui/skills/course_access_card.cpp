#include "ui/skills/course_access_card.h"

#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/muted_label.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/shared/people/skill_files.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace CoursePasswordStore {
namespace {
struct CoursePasswordSlot {
    MemoryCoursePasswords memory;
    CoursePasswords* installed = nullptr;
};
} // namespace
CoursePasswords& current(const Repo& store)
{
    CoursePasswordSlot& slot = StoreState::of<CoursePasswordSlot>(store);
    return slot.installed ? *slot.installed : slot.memory;
}
void install(const Repo& store, CoursePasswords* passwords) { StoreState::of<CoursePasswordSlot>(store).installed = passwords; }
} // namespace CoursePasswordStore

CourseAccessCard::CourseAccessCard(Repo& repo, QString personId, SkillNode node, bool canEdit, QWidget* parent)
    : QWidget(parent), repo_(repo), personId_(std::move(personId)), node_(std::move(node)), canEdit_(canEdit)
{
    setObjectName(QStringLiteral("course-access"));
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 16, 0, 0);
    rebuild();
}

void CourseAccessCard::rebuild()
{
    while (QLayoutItem* item = layout()->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    const std::optional<Person> person = Lookups::person(repo_, personId_);
    const std::optional<SkillAccess> access =
        person ? SkillAccessStore::load(*person, node_.id, CoursePasswordStore::current(repo_)) : std::nullopt;
    if (!access && !canEdit_) {
        setVisible(false);
        return;
    }
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Course access and notes"));
    title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    header->addWidget(title, 1);
    if (canEdit_) {
        auto* edit = new QPushButton(materialIcon(QStringLiteral("edit")), access ? QStringLiteral("Edit") : QStringLiteral("Add"));
        edit->setObjectName(QStringLiteral("edit-course-access"));
        edit->setFlat(true);
        connect(edit, &QPushButton::clicked, this, [this] { this->edit(); });
        header->addWidget(edit);
    }
    l->addLayout(header);
    if (!access) {
        l->addWidget(mutedLabel(QStringLiteral("No link, login or notes yet."), QStringLiteral("course-access-empty")));
    } else {
        if (!access->link.trimmed().isEmpty()) {
            auto* link = new QPushButton(materialIcon(QStringLiteral("link")), access->link.trimmed() + QStringLiteral("\nCourse platform"));
            link->setObjectName(QStringLiteral("course-link"));
            link->setFlat(true);
            const std::optional<QString> uri = access->uri();
            link->setEnabled(uri.has_value());
            if (uri) connect(link, &QPushButton::clicked, this, [this, u = *uri] { LinkOpener::open(repo_, QUrl(u)); });
            l->addWidget(link);
        }
        if (!access->username.trimmed().isEmpty())
            addCopyLine(l, QStringLiteral("person"), access->username.trimmed(), access->username.trimmed(), QStringLiteral("Username"), QStringLiteral("course-username"), nullptr);
        if (!access->password.isEmpty()) {
            auto* flip = new QToolButton;
            flip->setObjectName(QStringLiteral("course-password-show"));
            flip->setIcon(materialIcon(showPassword_ ? QStringLiteral("visibility_off") : QStringLiteral("visibility")));
            flip->setToolTip(showPassword_ ? QStringLiteral("Hide password") : QStringLiteral("Show password"));
            connect(flip, &QToolButton::clicked, this, [this] {
                showPassword_ = !showPassword_;
                rebuild();
            });
            addCopyLine(l, QStringLiteral("key"), showPassword_ ? access->password : QString(10, QChar(0x2022)), access->password, QStringLiteral("Password"),
                        QStringLiteral("course-password"), flip);
        }
        if (!access->notes.trimmed().isEmpty()) {
            auto* notes = new QLabel(access->notes.trimmed());
            notes->setObjectName(QStringLiteral("course-notes"));
            notes->setWordWrap(true);
            notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
            l->addWidget(notes);
        }
    }
    layout()->addWidget(body);
    setVisible(true);
}

// A value with its caption, selectable, and a button that copies it.
void CourseAccessCard::addCopyLine(QVBoxLayout* l, const QString& icon, const QString& value, const QString& copied, const QString& caption,
                                   const QString& key, QWidget* extra)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new IconLabel(icon, 18));
    auto* text = new QLabel(value + QStringLiteral("\n") + caption);
    text->setObjectName(key);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(text, 1);
    if (extra) row->addWidget(extra);
    auto* copy = new QToolButton;
    copy->setObjectName(key + QStringLiteral("-copy"));
    copy->setIcon(materialIcon(QStringLiteral("content_copy")));
    copy->setToolTip(QStringLiteral("Copy ") + caption.toLower());
    connect(copy, &QToolButton::clicked, this, [this, caption, copied] {
        QApplication::clipboard()->setText(copied);
        showMessage(this, caption + QStringLiteral(" copied"));
    });
    row->addWidget(copy);
    l->addLayout(row);
}

QCoro::Task<> CourseAccessCard::edit()
{
    QPointer<CourseAccessCard> self(this);
    const std::optional<Person> person = Lookups::person(repo_, personId_);
    if (!person) co_return;
    const std::optional<SkillAccess> current = SkillAccessStore::load(*person, node_.id, CoursePasswordStore::current(repo_));
    const std::optional<SkillAccess> next = co_await editSkillAccess(this, node_, current);
    if (!self || !next || !self->isVisible()) co_return;
    const std::optional<FieldChanges> patch = SkillAccessStore::save(personId_, node_.id, *next, CoursePasswordStore::current(repo_));
    if (!patch) {
        showMessage(this, QStringLiteral("The password could not be kept in this device's protected storage."), {.error = true});
        co_return;
    }
    repo_.patch(Person::recordType, personId_, *patch);
    rebuild();
}

QCoro::Task<std::optional<SkillAccess>> editSkillAccess(QWidget* context, SkillNode node, std::optional<SkillAccess> access)
{
    auto* dialog = new AskDialog(context, node.name, QStringLiteral("Save"));
    dialog->setObjectName(QStringLiteral("course-access-dialog"));
    auto* body = new QWidget;
    body->setFixedWidth(420);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    const SkillAccess start = access.value_or(SkillAccess{});
    auto* link = new QLineEdit(start.link);
    link->setObjectName(QStringLiteral("access-link"));
    link->setPlaceholderText(QStringLiteral("https://..."));
    auto* linkError = new QLabel(QStringLiteral("Not a web address"));
    linkError->setObjectName(QStringLiteral("access-link-error"));
    linkError->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(ScreenColours::now().red)));
    auto* user = new QLineEdit(start.username);
    user->setObjectName(QStringLiteral("access-user"));
    auto* pass = new QLineEdit(start.password);
    pass->setObjectName(QStringLiteral("access-pass"));
    pass->setEchoMode(QLineEdit::Password);
    auto* eye = new QToolButton;
    eye->setObjectName(QStringLiteral("access-pass-show"));
    eye->setIcon(materialIcon(QStringLiteral("visibility")));
    QObject::connect(eye, &QToolButton::clicked, pass, [pass, eye] {
        const bool shown = pass->echoMode() == QLineEdit::Normal;
        pass->setEchoMode(shown ? QLineEdit::Password : QLineEdit::Normal);
        eye->setIcon(materialIcon(shown ? QStringLiteral("visibility") : QStringLiteral("visibility_off")));
    });
    auto* notes = new QPlainTextEdit(start.notes);
    notes->setObjectName(QStringLiteral("access-notes"));
    notes->setFixedHeight(90);
    l->addWidget(new QLabel(QStringLiteral("Course link")));
    l->addWidget(link);
    l->addWidget(linkError);
    l->addWidget(new QLabel(QStringLiteral("Username on the platform")));
    l->addWidget(user);
    l->addWidget(new QLabel(QStringLiteral("Password on the platform")));
    auto* passRow = new QHBoxLayout;
    passRow->addWidget(pass, 1);
    passRow->addWidget(eye);
    l->addLayout(passRow);
    l->addWidget(new QLabel(QStringLiteral("Notes")));
    l->addWidget(notes);
    dialog->setBody(body);
    const auto check = [dialog, link, linkError] {
        SkillAccess a;
        a.link = link->text();
        const bool bad = !link->text().trimmed().isEmpty() && !a.uri();
        linkError->setVisible(bad);
        dialog->actionButton()->setEnabled(!bad);
    };
    QObject::connect(link, &QLineEdit::textChanged, dialog, check);
    check();
    SkillAccess typed;
    QObject::connect(dialog, &QDialog::accepted, dialog, [&typed, link, user, pass, notes] {
        typed = SkillAccess{notes->toPlainText(), link->text(), user->text(), pass->text()};
    });
    if (!co_await runSkillDialog(dialog)) co_return std::nullopt;
    co_return typed;
}
