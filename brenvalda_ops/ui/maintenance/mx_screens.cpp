#include "ui/maintenance/mx_screens.h"

#include "maintenance/mx_rules.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/maintenance/mx_common.h"
#include "ui/maintenance/mx_expiries.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

void mxScreensLead(ListEntry* row, QWidget* lead)
{
    if (auto* box = qobject_cast<QHBoxLayout*>(row->layout())) box->insertWidget(0, lead);
}

QString mxScreensHeliLabel(const Helicopter& h) { return h.registration().isEmpty() ? h.label() : h.registration(); }

QPushButton* mxScreensTextButton(const QString& icon, const QString& text, const QString& key)
{
    auto* b = new QPushButton(materialIcon(icon), text);
    b->setObjectName(key);
    return b;
}

void mxScreensRequest(Repo& repo, const QString& partId)
{
    repo.patch(MxPart::recordType, partId, FieldChanges().set(QStringLiteral("status"), key(MxPartStatus::toOrder)));
}

// The repairs and maintenance CAMO requires; they show in Expiries.
QWidget* mxCamoItemsSection(Repo& repo, const QString& heliId, bool editor)
{
    QList<MxItem> items;
    for (const MxItem& i : MaintenancePlanLookups::mxItems(repo, false, {.helicopterId = heliId}))
        if (i.source() == MxSource::camo) items.append(i);
    auto* itemsSection = new CollapsibleSection(QStringLiteral("mx.camo.items.") + heliId, QStringLiteral("Required repairs and maintenance"),
                                                {.icon = QStringLiteral("assignment"),
                                                 .summary = items.isEmpty() ? QStringLiteral("None defined") : QString::number(items.size()),
                                                 .initiallyOpen = true});
    for (const MxItem& item : items) {
        QStringList sub;
        if (const auto due = item.dueDate()) sub << formDate(*due);
        if (const auto h = item.dueHours()) sub << mxHours(*h) + QStringLiteral(" h");
        sub << QStringLiteral("in Expiries");
        auto* row = new ListEntry(item.label(), {.subtitle = sub.join(QStringLiteral(" · ")), .dense = true, .tappable = editor});
        row->setObjectName(QStringLiteral("mx-camo-item-") + item.id());
        mxScreensLead(row, new IconLabel(QStringLiteral("assignment"), 18, MxColours::soon()));
        const QString id = item.id();
        if (editor)
            QObject::connect(row, &ListEntry::tapped, row, [row, &repo, id, heliId] {
                if (const SyncRecord* r = repo.get(id))
                    showMxItemDialog(row, repo, heliId, {.item = MxItem(*r), .source = MxSource::camo});
            });
        itemsSection->addWidget(row);
    }
    if (editor) {
        auto* add = mxScreensTextButton(QStringLiteral("add"), QStringLiteral("Add required work"), QStringLiteral("mx-camo-add-item"));
        QObject::connect(add, &QPushButton::clicked, add, [add, &repo, heliId] { showMxItemDialog(add, repo, heliId, {.source = MxSource::camo}); });
        itemsSection->addWidget(add);
    }
    return itemsSection;
}

// The parts CAMO asks for, each to request while still needed, and the buttons under them.
QWidget* mxCamoPartsSection(Repo& repo, const QString& heliId, bool editor)
{
    QList<MxPart> parts;
    for (const MxPart& p : MaintenancePlanLookups::mxParts(repo, heliId))
        if (p.source() == MxSource::camo) parts.append(p);
    auto* partsSection = new CollapsibleSection(QStringLiteral("mx.camo.parts.") + heliId, QStringLiteral("Parts needed"),
                                                {.icon = QStringLiteral("inventory_2"),
                                                 .summary = parts.isEmpty() ? QStringLiteral("None defined") : QString::number(parts.size()),
                                                 .initiallyOpen = true});
    QStringList needed;
    for (const MxPart& part : parts) {
        const QString id = part.id();
        QWidget* trailing = nullptr;
        if (editor && part.status() == MxPartStatus::needed) {
            needed << id;
            auto* request = new QPushButton(QStringLiteral("Request"));
            request->setObjectName(QStringLiteral("mx-camo-request-") + id);
            QObject::connect(request, &QPushButton::clicked, request, [&repo, id] { mxScreensRequest(repo, id); });
            trailing = request;
        }
        auto* row = new ListEntry(QString::number(part.quantity()) + QStringLiteral(" × ") + part.label(),
                                  {.subtitle = label(part.status()), .trailing = trailing, .dense = true, .tappable = editor});
        row->setObjectName(QStringLiteral("mx-camo-part-") + id);
        mxScreensLead(row, new MxDot(mxPartColour(part.status())));
        if (editor)
            QObject::connect(row, &ListEntry::tapped, row, [row, &repo, id, heliId] {
                if (const SyncRecord* r = repo.get(id)) showMxPartDialog(row, repo, heliId, {.part = MxPart(*r), .source = MxSource::camo});
            });
        partsSection->addWidget(row);
    }
    if (editor) {
        auto* buttons = new QWidget;
        auto* b = new QHBoxLayout(buttons);
        b->setContentsMargins(0, 0, 0, 0);
        auto* add = mxScreensTextButton(QStringLiteral("add"), QStringLiteral("Add part"), QStringLiteral("mx-camo-add-part"));
        QObject::connect(add, &QPushButton::clicked, add, [add, &repo, heliId] { showMxPartDialog(add, repo, heliId, {.source = MxSource::camo}); });
        b->addWidget(add);
        if (!needed.isEmpty()) {
            auto* all = mxScreensTextButton(QStringLiteral("shopping_cart"), QStringLiteral("Request all"), QStringLiteral("mx-camo-request-all"));
            QObject::connect(all, &QPushButton::clicked, all, [&repo, needed] {
                for (const QString& id : needed) mxScreensRequest(repo, id);
            });
            b->addWidget(all);
        }
        b->addStretch();
        partsSection->addWidget(buttons);
    }
    return partsSection;
}

} // namespace

QColor mxPartColour(MxPartStatus status)
{
    return status == MxPartStatus::arrived || status == MxPartStatus::fitted ? MxColours::ok() : MxColours::soon();
}

MxProgrammedScreen::MxProgrammedScreen(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mx-programmed-screen"));
    screen_ = new MxScreen(repo, QStringLiteral("Programmed maintenance"), [this, &repo](MxScreen* screen, QVBoxLayout* page) {
        const bool editor = MxRepo::mxCanEdit(repo);
        const QString today = MxRepo::today(repo);
        QList<MxItem> items = MaintenancePlanLookups::mxItems(repo, false, {.kind = QStringLiteral("programmed")});
        std::stable_sort(items.begin(), items.end(), [](const MxItem& a, const MxItem& b) {
            return a.plannedDate().value_or(QStringLiteral("9999")) < b.plannedDate().value_or(QStringLiteral("9999"));
        });
        if (selected_)
            items.erase(std::remove_if(items.begin(), items.end(), [this](const MxItem& i) { return i.helicopterId() != *selected_; }),
                        items.end());
        page->addWidget(mxBanner(repo, QStringLiteral("Technicians plan work; changes are saved for everybody")));
        auto* chips = new QHBoxLayout;
        auto* all = new QPushButton(QStringLiteral("All"));
        all->setObjectName(QStringLiteral("mx-heli-all"));
        all->setCheckable(true);
        all->setChecked(!selected_);
        all->setProperty("outlined", true);
        connect(all, &QPushButton::clicked, this, [this] {
            selected_.reset();
            screen_->rebuild();
        });
        chips->addWidget(all, 0, Qt::AlignTop);
        chips->addWidget(new HeliChips(repo, selected_, [this](const QString& id) {
            selected_ = id;
            screen_->rebuild();
        }), 1);
        page->addLayout(chips);
        if (items.isEmpty()) page->addWidget(new EmptyHint(QStringLiteral("event_note"), QStringLiteral("No work planned")));
        for (const MxItem& item : items) {
            const auto planned = item.plannedDate();
            const auto heli = Lookups::helicopter(repo, item.helicopterId().isEmpty() ? std::nullopt : std::optional(item.helicopterId()));
            QStringList sub{planned ? formDate(*planned) : QStringLiteral("No date yet")};
            if (const SyncRecord* site = repo.get(item.record().str("siteId").value_or(QString())); site && site->type == MxSite::recordType)
                sub << (site->flag("sample") ? QStringLiteral("[Sample] ") : QString()) + site->str("name").value_or(QString());
            sub << label(item.category());
            QWidget* trailing = nullptr;
            const QString id = item.id();
            if (editor) {
                auto* done = new QToolButton;
                done->setObjectName(QStringLiteral("mx-done-") + id);
                done->setIcon(materialIcon(QStringLiteral("check"), MxColours::ok()));
                done->setToolTip(QStringLiteral("Done"));
                connect(done, &QToolButton::clicked, done, [&repo, id] {
                    if (const auto me = MxRepo::me(repo)) repo.patch(MxItem::recordType, id, MxItem::markDone(*me, MxRepo::now(repo)));
                });
                trailing = done;
            }
            auto* row = new ListEntry(item.label() + QStringLiteral(" · ") + (heli ? heli->registration() : item.helicopterId()),
                                      {.subtitle = sub.join(QStringLiteral(" · ")), .trailing = trailing, .tappable = editor});
            row->setObjectName(QStringLiteral("mx-prog-") + id);
            mxScreensLead(row, new IconLabel(QStringLiteral("event"), 20,
                                             planned && *planned < today ? MxColours::critical() : MxColours::soon()));
            if (editor)
                connect(row, &ListEntry::tapped, row, [row, &repo, id] {
                    if (const SyncRecord* r = repo.get(id)) showMxItemDialog(row, repo, MxItem(*r).helicopterId(), {.item = MxItem(*r)});
                });
            page->addWidget(row);
        }
        const QList<Helicopter> helicopters = Lookups::helicopters(repo);
        if (editor && (selected_ || !helicopters.isEmpty())) {
            const QString heliId = selected_ ? *selected_ : helicopters.front().id();
            screen->setFab(QStringLiteral("add"), QStringLiteral("Plan work"), QStringLiteral("mx-add-programmed"), [screen, &repo, heliId] {
                showMxItemDialog(screen, repo, heliId, {.kind = QStringLiteral("programmed")});
            });
        } else {
            screen->setFab({}, {}, {}, {});
        }
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen_);
}

MxCamoScreen::MxCamoScreen(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mx-camo-screen"));
    screen_ = new MxScreen(repo, QStringLiteral("CAMO"), [this, &repo](MxScreen*, QVBoxLayout* page) {
        const bool editor = MxRepo::mxCanEdit(repo);
        const QList<Helicopter> helicopters = Lookups::helicopters(repo);
        std::optional<QString> shown;
        for (const Helicopter& h : helicopters)
            if (picked_ && h.id() == *picked_) shown = h.id();
        if (!shown && !helicopters.isEmpty()) shown = helicopters.front().id();
        page->addWidget(mxBanner(repo, QStringLiteral("CAMO defines what a helicopter needs; it appears in Expiries and Parts order")));
        page->addWidget(new HeliChips(repo, shown, [this](const QString& id) {
            picked_ = id;
            screen_->rebuild();
        }));
        if (!shown) return;
        const QString heliId = *shown;
        page->addWidget(mxCamoItemsSection(repo, heliId, editor));
        page->addWidget(mxCamoPartsSection(repo, heliId, editor));
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen_);
}

void showMxPartDialog(QWidget* context, Repo& repo, const QString& helicopterId, const MxPartDialogOptions& options)
{
    if (!MxRepo::mxCanEdit(repo)) return;
    const std::optional<MxPart>& part = options.part;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    QComboBox* heli = nullptr;
    if (!part && options.source == MxSource::technician) {
        column->addWidget(new QLabel(QStringLiteral("Helicopter")));
        heli = new QComboBox;
        heli->setObjectName(QStringLiteral("mx-part-heli"));
        for (const Helicopter& h : Lookups::helicopters(repo)) heli->addItem(mxScreensHeliLabel(h), h.id());
        heli->setCurrentIndex(std::max(0, heli->findData(helicopterId)));
        column->addWidget(heli);
    }
    const auto field = [&](const QString& label, const QString& name, const QString& text) {
        column->addWidget(new QLabel(label));
        auto* f = new QLineEdit(text);
        f->setObjectName(name);
        column->addWidget(f);
        return f;
    };
    auto* name = field(QStringLiteral("Part"), QStringLiteral("mx-part-name"), part ? part->name() : QString());
    auto* number = field(QStringLiteral("Part number (as on the order)"), QStringLiteral("mx-part-number"), part ? part->partNumber() : QString());
    auto* quantity = field(QStringLiteral("Quantity"), QStringLiteral("mx-part-quantity"), QString::number(part ? part->quantity() : 1));
    quantity->setInputMethodHints(Qt::ImhDigitsOnly);
    auto* note = field(QStringLiteral("Note (optional)"), QStringLiteral("mx-part-note"), part ? part->record().str("note").value_or(QString()) : QString());
    const QString id = part ? part->id() : MxPart::newId();
    const bool isNew = !part;
    const MxSource source = options.source;
    auto* dialog = openMxDialog(context, part ? QStringLiteral("Edit part") : QStringLiteral("Add part"), QStringLiteral("Save"), body, [=, &repo] {
        if (name->text().trimmed().isEmpty()) return;
        FieldChanges c;
        c.set(QStringLiteral("helicopterId"), heli ? heli->currentData().toString() : helicopterId);
        c.set(QStringLiteral("name"), name->text().trimmed());
        c.set(QStringLiteral("partNumber"), number->text().trimmed());
        bool ok = false;
        const qint64 n = quantity->text().trimmed().toLongLong(&ok);
        c.set(QStringLiteral("quantity"), Json(ok ? n : 1));
        c.set(QStringLiteral("note"), note->text().trimmed());
        if (isNew) {
            c.set(QStringLiteral("source"), key(source));
            c.set(QStringLiteral("status"), key(source == MxSource::camo ? MxPartStatus::needed : MxPartStatus::toOrder));
        }
        repo.patch(MxPart::recordType, id, c);
    });
    dialog->setObjectName(QStringLiteral("mx-part-dialog"));
    dialog->actionButton()->setObjectName(QStringLiteral("mx-part-save"));
    dialog->actionButton()->setEnabled(!name->text().trimmed().isEmpty());
    QObject::connect(name, &QLineEdit::textChanged, dialog, [dialog](const QString& t) { dialog->actionButton()->setEnabled(!t.trimmed().isEmpty()); });
    if (part) {
        auto* remove = new QPushButton(QStringLiteral("Delete"));
        remove->setObjectName(QStringLiteral("mx-part-delete"));
        dialog->layout()->addWidget(remove);
        const QString partName = part->name();
        QObject::connect(remove, &QPushButton::clicked, dialog, [dialog, &repo, id, partName] {
            askRemove(dialog, partName, [dialog, &repo, id] {
                repo.patch(MxPart::recordType, id, FieldChanges().set(QStringLiteral("_deleted"), Json(true)));
                dialog->reject();
            });
        });
    }
}

int MxPartsScreen::attention(const Repo& repo)
{
    return MxRepo::cachedCount(repo, QStringLiteral("parts"), [&repo] { return MxParts::attention(repo); });
}

MxPartsScreen::MxPartsScreen(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mx-parts-screen"));
    screen_ = new MxScreen(repo, QStringLiteral("Parts order"), [&repo](MxScreen* screen, QVBoxLayout* page) {
        const bool editor = MxRepo::mxCanEdit(repo);
        page->addWidget(mxBanner(repo, QStringLiteral("Parts from CAMO and parts added by hand; changes are saved for everybody")));
        QList<MxPart> parts;
        for (const MxPart& p : MaintenancePlanLookups::mxParts(repo))
            if (p.status() != MxPartStatus::needed) parts.append(p);
        if (parts.isEmpty()) page->addWidget(new EmptyHint(QStringLiteral("inventory_2"), QStringLiteral("No parts to order")));
        for (MxPartStatus status : {MxPartStatus::toOrder, MxPartStatus::ordered, MxPartStatus::arrived, MxPartStatus::fitted}) {
            QList<MxPart> of;
            for (const MxPart& p : parts)
                if (p.status() == status) of.append(p);
            if (of.isEmpty()) continue;
            auto* section = new CollapsibleSection(QStringLiteral("mx.parts.") + key(status), label(status),
                                                   {.icon = QStringLiteral("inventory_2"), .summary = QString::number(of.size()),
                                                    .initiallyOpen = status != MxPartStatus::fitted});
            section->setObjectName(QStringLiteral("mx-parts-") + key(status));
            for (const MxPart& part : of) {
                const QString id = part.id();
                QWidget* trailing = nullptr;
                if (editor)
                    if (const auto next = MxParts::next(status)) {
                        auto* step = new QPushButton(QStringLiteral("Mark ") + label(*next).toLower());
                        step->setObjectName(QStringLiteral("mx-part-next-") + id);
                        const QString nextKey = key(*next);
                        QObject::connect(step, &QPushButton::clicked, step, [&repo, id, nextKey] {
                            repo.patch(MxPart::recordType, id, FieldChanges().set(QStringLiteral("status"), nextKey));
                        });
                        trailing = step;
                    }
                QStringList sub{MelList::heliName(repo, part.helicopterId()),
                                part.source() == MxSource::camo ? QStringLiteral("From CAMO") : QStringLiteral("Added by hand")};
                if (const QString note = part.record().str("note").value_or(QString()); !note.isEmpty()) sub << note;
                QString title = QString::number(part.quantity()) + QStringLiteral(" × ") + part.label();
                if (!part.partNumber().isEmpty()) title += QStringLiteral(" · ") + part.partNumber();
                auto* row = new ListEntry(title, {.subtitle = sub.join(QStringLiteral(" · ")), .trailing = trailing, .tappable = editor});
                row->setObjectName(QStringLiteral("mx-part-") + id);
                mxScreensLead(row, new MxDot(mxPartColour(status)));
                if (editor)
                    QObject::connect(row, &ListEntry::tapped, row, [row, &repo, id] {
                        if (const SyncRecord* r = repo.get(id)) showMxPartDialog(row, repo, MxPart(*r).helicopterId(), {.part = MxPart(*r)});
                    });
                section->addWidget(row);
            }
            page->addWidget(section);
        }
        const QList<Helicopter> helicopters = Lookups::helicopters(repo);
        if (editor && !helicopters.isEmpty()) {
            const QString first = helicopters.front().id();
            screen->setFab(QStringLiteral("add"), QStringLiteral("Add part"), QStringLiteral("mx-add-part"),
                           [screen, &repo, first] { showMxPartDialog(screen, repo, first); });
        } else {
            screen->setFab({}, {}, {}, {});
        }
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen_);
}

MxRepairedScreen::MxRepairedScreen(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mx-repaired-screen"));
    screen_ = new MxScreen(repo, QStringLiteral("Repaired"), [&repo](MxScreen*, QVBoxLayout* page) {
        page->addWidget(new ScopeBanner(DataScope::company, QStringLiteral("Defects solved, work done and parts fitted")));
        const QList<MxRepairedEntry> entries = MxRepaired::entries(repo);
        if (entries.isEmpty()) page->addWidget(new EmptyHint(QStringLiteral("handyman"), QStringLiteral("Nothing repaired yet")));
        for (const MxRepairedEntry& e : entries) {
            auto* row = new ListEntry(e.title, {.subtitle = e.date.isEmpty() ? e.text : formDate(e.date) + QStringLiteral(" · ") + e.text,
                                                .dense = true, .tappable = false});
            row->setObjectName(QStringLiteral("mx-repaired-row"));
            mxScreensLead(row, new IconLabel(e.icon, 20, MxColours::ok()));
            row->titleLabel()->setMaximumHeight(row->titleLabel()->fontMetrics().lineSpacing() * 2 + 2);
            row->titleLabel()->setWordWrap(true);
            page->addWidget(row);
        }
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen_);
}

MxLocationsScreen::MxLocationsScreen(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mx-locations-screen"));
    screen_ = new MxScreen(repo, QStringLiteral("Locations"), [&repo](MxScreen* screen, QVBoxLayout* page) {
        const bool rights = MxRepo::mxCanConfigure(repo);
        page->addWidget(rights ? new ScopeBanner(DataScope::editing, QStringLiteral("The company edits the places and what they can do"))
                               : new ScopeBanner(DataScope::company, QStringLiteral("Read only")));
        QList<MxSite> sites = MaintenancePlanLookups::mxSites(repo);
        if (sites.isEmpty()) page->addWidget(new EmptyHint(QStringLiteral("factory"), QStringLiteral("No maintenance places yet")));
        for (const MxSite& site : sites) {
            const bool major = site.level() == u"major";
            QStringList lines{major ? QStringLiteral("Major maintenance") : QStringLiteral("Minor maintenance")};
            lines << site.capabilities();
            auto* row = new ListEntry((site.isSample() ? QStringLiteral("[Sample] ") : QString()) + site.name(),
                                      {.subtitle = lines.join(u'\n'), .tappable = rights});
            row->setObjectName(QStringLiteral("mx-site-") + site.id());
            mxScreensLead(row, new IconLabel(major ? QStringLiteral("factory") : QStringLiteral("handyman"), 22,
                                             major ? MxColours::ok() : MxColours::soon()));
            const QString id = site.id();
            if (rights)
                QObject::connect(row, &ListEntry::tapped, row, [row, &repo, id] {
                    if (const SyncRecord* r = repo.get(id)) MxLocationsScreen::edit(row, repo, MxSite(*r));
                });
            page->addWidget(row);
        }
        if (rights)
            screen->setFab(QStringLiteral("add"), QStringLiteral("Add place"), QStringLiteral("mx-add-site"),
                           [screen, &repo] { MxLocationsScreen::edit(screen, repo, std::nullopt); });
        else
            screen->setFab({}, {}, {}, {});
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen_);
}

void MxLocationsScreen::edit(QWidget* context, Repo& repo, const std::optional<MxSite>& site)
{
    if (!MxRepo::mxCanConfigure(repo)) return;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(QStringLiteral("Name")));
    auto* name = new QLineEdit(site ? site->name() : QString());
    name->setObjectName(QStringLiteral("mx-site-name"));
    column->addWidget(name);
    auto* levels = new QHBoxLayout;
    auto* minor = new QRadioButton(QStringLiteral("Minor"));
    minor->setObjectName(QStringLiteral("mx-site-minor"));
    auto* major = new QRadioButton(QStringLiteral("Major"));
    major->setObjectName(QStringLiteral("mx-site-major"));
    auto* group = new QButtonGroup(body);
    group->addButton(minor);
    group->addButton(major);
    (site && site->level() == u"major" ? major : minor)->setChecked(true);
    levels->addWidget(minor);
    levels->addWidget(major);
    levels->addStretch();
    column->addLayout(levels);
    column->addWidget(new QLabel(QStringLiteral("What can be done (one per line)")));
    auto* capabilities = new QPlainTextEdit(site ? site->capabilities().join(u'\n') : QString());
    capabilities->setObjectName(QStringLiteral("mx-site-capabilities"));
    capabilities->setTabChangesFocus(true);
    capabilities->setFixedHeight(capabilities->fontMetrics().lineSpacing() * 5 + 16);
    column->addWidget(capabilities);
    const QString id = site ? site->id() : MxSite::newId();
    auto* dialog = openMxDialog(context, site ? QStringLiteral("Edit place") : QStringLiteral("New place"), QStringLiteral("Save"), body,
                                [&repo, id, name, major, capabilities] {
        if (name->text().trimmed().isEmpty()) return;
        JsonArray lines;
        for (const QString& line : capabilities->toPlainText().split(u'\n'))
            if (!line.trimmed().isEmpty()) lines.emplace_back(toJson(line.trimmed()));
        FieldChanges c;
        c.set(QStringLiteral("name"), name->text().trimmed());
        c.set(QStringLiteral("level"), major->isChecked() ? QStringLiteral("major") : QStringLiteral("minor"));
        c.set(QStringLiteral("capabilities"), Json(std::move(lines)));
        repo.patch(MxSite::recordType, id, c);
    });
    dialog->setObjectName(QStringLiteral("mx-site-dialog"));
    dialog->actionButton()->setObjectName(QStringLiteral("mx-site-save"));
    dialog->actionButton()->setEnabled(!name->text().trimmed().isEmpty());
    QObject::connect(name, &QLineEdit::textChanged, dialog, [dialog](const QString& t) { dialog->actionButton()->setEnabled(!t.trimmed().isEmpty()); });
    if (site) {
        auto* remove = new QPushButton(QStringLiteral("Delete"));
        remove->setObjectName(QStringLiteral("mx-site-delete"));
        dialog->layout()->addWidget(remove);
        const QString siteName = site->name();
        QObject::connect(remove, &QPushButton::clicked, dialog, [dialog, &repo, id, siteName] {
            askRemove(dialog, siteName, [dialog, &repo, id] {
                repo.patch(MxSite::recordType, id, FieldChanges().set(QStringLiteral("_deleted"), Json(true)));
                dialog->reject();
            });
        });
    }
}
