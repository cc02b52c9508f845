#pragma once

#include "safety/safety_pages.h"

#include <QWidget>

class BuiltPage;
class RecordLookup;
class Repo;

// The safety reports of one kind, or all of them with a search.
class OccurrencesPage : public QWidget {
    Q_OBJECT
public:
    OccurrencesPage(Repo& repo, SmsPage page, QWidget* parent = nullptr);
    // The reports listed for the query, in list order.
    static QList<Occurrence> listed(const RecordLookup& store, const SmsPage& page, const QString& query);

private:
    QWidget* build(BuiltPage* page);
    Repo& repo_;
    SmsPage page_;
    QString query_;
};
