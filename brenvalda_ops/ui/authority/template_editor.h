#pragma once

// The company's templates of requests to the authority: the list with the ready-made forms to
// start from, and the editor that writes every change at once (request settings, the sample
// person whose values the fields preview, the fields with their data sources, the attachments
// and the requirements).

#include "util/json.h"

#include <QCoroTask>
#include <QWidget>

class BuiltPage;
class Repo;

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

} // namespace AuthorityTemplates

class TemplatesScreen : public QWidget {
    Q_OBJECT
public:
    explicit TemplatesScreen(Repo* repo, QWidget* parent = nullptr);

private:
    QWidget* build(BuiltPage* page);
    QCoro::Task<> add();
    Repo* repo_;
};

class TemplateEditor : public QWidget {
    Q_OBJECT
public:
    TemplateEditor(Repo* repo, QString templateId, QWidget* parent = nullptr);

private:
    QWidget* build(BuiltPage* page);
    QCoro::Task<> editText(QString key, QString title, QString initial, QString hint);
    QCoro::Task<> addField();
    QCoro::Task<> addAttachment();
    QCoro::Task<> deleteTemplate();
    void set(const QString& key, const Json& value);

    Repo* repo_;
    QString id_;
    QString sampleId_;
    BuiltPage* page_ = nullptr;
};
