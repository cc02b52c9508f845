#pragma once

// Notices to crew: the list (to read, valid, upcoming, expired), the page of one notice, which
// edits it for notice editors and lets every addressed reader confirm having read it, and the
// list of who has read it.

#include "model/person.h"
#include "planning/ntc.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class Repo;
class BuiltPage;
class PageBody;
class RecordLookup;
class SectionCard;

namespace NtcTexts {

// "All crew", or the bases' names ("Removed base" for a gone one) then the types.
QString audience(const RecordLookup& lookup, const Notice& notice);
// "Valid until withdrawn", "From 05/03/2024", "Until 07/03/2024", "05/03/2024 to 07/03/2024".
QString validity(const Notice& notice);
// Local "05/03/2024 14:07"; the text unchanged when it is no time.
QString when(const QString& isoTime);
// The active people the notice addresses, without "user-admin" and operation-centre-only logins.
QList<Person> readers(const RecordLookup& lookup, const Notice& notice);
// Days typed as day/month/year or as ISO dates; none for a blank text.
std::optional<QString> typedDay(const QString& text);

} // namespace NtcTexts

class NtcScreen : public QWidget {
    Q_OBJECT
public:
    explicit NtcScreen(Repo& repo, QWidget* parent = nullptr);
    // The shell's badge: active notices for me that I have not read.
    static int attention(const Repo& repo);

private:
    QWidget* build(BuiltPage* page);
    Repo& repo_;
};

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
