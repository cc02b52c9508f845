#pragma once

// The page of one notice to crew: it edits the notice for notice editors, lets every addressed
// reader confirm having read it, and lists who has read it.

#include "model/person.h"
#include "planning/ntc.h"
#include "util/json.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

class BuiltPage;
class PageBody;
class Repo;
class SectionCard;

class NoticePage : public QWidget {
    Q_OBJECT
public:
    NoticePage(Repo& repo, const QString& noticeId, QWidget* parent = nullptr);

private:
    QWidget* build(BuiltPage* page);
    void addEditorFields(SectionCard* card, const Notice& notice);
    QWidget* readLine(const Notice& notice, const Person& me);
    void addReaders(PageBody* body, const Notice& notice);
    QCoro::Task<> withdraw();
    void write(const QString& key, const Json& value);

    Repo& repo_;
    QString id_;
};
