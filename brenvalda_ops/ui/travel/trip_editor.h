#pragma once

// The trip editor: a trip of a person, or one's own proposal. It writes only when saved and
// closes afterwards.

#include "travel/travel.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class Repo;
class PageScaffold;

struct TripEditorOptions {
    std::optional<QString> tripId = std::nullopt;
    std::optional<QString> userId = std::nullopt;
    std::optional<QString> date = std::nullopt;
    bool proposal = false;
};

class TripEditorPage : public QWidget {
    Q_OBJECT
public:
    TripEditorPage(Repo& repo, TripEditorOptions options, QWidget* parent = nullptr);

    // One end of the trip while it is edited.
    struct End {
        std::optional<QString> baseId;
        std::optional<QString> simId;
        QString place;
        bool isSet() const { return baseId || simId || !place.trimmed().isEmpty(); }
    };

    // Checks, writes and closes; false (with a message) when something is missing.
    bool save();
    // The pickers' results: the leaving day keeps the trip's length; the arrival is taken as it is.
    void setLeaving(const QDate& day);
    void setArrival(const QDate& day);
    void setTime(bool end, const QString& hhmm);
    void setPerson(const QString& userId);
    void presetAllowance();

    QString userId() const { return userId_.value_or(QString()); }
    QString leaving() const { return date_; }
    QString arrival() const { return endDate_; }
    const End& from() const { return from_; }
    const End& to() const { return to_; }
    QString allowanceText() const;
    bool proposalView() const;

Q_SIGNALS:
    void saved(const QString& tripId);

private:
    void rebuild();
    QWidget* personCard();
    QWidget* routeCard();
    QWidget* notesCard(bool proposal, bool view);
    QWidget* allowanceCard();
    QWidget* endBlock(const QString& label, End& end);
    QWidget* whenRow(const QString& label, bool end);
    void pickDate(bool end);
    void pickTime(bool end);
    void addFile();

    Repo& repo_;
    std::optional<SyncRecord> trip_;
    TripEditorOptions options_;
    std::optional<QString> userId_;
    End from_, to_;
    QString date_, endDate_, time_, endTime_;
    std::optional<TravelMeans> means_;
    bool hotel_ = false;
    QString notes_, estimate_, allowance_;
    QList<TravelFile> files_;
    bool allowanceEdited_ = false;
    PageScaffold* scaffold_;
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
};
