/*
 * Lists the manual's procedures for one helicopter type and, below them, a searchable list of
 * landing sites with the type's take-off and landing chips. The constructor builds the fixed part
 * once; fillSites() empties and rebuilds the site rows, first at the end of construction and then
 * on each change of the search text. That text is kept per type id in state tied to the store, so
 * a new section for the same type starts with it. A type without a manual gets a warning only,
 * with neither search field nor site list.
 */
#include "ui/shared/fleet/cat_a_type_section.h"

#include "flight/flight_log.h"
#include "maintenance/cat_a.h"
#include "model/helicopter.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "ui/shared/fleet/cat_a_choice_chip.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/section_card.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Heights are rounded to whole feet: a label "TDP" with bounds 79.6 and 120 reads "TDP 80 to 120
// ft". A procedure with neither a range nor a fixed height gives an empty string, for which the
// caller adds no line.
QString catAHeightText(const CatAProcedure& p)
{
    // The range is tested before the fixed height and so wins if both are set. Both bounds are
    // dereferenced unchecked, which relies on variable() being true only when they are present.
    if (p.variable())
        return p.decisionLabel + u' ' + QString::number(std::lround(*p.minFt)) + QStringLiteral(" to ") + QString::number(std::lround(*p.maxFt)) +
               QStringLiteral(" ft");
    // A fixed height of 35 without a label of its own reads "TDP/LDP 35 ft".
    if (p.fixedFt)
        return (p.decisionLabel.isEmpty() ? QStringLiteral("TDP/LDP") : p.decisionLabel) + u' ' + QString::number(std::lround(*p.fixedFt)) +
               QStringLiteral(" ft");
    return {};
}

// The search texts of the type sections, by type id: a section rebuilt with its page keeps it.
struct CatASearchTexts {
    QHash<QString, QString> byType;
};

// Hands out the stored map itself, so writing through the reference changes what the next section
// of this store reads.
QHash<QString, QString>& catASearchTexts(const Repo& repo) { return StoreState::of<CatASearchTexts>(repo).byType; }

} // namespace

CatATypeSection::CatATypeSection(Repo& repo, const HeliType& type, QWidget* parent) : QWidget(parent), repo_(&repo), typeName_(type.name())
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const bool manual = CatACatalog::hasManual(typeName_);
    auto* card = new SectionCard(QStringLiteral("Takeoff and landing procedures"),
                                 {.subtitle = manual ? CatACatalog::manuals().value(CatACatalog::key(typeName_)) : QString(),
                                  .icon = QStringLiteral("flight_takeoff")});
    card->setObjectName(QStringLiteral("cat-a-section"));
    outer->addWidget(card);
    // Leaving here keeps search_ and sites_ null. fillSites() uses both unchecked, so it must not
    // be called on a section without a manual.
    if (!manual) {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* icon = new QLabel;
        icon->setPixmap(materialIcon(QStringLiteral("warning"), displayThemeOf(icon).scheme.error).pixmap(20, 20));
        h->addWidget(icon, 0, Qt::AlignTop);
        auto* text = new QLabel(QStringLiteral("No flight manual for ") + (typeName_.isEmpty() ? QStringLiteral("this type") : typeName_) +
                                QStringLiteral(" is on file: its procedures cannot be listed. Nothing is guessed. Add its flight manual and "
                                               "supplements."));
        text->setObjectName(QStringLiteral("cat-a-no-manual"));
        text->setWordWrap(true);
        h->addWidget(text, 1);
        card->addWidget(row);
        return;
    }
    for (const CatAPhase phase : allCatAPhases) {
        auto* heading = new QLabel(label(phase));
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        card->addWidget(heading);
        for (const CatAProcedure* p : CatACatalog::of(typeName_, phase)) {
            auto* tile = new CollapsibleSection(QStringLiteral("cat-a-") + type.id() + u'-' + p->id, p->name);
            tile->setObjectName(QStringLiteral("cat-a-procedure-") + p->id);
            const QString height = catAHeightText(*p);
            // The height, the summary, the manual reference and the note always come in this
            // order; only the height and the note can be absent.
            if (!height.isEmpty()) tile->addWidget(catASmall(height, true));
            tile->addWidget(catASmall(p->summary));
            tile->addWidget(catASmall(p->manualRef, true));
            if (!p->note.isEmpty()) tile->addWidget(catASmall(p->note));
            card->addWidget(tile);
        }
    }
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    card->addWidget(divider);
    card->addWidget(new QLabel(QStringLiteral("At each landing site (all ") + typeName_ + QStringLiteral(" helicopters)")));
    // The remembered text goes in before textChanged is connected, so it triggers no refill; the
    // call at the end of the constructor makes the first list.
    search_ = new QLineEdit(catASearchTexts(repo).value(type.id()));
    search_->setObjectName(QStringLiteral("cat-a-search"));
    search_->setPlaceholderText(QStringLiteral("Find a landing site"));
    search_->addAction(materialIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    card->addWidget(search_);
    auto* list = new QWidget;
    sites_ = new QVBoxLayout(list);
    sites_->setContentsMargins(0, 0, 0, 0);
    card->addWidget(list);
    // The lambda needs its own copy of the id, since the type is only a reference that may be gone
    // when the user types.
    const QString typeId = type.id();
    connect(search_, &QLineEdit::textChanged, this, [this, typeId](const QString& text) {
        // The text is stored as typed, spaces and capitals included; only the comparison in
        // fillSites() normalises it.
        if (repo_) catASearchTexts(*repo_)[typeId] = text;
        fillSites();
    });
    fillSites();
}

// Starts from an empty layout each time, so the list shows either the matching rows or one "not
// found" label, never leftovers of the previous search.
void CatATypeSection::fillSites()
{
    // takeAt() only detaches the item, so the item and its widget must both be released here.
    // Without the deleteLater() the old rows would remain as children of the list widget.
    while (QLayoutItem* item = sites_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    if (!repo_) return;
    // Typing " Ab " looks for "ab" anywhere in the name or the code. A text of spaces alone counts
    // as empty and matches every site.
    const QString needle = search_->text().trimmed().toLower();
    // All matches are collected before any row is built, because the closing line needs the full
    // count and not just the rows shown.
    std::vector<LandingSite> matching;
    for (const LandingSite& site : LandingSiteLookups::landingSites(*repo_))
        if (needle.isEmpty() || site.name().toLower().contains(needle) || site.code().toLower().contains(needle)) matching.push_back(site);
    if (matching.empty()) {
        auto* none = new QLabel(QStringLiteral("No landing site found."));
        none->setObjectName(QStringLiteral("cat-a-no-site"));
        sites_->addWidget(none);
        return;
    }
    // The cap limits how many rows, with two chips each, are rebuilt at every keystroke.
    for (std::size_t i = 0; i < matching.size() && i < std::size_t(maxSites); ++i) {
        const LandingSite& site = matching[i];
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("cat-a-site-") + site.id());
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* name = new QLabel(site.displayName());
        name->setWordWrap(true);
        // Leaves room for two lines of text plus two pixels, so a long name cannot make its row
        // taller.
        name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
        // Ignored drops the label's own width hint, so a long name does not push the chips aside
        // and the stretch factors of 3 share out the row.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        h->addWidget(name, 3);
        h->addWidget(new CatAChoiceChip(*repo_, site, typeName_, CatAPhase::takeoff), 3);
        h->addWidget(new CatAChoiceChip(*repo_, site, typeName_, CatAPhase::landing), 3);
        sites_->addWidget(row);
    }
    // With 53 matches the list shows 40 rows and "13 more". The test also keeps the unsigned
    // subtraction from wrapping below zero.
    if (matching.size() > std::size_t(maxSites)) {
        auto* more = catASmall(QString::number(matching.size() - maxSites) + QStringLiteral(" more: narrow the search."));
        more->setObjectName(QStringLiteral("cat-a-more"));
        sites_->addWidget(more);
    }
}
