#pragma once

// Makes a new poll or changes one: the question and two or more answers, each with an optional
// picture, single or multiple choice, the start and an optional end picked on a calendar and a
// clock, closed, who sees it, who votes and whether names are shown.
// Nothing is written until "Publish" or "Save".

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class PageBody;
class Poll;
class Repo;
class QLineEdit;
class QVBoxLayout;
class QAbstractButton;
class QPushButton;

class PollEditor : public QWidget {
    Q_OBJECT
public:
    PollEditor(Repo& repo, std::optional<QString> pollId, QWidget* parent = nullptr);
    // Checks and writes; false (with the error shown) when something is missing.
    bool save();
    // Local day seven days after the instant, at 20:00 local time.
    static QDateTime defaultEnd(const QDateTime& from);

private:
    struct Answer {
        QString id;
        QLineEdit* field;
        std::shared_ptr<std::optional<QString>> image;
    };
    void addQuestionCard(PageBody* body, const std::optional<Poll>& poll);
    void addAnswersCard(PageBody* body, const std::optional<Poll>& poll);
    QWidget* choiceSegments();
    void fillFrom(const std::optional<Poll>& poll, const QDateTime& now);
    void addWhenCard(PageBody* body, const std::optional<Poll>& poll);
    void addAudienceCards(PageBody* body);
    void addAnswer(const QString& id, const QString& text, const std::optional<QString>& image);
    // A day, then a time of day, from the local day and time of the instant; in UTC.
    QCoro::Task<std::optional<QDateTime>> pickTime(QDateTime from, QString title);
    // The start, or the end, picked anew and shown on the button.
    QCoro::Task<> editTime(QPushButton* button, bool end);
    // "Add a picture", or the thumbnail with "Change" and "Remove picture"; edits *picture.
    QWidget* pictureRow(const QString& key, std::shared_ptr<std::optional<QString>> picture);
    QCoro::Task<> choosePicture(std::function<void(const QString&)> onStored);
    void refreshAnswers();
    QWidget* audience(const QString& key, QStringList* list);

    Repo& repo_;
    std::optional<QString> pollId_;
    bool existed_ = false;
    QLineEdit* question_;
    QList<Answer> answers_;
    QVBoxLayout* answerLayout_;
    // The "Multiple choice" segment; "Single choice" is its exclusive twin.
    QAbstractButton* multiple_;
    QAbstractButton* ends_;
    QAbstractButton* closed_ = nullptr;
    QAbstractButton* showVoters_;
    QDateTime start_;
    std::optional<QDateTime> end_;
    QStringList visibleTo_;
    QStringList votableBy_;
    std::shared_ptr<std::optional<QString>> questionImage_ = std::make_shared<std::optional<QString>>();
};
