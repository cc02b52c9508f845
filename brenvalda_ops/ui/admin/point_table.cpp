/*
 * Shows a list of points as a grid of editable numbers and proposes changed lists to its owner.
 * Edits, additions and removals each build a complete new list and pass it to offer(), which lets
 * the check refuse it before the changed callback gets it. The table does not update its own
 * points, so a new list becomes visible only when the owner builds a new table from it.
 */
#include "ui/admin/point_table.h"

#include "ui/widgets/auto_field.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Takes its arguments by value because they must survive in the coroutine while the question is
// open; a reference to the caller's list could dangle.
QCoro::Task<> pointTableRemovePoint(QPointer<PointTable> table, QList<JsonArray> points, int index)
{
    if (index < 0 || index >= points.size()) co_return;
    QStringList values;
    for (const Json& v : points[index]) values << MbEdit::fmt(v);
    const bool ok = co_await confirm(table, QStringLiteral("Remove this point?"), values.join(QStringLiteral(" / ")),
                                     QStringLiteral("Remove"));
    // The table may have been deleted while the question was open.
    if (!ok || !table) co_return;
    points.removeAt(index);
    table->offer(points);
}

// Joins the printed values, so 100 and 5 give 100/5.
QString pointTablePointKey(const JsonArray& point)
{
    QStringList parts;
    for (const Json& v : point) parts << MbEdit::fmt(v);
    return parts.join(QLatin1Char('/'));
}

} // namespace

PointTable::PointTable(PointTableOptions options, QWidget* parent) : QWidget(parent), options_(std::move(options))
{
    setObjectName(options_.key);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // Column 0 holds the row number and column columns + 1 the remove button, so value c sits in c
    // + 1. Row 0 holds the titles.
    const int columns = static_cast<int>(options_.columns.size());
    grid->setColumnMinimumWidth(0, 28);
    grid->setColumnMinimumWidth(columns + 1, 40);
    for (int c = 0; c < columns; ++c) {
        auto* title = new QLabel(options_.columns[c]);
        title->setWordWrap(true);
        grid->addWidget(title, 0, c + 1);
        grid->setColumnStretch(c + 1, 1);
    }
    const QList<JsonArray> points = options_.points;
    for (int p = 0; p < points.size(); ++p) {
        auto* number = new QLabel(QString::number(p + 1));
        grid->addWidget(number, p + 1, 0);
        for (int c = 0; c < columns; ++c) {
            // A point may have fewer values than there are columns; the missing ones show as blank
            // fields.
            const QString shown = c < static_cast<int>(points[p].size()) ? MbEdit::fmt(points[p][static_cast<std::size_t>(c)]) : QString();
            QPointer<PointTable> self(this);
            auto* field = new AutoField(
                shown,
                [self, points, p, c](const QString& text) {
                    if (self) self->offer(withValue(points, p, c, text));
                },
                AutoFieldOptions{.keyboard = KeyboardKind::decimal, .dense = true});
            // Position and values together form the name, so a field gets a different name once
            // its point has changed.
            field->setObjectName(QStringLiteral("pt-%1-%2-%3").arg(p).arg(c).arg(pointTablePointKey(points[p])));
            grid->addWidget(field, p + 1, c + 1);
        }
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("pt-remove-%1").arg(p));
        remove->setIcon(materialIcon(QStringLiteral("remove_circle_outline")));
        remove->setToolTip(QStringLiteral("Remove point"));
        connect(remove, &QToolButton::clicked, this, [this, p] { removeAt(p); });
        grid->addWidget(remove, p + 1, columns + 1);
    }
    auto* add = new QPushButton(materialIcon(QStringLiteral("add")), options_.addLabel);
    add->setObjectName(QStringLiteral("pt-add"));
    add->setFlat(true);
    connect(add, &QPushButton::clicked, this, [this, columns] { offer(withAdded(options_.points, columns)); });
    // The span is at least 1, since a grid cell cannot span zero columns.
    grid->addWidget(add, static_cast<int>(points.size()) + 1, 1, 1, std::max(1, columns), Qt::AlignLeft);
}

QList<JsonArray> PointTable::withValue(const QList<JsonArray>& points, int point, int column, const QString& text)
{
    QList<JsonArray> out = points;
    if (point < 0 || point >= out.size() || column < 0) return out;
    JsonArray& p = out[point];
    while (static_cast<int>(p.size()) <= column) p.emplace_back(0);
    // Text that cannot be parsed counts as 0.
    p[static_cast<std::size_t>(column)] = MbEdit::parse(text).value_or(Json(0));
    // Keeps points ascending by first value: changing 100 to 300 in 100, 200 gives 200, 300. Equal
    // values keep their order. The reference p may name another point afterwards.
    std::stable_sort(out.begin(), out.end(), [](const JsonArray& a, const JsonArray& b) {
        return MbEdit::number(a.empty() ? Json() : a[0]).value_or(0) < MbEdit::number(b.empty() ? Json() : b[0]).value_or(0);
    });
    return out;
}

QList<JsonArray> PointTable::withAdded(const QList<JsonArray>& points, int columns)
{
    QList<JsonArray> out = points;
    if (out.isEmpty()) {
        JsonArray zeros;
        for (int c = 0; c < columns; ++c) zeros.emplace_back(0);
        out.append(zeros);
        return out;
    }
    // Copies the last point and raises its first value by 100: 250, 12 is followed by 350, 12.
    // Whole numbers stay whole.
    JsonArray next = out.last();
    if (!next.empty()) {
        const Json first = next[0];
        if (first.is_int64()) next[0] = first.as_int64() + 100;
        else next[0] = MbEdit::number(first).value_or(0) + 100;
    }
    out.append(next);
    return out;
}

void PointTable::offer(const QList<JsonArray>& after)
{
    if (options_.check) {
        // An empty text means the change is accepted.
        const QString refusal = options_.check(options_.points, after);
        if (!refusal.isEmpty()) {
            showMessage(this, refusal, MessageOptions{.error = true});
            return;
        }
    }
    if (options_.changed) options_.changed(after);
}

void PointTable::removeAt(int index) { pointTableRemovePoint(QPointer<PointTable>(this), options_.points, index); }
