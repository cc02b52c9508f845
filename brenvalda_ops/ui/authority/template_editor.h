#pragma once

// The editor of one of the company's templates of requests to the authority, writing every
// change at once: request settings, the sample person whose values the fields preview, the
// fields with their data sources, the attachments and the requirements.

#include "model/person.h"
#include "personnel/authority.h"
#include "util/json.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class AuthorityContext;
class BuiltPage;
class QHBoxLayout;
class QUrl;
class Repo;
class SkillTree;

namespace AuthorityTemplates {

// The deployment's settings for the authority: its certified-mail address and web host, from
// the settings record ("authority.pec", "authority.host"), else placeholders.
QString authorityPec(const Repo& repo);
QString authorityHost(const Repo& repo);
// A new template from a menu value (an authority form key, "ato:" + a training-organisation
// form key, or "" for an empty one); gives its id.
QString create(Repo& repo, const QString& value);
// "1:30" → 90, "12" → 12, "2.5" → 2.5, anything else 0.
double minimumOf(const QString& typed);
// The fields with the one at from moved to the index to, counted after its removal.
QList<AuthorityField> moveField(QList<AuthorityField> fields, int from, int to);

} // namespace AuthorityTemplates

class TemplateEditor : public QWidget {
    Q_OBJECT
public:
    TemplateEditor(Repo& repo, QString templateId, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* build(BuiltPage* page);
    QWidget* requestCard(const AuthorityTemplate& tpl, const SkillTree& tree);
    QWidget* subjectButtons(const AuthorityTemplate& tpl);
    QWidget* formLine(const AuthorityTemplate& tpl);
    QWidget* returnsEntry(const AuthorityTemplate& tpl, const SkillTree& tree);
    QWidget* sampleCard();
    QWidget* fieldsCard(const AuthorityTemplate& tpl, const AuthorityContext& context);
    QWidget* fieldRow(const AuthorityTemplate& tpl, const AuthorityContext& context, int index);
    QHBoxLayout* fieldTopLine(const AuthorityField& f, int index);
    QHBoxLayout* fieldValueLine(const AuthorityTemplate& tpl, const AuthorityContext& context, int index);
    QWidget* attachmentsCard(const SkillTree& tree);
    QWidget* requirementsCard();
    QCoro::Task<> editText(QString key, QString title, QString initial, QString hint);
    QCoro::Task<> addField();
    QCoro::Task<> addAttachment();
    QCoro::Task<> addRequirement();
    QCoro::Task<> deleteTemplate();
    QCoro::Task<> editFieldLabel(int index);
    QCoro::Task<> editFieldHeading(int index);
    QCoro::Task<> pickFieldSource(int index);
    QCoro::Task<> removeField(int index);
    QCoro::Task<> pickReturns();
    QCoro::Task<> attachmentMenu(int index, QWidget* anchor);
    // The skill-item picker and the data-source picker; none when dismissed.
    QCoro::Task<std::optional<QString>> pickNode(QString current);
    QCoro::Task<std::optional<QString>> pickSource(QString current);
    void set(const QString& key, const Json& value);
    void writeFields(const QList<AuthorityField>& fields);
    void writeAttachments(const QList<AuthorityAttachmentDef>& attachments);
    void writeRequirements(const QList<AuthorityRequirement>& requirements);

    Repo& repo_;
    QString id_;
    QString sampleId_;
    BuiltPage* page_ = nullptr;
    // The lists as read for the page on screen; item operations start from them.
    QList<AuthorityField> fields_;
    QList<AuthorityAttachmentDef> attachments_;
    QList<AuthorityRequirement> requirements_;
    std::optional<Person> sample_;
    QWidget* fieldList_ = nullptr;
    QList<QWidget*> fieldTiles_;
    int dragFrom_ = -1;
};
