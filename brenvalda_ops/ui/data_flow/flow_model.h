#pragma once

// The data-flow guide's model, built from constant tables: the app's tabs, the shared record
// types, the server's jobs and the end products, with the edges of what each saves, shows and
// passes on; and the catalogue of document kinds with the sources each part takes its data from.
// Nothing here reads or writes records.

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Where document data comes from, in display order.
enum class DocSource { duty, people, activity, base, helicopter, legs, fuel, weather, roster, paycheck, ocMission, photo, typed, signatures };

namespace DocSources {
const QList<DocSource>& all();
QString label(DocSource source);
QString detail(DocSource source);
QString icon(DocSource source);
QColor color(DocSource source);
} // namespace DocSources

struct DocPart {
    QString title;
    QString detail;
    QList<DocSource> sources;
};

struct DocKind {
    QString title;
    QString subtitle;
    QString icon;
    QString when;
    QString file;
    QList<DocPart> parts;

    // Every source a part names, once each, in the order of DocSource.
    QList<DocSource> sources() const;
};

// The fourteen kinds, in catalogue order.
const QList<DocKind>& docKinds();
// The kind with the title; none for any other text.
std::optional<DocKind> docKind(const QString& title);

enum class FlowColumn { tab, record, server, output };
enum class FlowKind { writes, reads, feeds };

struct FlowNode {
    QString id;
    FlowColumn column = FlowColumn::tab;
    QString label;
    QString icon;
    QString about;
    std::optional<QColor> color; // tabs only
    std::optional<int> doc;      // document outputs only: the index into docKinds()
};

struct FlowEdge {
    QString from;
    QString to;
    FlowKind kind = FlowKind::feeds;
    bool operator==(const FlowEdge&) const = default;
};

struct FlowLinks {
    QStringList fedBy, feeds, readBy, reads, writes, writtenBy;
    bool isEmpty() const
    {
        return fedBy.isEmpty() && feeds.isEmpty() && readBy.isEmpty() && reads.isEmpty() && writes.isEmpty() &&
               writtenBy.isEmpty();
    }
};

class FlowGraph {
public:
    // A new graph from the tables on every call.
    static FlowGraph build();

    const QList<FlowNode>& nodes() const { return nodes_; }
    const QList<FlowEdge>& edges() const { return edges_; }
    // The node with the id; nullptr for any other text.
    const FlowNode* byId(const QString& id) const;
    // The labels (or ids, when no node has them) at the other end of the node's edges.
    FlowLinks links(const QString& id) const;
    // The id, everything it feeds or writes downstream and everything upstream of it, then the
    // direct neighbours through reads edges (which are never walked through); in that order.
    QStringList connected(const QString& id) const;

    // The twelve tab colours, used by row number.
    static const QList<QColor>& tabPalette();

private:
    QList<FlowNode> nodes_;
    QList<FlowEdge> edges_;
    mutable QHash<QString, qsizetype> index_;
};
