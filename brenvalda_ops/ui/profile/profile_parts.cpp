/*
 * Supplies the label, text field and row builders that the profile's sections are put together
 * from, and a builder that ties such a section to the signed-in person. Edits made under meBuilder
 * go through a PersonSave that turns each one into a patch of that person's record.
 */
#include "ui/profile/profile_parts.h"

#include "model/lookups.h"
#include "services/repo.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/repo_builder.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

// Patches one field of the signed-in person's record.
PersonSave profileSaveOf(Repo& repo, const QString& personId)
{
    // The repo is held by reference and must outlive the returned function. The id is copied, so
    // saves keep going to the person the section was built for.
    return [&repo, personId](const QString& key, const Json& value) {
        FieldChanges changes;
        changes.set(key, value);
        repo.patch(Person::recordType, personId, changes);
    };
}

} // namespace

QLabel* ProfileParts::text(const QString& text, const char* style)
{
    auto* l = new QLabel(text);
    l->setProperty("textStyle", QString::fromLatin1(style));
    l->setWordWrap(true);
    return l;
}

Json ProfileParts::trimmedOrNull(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? Json(nullptr) : toJson(t);
}

// Rebuilds with the signed-in person, or the hint while the record is missing.
RepoBuilder* ProfileParts::meBuilder(Repo& repo, std::function<QWidget*(const Person&, const PersonSave&)> build)
{
    // The person is read again on each rebuild, so build gets a current record and a matching save
    // function.
    return new RepoBuilder(repo, [&repo, build]() -> QWidget* {
        const std::optional<Person> me = repo.signedInPerson();
        if (!me) return new EmptyHint(QStringLiteral("person_off"), QStringLiteral("Profile not loaded yet - syncing..."));
        return build(*me, profileSaveOf(repo, me->id()));
    });
}

QWidget* ProfileParts::textField(const QString& key, const QString& label, const QString& value, std::function<void(const QString&)> save,
                                 AutoFieldOptions options)
{
    // The label parameter replaces any label already set in the options.
    options.label = label;
    auto* f = new AutoField(value, std::move(save), std::move(options));
    f->setObjectName(QStringLiteral("field-") + key);
    return f;
}

QWidget* ProfileParts::rowOf(std::initializer_list<std::pair<QWidget*, int>> parts)
{
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    // The numbers are shares of the width: with 2 and 3 in a row 210 wide, the gap of 10 leaves
    // 200, split into 80 and 120 if the widgets' size limits allow it.
    for (const auto& [widget, stretch] : parts) h->addWidget(widget, stretch);
    return w;
}
