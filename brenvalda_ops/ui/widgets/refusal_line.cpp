#include "ui/widgets/refusal_line.h"

#include "services/repo.h"

namespace RefusalLineDetail {

Board::Board(Repo& repo) : QObject(&repo)
{
    setObjectName(QStringLiteral("refusal-board"));
    connect(&repo, &Repo::changeRefused, this, [this](const QString& id, const QString& reason) {
        reasons_.insert(id, reason);
        Q_EMIT changed();
    });
}

Board& Board::of(Repo& repo)
{
    if (auto* board = repo.findChild<Board*>(QStringLiteral("refusal-board"), Qt::FindDirectChildrenOnly)) return *board;
    return *new Board(repo);
}

std::optional<QString> Board::reason(const QString& id) const
{
    const auto found = reasons_.constFind(id);
    return found == reasons_.cend() ? std::nullopt : std::optional(*found);
}

void Board::forget(const QStringList& ids)
{
    bool any = false;
    for (const QString& id : ids) any = reasons_.remove(id) || any;
    if (any) Q_EMIT changed();
}

} // namespace RefusalLineDetail

using RefusalLineDetail::Board;

RefusalLine::RefusalLine(Repo& repo, QStringList recordIds, const QString& cardName, QWidget* parent)
    : QLabel(parent), repo_(repo), ids_(std::move(recordIds))
{
    setObjectName(cardName + QStringLiteral("-refused"));
    setWordWrap(true);
    setProperty("fieldHelper", true);
    setProperty("fieldWarning", true);
    connect(&Board::of(repo_), &Board::changed, this, &RefusalLine::refresh);
    refresh();
}

void RefusalLine::acted() { Board::of(repo_).forget(ids_); }

std::optional<QString> RefusalLine::refusalOf(Repo& repo, const QString& recordId) { return Board::of(repo).reason(recordId); }

void RefusalLine::refresh()
{
    QString said;
    for (const QString& id : ids_)
        if (const std::optional<QString> reason = Board::of(repo_).reason(id)) said = QStringLiteral("Not saved: ") + *reason;
    setText(said);
    setVisible(!said.isEmpty());
}
