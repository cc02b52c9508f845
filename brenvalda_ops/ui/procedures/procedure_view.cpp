/*
 * Shows one procedure as a page of cards: picture, main data, fixes and the items that could not
 * be read. The page holds its own copy of the record, but build() prefers the one in the store, so
 * the copy serves only when that is gone or no longer fits. Rows without a value are left out by
 * the row helper, which lets build() pass on fields unchecked. Editors also get buttons to edit
 * and delete, both working by record id.
 */
#include "ui/procedures/procedure_view.h"

#include "model/access.h"
#include "model/sync_record.h"
#include "services/repo.h"
#include "ui/procedures/procedure_editor.h"
#include "ui/procedures/procedure_map.h"
#include "ui/procedures/procedures_parts.h"
#include "ui/procedures/procedures_screen.h"
#include "ui/widgets/blob_image.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/section_card.h"
#include "util/owned_coroutine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// An empty value adds no row, so callers need no test of their own. The key, when given, becomes
// the object name of the value label, not of the row.
void procScreenRow(SectionCard* card, const QString& label, const QString& value, const QString& key = {})
{
    if (value.isEmpty()) return;
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* name = ProcedureParts::label(label, QStringLiteral("font-weight: 600;"));
    name->setFixedWidth(140);
    name->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(name);
    auto* text = ProcedureParts::label(value);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (!key.isEmpty()) text->setObjectName(key);
    layout->addWidget(text, 1);
    card->addWidget(row);
}

// A missing number gives an empty text, which makes procScreenRow drop the row; 130.6 with " ft"
// gives "131 ft".
QString procScreenRounded(const std::optional<double>& v, const QString& suffix)
{
    if (!v) return {};
    return QString::number(static_cast<long long>(std::round(*v))) + suffix;
}

} // namespace

// The page gets a copy of the record, so it does not depend on how long the caller's procedure or
// its record lives.
void showProcedure(QWidget* from, Repo& repo, const Procedure& procedure)
{
    pushPage(from, new ProcedureView(repo, std::make_shared<SyncRecord>(procedure.record().copy())));
}

ProcedureView::ProcedureView(Repo& repo, std::shared_ptr<const SyncRecord> record, QWidget* parent)
    : QWidget(parent), repo_(repo), given_(std::move(record))
{
    setObjectName(QStringLiteral("procedure-view"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The content is made by build() through the builder rather than here, so it can be made again
    // from the store's current data.
    layout->addWidget(new RepoBuilder(repo_, [this] { return build(); }));
}

QWidget* ProcedureView::build()
{
    const SyncRecord* stored = repo_.get(given_->id);
    // The stored record is used only if it exists, is not deleted and still has the same type;
    // otherwise the copy given at construction is shown. Both are bound by reference, so record
    // and p serve for this build only and must not be kept in a callback.
    const SyncRecord& record = stored && !stored->isDeleted() && stored->type == given_->type ? *stored : *given_;
    const Procedure p(&record);
    auto* body = new PageBody(900);
    // The page shows either the picture or a card saying there is none, each under its own object
    // name.
    if (const QString blob = record.str(u"imageBlob").value_or(QString()); !blob.isEmpty()) {
        auto* image = new BlobImage(repo_, blob);
        image->setObjectName(QStringLiteral("approach-vision"));
        body->addWidget(image);
    } else {
        auto* card = new SectionCard(QStringLiteral("Approach vision"));
        card->setObjectName(QStringLiteral("approach-vision-none"));
        card->addWidget(ProcedureParts::label(QStringLiteral("No approach vision attached yet.")));
        body->addWidget(card);
    }
    auto* main = new SectionCard(QStringLiteral("Procedure"), {.icon = QStringLiteral("flight_land")});
    main->setObjectName(QStringLiteral("procedure-card"));
    procScreenRow(main, QStringLiteral("Type"), label(p.kind()));
    procScreenRow(main, QStringLiteral("Code"), p.ident().trimmed());
    procScreenRow(main, QStringLiteral("Site"), record.str(u"siteName").value_or(QString()));
    if (const auto point = p.point())
        procScreenRow(main, QStringLiteral("Position"),
                      QString::number(point->lat, 'f', 5) + QStringLiteral(", ") + QString::number(point->lon, 'f', 5));
    procScreenRow(main, QStringLiteral("Elevation"), procScreenRounded(p.elevationFt(), QStringLiteral(" ft")));
    procScreenRow(main, QStringLiteral("Courses"), p.courses().join(QStringLiteral(" / ")));
    procScreenRow(main, QStringLiteral("TDP/LDP AGL"), procScreenRounded(p.tdpAglFt(), QStringLiteral(" ft")));
    procScreenRow(main, QStringLiteral("Minima"), p.minima());
    procScreenRow(main, QStringLiteral("Missed approach"), p.missedApproach());
    procScreenRow(main, QStringLiteral("Chart date"), p.chartDate());
    for (const auto& [k, v] : p.details()) procScreenRow(main, k, v);
    procScreenRow(main, QStringLiteral("Notes"), record.str(u"notes").value_or(QString()));
    body->addWidget(main);

    const QList<ProcFix> fixes = p.fixes();
    if (!fixes.isEmpty()) {
        auto* card = new SectionCard(QStringLiteral("Fixes and legs"), {.icon = QStringLiteral("timeline")});
        card->setObjectName(QStringLiteral("procedure-fixes-card"));
        // Numbers follow the place in the whole list: the first fix is "1." in the text but
        // procedure-fix-row-0 as object name. A fix with no name, position, altitude or course has
        // no row, and the numbers after it do not close up.
        for (int i = 0; i < fixes.size(); ++i) {
            const ProcFix& f = fixes[i];
            // A plain fix gets the word "Fix" in place of its mark, so that the row heading has a
            // text after the number.
            const QString role = f.role == FixRole::fix ? QStringLiteral("Fix") : mark(f.role);
            const QString name = QStringLiteral("%1. %2%3").arg(i + 1).arg(role, f.missed ? QStringLiteral(" (missed)") : QString());
            QStringList parts;
            if (!f.name.trimmed().isEmpty()) parts.append(f.name.trimmed());
            if (f.lat && f.lon) parts.append(QString::number(*f.lat, 'f', 4) + QStringLiteral(", ") + QString::number(*f.lon, 'f', 4));
            if (!f.altLabel().isEmpty()) parts.append(f.altLabel());
            if (f.courseDeg) parts.append(QStringLiteral("crs %1°").arg(static_cast<long long>(std::round(*f.courseDeg))));
            procScreenRow(card, name, parts.join(QStringLiteral(" · ")), QStringLiteral("procedure-fix-row-%1").arg(i));
        }
        body->addWidget(card);
    }
    if (const QStringList unreadable = p.unreadable(); !unreadable.isEmpty()) {
        auto* card = new SectionCard(QStringLiteral("Not readable on the chart"),
                                     {.subtitle = QStringLiteral("Left empty on purpose; nothing was guessed."),
                                      .icon = QStringLiteral("help_outline")});
        card->setObjectName(QStringLiteral("procedure-unreadable-card"));
        for (const QString& item : unreadable) card->addWidget(ProcedureParts::label(QStringLiteral("• ") + item));
        body->addWidget(card);
    }
    auto* page = new PageScaffold(p.label(), body);
    // The buttons are made only for editors, and the test is repeated with each build.
    if (ProceduresScreen::isEditor(repo_)) page->addAction(actions());
    return page;
}

// The handlers belong to the page, not to the buttons, so the page they are made for has to be
// this one.
QWidget* ProcedureView::actions()
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QToolButton;
    edit->setObjectName(QStringLiteral("procedure-edit"));
    edit->setIcon(materialIcon(QStringLiteral("edit")));
    edit->setToolTip(QStringLiteral("Edit"));
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("procedure-delete"));
    remove->setIcon(materialIcon(QStringLiteral("delete_outline")));
    remove->setToolTip(QStringLiteral("Delete"));
    row->addWidget(edit);
    row->addWidget(remove);
    // Captured by value, because the store's record may be replaced or removed before a button is
    // pressed.
    const QString id = given_->id;
    connect(edit, &QToolButton::clicked, this, [this, id] {
        pushPage(this, new ProcedureEditor(repo_, {.procedureId = id}));
    });
    connect(remove, &QToolButton::clicked, this, ownedSlot([this, id]() -> QCoro::Task<> {
        // The page may be destroyed while the question is open. The pointer then becomes null, and
        // the handler stops before it uses repo_ or the page stack.
        QPointer<ProcedureView> self(this);
        const SyncRecord* stored = repo_.get(id);
        // The label is taken before the wait, so the pointer into the store is not used after it.
        // If the store no longer has the record, the given copy supplies the name.
        const QString what = Procedure(stored ? stored : given_.get()).label();
        if (!co_await confirmDelete(this, what)) co_return;
        if (!self) co_return;
        // Reached only after a yes and with the page still there; the record is removed first,
        // then the page closes.
        repo_.remove(QStringLiteral("procedure"), id);
        popPage(self);
    }));
    return box;
}
