#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>

// Answers that rules worked out from the records of a few types, kept by a lookup that offers
// them while those records stay as they were: the crews of a base on a day are asked for every
// chat message a synchronisation judges, and working each out reads every duty and roster of
// three days. The lookup drops the answers of a type whenever it takes in a record of it, so
// an answer kept is always the one the rule would work out again.
class RuleMemo
{
public:
    // The answer kept under the key, or null.
    const QStringList* find(const QString& key) const
    {
        const auto it = answers_.constFind(key);
        return it == answers_.constEnd() ? nullptr : &*it;
    }

    // Keeps an answer worked out from the records of those types.
    void keep(const QString& key, const QStringList& readTypes, QStringList answer)
    {
        answers_.insert(key, std::move(answer));
        for (const QString& type : readTypes) keysByType_[type].insert(key);
    }

    // A record of that type was written, taken in or let go.
    void written(const QString& type)
    {
        const auto it = keysByType_.find(type);
        if (it == keysByType_.end()) return;
        for (const QString& key : *it) answers_.remove(key);
        keysByType_.erase(it);
    }

    void clear()
    {
        answers_.clear();
        keysByType_.clear();
    }

    qsizetype size() const { return answers_.size(); }

private:
    QHash<QString, QStringList> answers_;
    // A key may stay listed under a type after its answer went with another type's write:
    // dropping an absent key is harmless, and a set holds each key once however often kept.
    QHash<QString, QSet<QString>> keysByType_;
};

// A record lookup that lets rules keep answers in its memo, and drops an answer whenever it
// takes in a record of a type the answer read. Lookups that wrap another, or whose records
// change behind them, are none.
class KeepsRuleAnswers
{
public:
    virtual RuleMemo& ruleMemo() const = 0;

protected:
    ~KeepsRuleAnswers() = default;
};
