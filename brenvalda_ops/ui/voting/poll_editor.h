#pragma once

// Makes a new poll or changes one: the question, two or more answers, single or multiple
// choice, an optional end, closed, who sees it, who votes and whether names are shown.
// Nothing is written until "Publish" or "Save".

#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include <optional>

class Repo;
class QLineEdit;
class QVBoxLayout;
class QCheckBox;

class PollEditor : public QWidget {
    Q_OBJECT
public:
    PollEditor(Repo* repo, std::optional<QString> pollId, QWidget* parent = nullptr);
    // Checks and writes; false (with the error shown) when something is missing.
    bool save();
    // Local day seven days after the instant, at 20:00 local time.
    static QDateTime defaultEnd(const QDateTime& from);

private:
    struct Answer {
        QString id;
        QLineEdit* field;
    };
    void addAnswer(const QString& id, const QString& text);
    void refreshAnswers();
    QWidget* audience(const QString& key, QStringList* list);

    Repo* repo_;
    std::optional<QString> pollId_;
    bool existed_ = false;
    QLineEdit* question_;
    QList<Answer> answers_;
    QVBoxLayout* answerLayout_;
    QCheckBox* multiple_;
    QCheckBox* ends_;
    QCheckBox* closed_ = nullptr;
    QCheckBox* showVoters_;
    QDateTime start_;
    std::optional<QDateTime> end_;
    QStringList visibleTo_;
    QStringList votableBy_;
    std::optional<QString> questionImage_;
};
