/*
 * Builds the crew's checklist screen and the sheet that picks its helicopter. Taps and typing
 * change small choice fields and ask for a rebuild; build() then works everything out again from
 * those fields and the repo, in the order discipline, helicopter, checklist, section, because each
 * step narrows the next. The results go into the current and shown fields, which the actions read
 * between builds. From 900 pixels of width the side panel stands beside the open section, below
 * that a section opens as a page of its own, and maintenance has a separate body. Coroutines that
 * wait for a dialog check that their widget still lives before they touch it.
 */
#include "ui/checklists/checklists_screen.h"

#include "model/checklists.h"
#include "model/helicopter.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/checklists/checklist_admin_screen.h"
#include "ui/checklists/checklist_section_page.h"
#include "ui/checklists/checklist_section_view.h"
#include "ui/checklists/checklist_widgets.h"
#include "ui/checklists/hud_fold.h"
#include "ui/checklists/maintenance_view.h"
#include "ui/checklists/options_bar.h"
#include "ui/checklists/progress_pill.h"
#include "ui/checklists/qrh_keep_tile.h"
#include "ui/shared/fleet/duty_heli_mark.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/tap_area.h"
#include "util/dates.h"
#include "util/owned_coroutine.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes one button of the kind and crew rows. No button group keeps a row exclusive: the checked
// state is handed in from the screen's fields, and the click handlers set those fields and
// rebuild, so the next build marks the right button.
QPushButton* screenSegment(const QString& text, bool selected, const QString& name)
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setCheckable(true);
    b->setChecked(selected);
    return b;
}

// A tappable card for one section.
class ChecklistSectionTile : public TapArea {
public:
    // The run may be absent and goes on to the progress pill as it is. The caller hands in the
    // moment, so tiles made in one build judge their progress at the same instant.
    ChecklistSectionTile(const Checklist& checklist, const ChecklistSection& section, const std::optional<ChecklistRun>& run,
                         const QDateTime& now, bool open, std::function<void()> onTap)
    {
        setObjectName(QStringLiteral("section-") + section.id);
        connect(this, &TapArea::tapped, this, std::move(onTap));
        const DisplayTheme& theme = displayThemeOf(nullptr);
        const QColor colour = sectionColor(checklist, section, theme.scheme.onSurfaceVariant);
        // The selector names the tile by the object name set above, which keeps the border and the
        // tint off the labels inside it. The two must change together, or the style no longer
        // matches.
        setStyleSheet(QStringLiteral("#section-%1 { border-left: 5px solid %2; border-radius: 6px; %3 }")
                          .arg(section.id, colour.name(),
                               open ? QStringLiteral("border: 1px solid %1; background: rgba(%2,%3,%4,0.12);")
                                          .arg(theme.scheme.primary.name())
                                          .arg(theme.scheme.primary.red())
                                          .arg(theme.scheme.primary.green())
                                          .arg(theme.scheme.primary.blue())
                                    : QString()));
        setProperty("open", open);
        auto* row = new QHBoxLayout(this);
        auto* icon = new QLabel;
        icon->setPixmap(materialIconPixmap(sectionIcon(section.title), 22, colour));
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->addWidget(checklistBold(section.title));
        // A section without a source shows its mode here instead, so the second line still says
        // something.
        texts->addWidget(checklistMuted(section.source.isEmpty() ? label(section.mode) : section.source, true, true));
        row->addLayout(texts, 1);
        row->addWidget(new ProgressPill(Checklists::progress(checklist, section, run, now), this));
        auto* chevron = new QLabel;
        chevron->setPixmap(materialIconPixmap(QStringLiteral("chevron_right"), 20, theme.scheme.onSurfaceVariant));
        row->addWidget(chevron);
    }
};

// A helicopter button: its lines on the left, the duty mark when it is the duty helicopter,
// and a trailing icon; the whole button takes the click.
void checklistHeliButtonContent(QPushButton* button, const QString& title, const QString& muted, bool onDuty,
                                const QString& trailingIcon, const QString& secondLine = {})
{
    // The button gets no text of its own. Its content is child widgets in a layout, which is why
    // mouse handling, height and accessible name have to be set by hand at the end.
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    row->addWidget(new IconLabel(QStringLiteral("flight"), 20, {}, button));
    // Rich text knows no palette() colours: the muted part takes the theme's colour by name.
    const QString mutedColour = displayThemeOf(button).scheme.onSurfaceVariant.name();
    // Title and muted text are escaped because the label reads rich text: a model with an
    // ampersand or an angle bracket would otherwise be taken as markup.
    auto* text = new QLabel(title.toHtmlEscaped()
                                + (muted.isEmpty() ? QString()
                                                   : QStringLiteral("&nbsp;&nbsp;&nbsp;<span style=\"font-weight:400; color:%1\">%2</span>")
                                                         .arg(mutedColour, muted.toHtmlEscaped())),
                            button);
    text->setObjectName(QStringLiteral("heli-button-text"));
    text->setTextFormat(Qt::RichText);
    text->setStyleSheet(QStringLiteral("font-weight: 700;"));
    // With a second line the two labels stand in a nested column. Adding that column to the row
    // makes the button their parent, so the loop over the children below finds them too.
    if (secondLine.isEmpty()) {
        row->addWidget(text);
    } else {
        auto* lines = new QVBoxLayout;
        lines->setSpacing(0);
        lines->addWidget(text);
        lines->addWidget(checklistMuted(secondLine, false, true));
        row->addLayout(lines);
    }
    if (onDuty) row->addWidget(new DutyHeliMark(16, false, button));
    row->addStretch(1);
    if (!trailingIcon.isEmpty()) row->addWidget(new IconLabel(trailingIcon, 20, {}, button));
    // Runs after the last child is added, as one added later would not be covered. Without the
    // attribute, mouse events over a label or an icon go to that child first and not to the
    // button.
    for (QWidget* child : button->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // QPushButton works out its size from its own text and icon and takes no account of a layout
    // inside it, so the row's height is set as the minimum.
    button->setMinimumHeight(row->sizeHint().height());
    button->setAccessibleName(title);
}

} // namespace

QCoro::Task<std::optional<QString>> pickChecklistHelicopter(QWidget* context, Repo& repo, std::optional<QString> currentId,
                                                            std::optional<QString> dutyId)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("heli-sheet"));
    auto* column = new QVBoxLayout(content);
    column->addWidget(checklistBold(QStringLiteral("Helicopter"), 2));
    // The sheet is made while the column holds only its title, because each row below needs the
    // sheet pointer for its click. All rows are in place before open() is awaited.
    auto* sheet = new BottomSheet(context, content, BottomSheet::Options{.maxHeightFraction = 0.8});
    const QList<Helicopter> fleet = Lookups::helicopters(repo);
    if (fleet.isEmpty()) column->addWidget(checklistMuted(QStringLiteral("No helicopters in the fleet yet.")));
    for (const Helicopter& h : fleet) {
        auto* row = new QPushButton;
        row->setObjectName(QStringLiteral("heli-") + h.id());
        // A helicopter with a model and three checklists reads as the model, a dot and "3
        // checklists"; with an empty model the line is just the count.
        QStringList parts;
        if (!h.model().isEmpty()) parts << h.model();
        const int count = static_cast<int>(ChecklistLookups::checklistsFor(repo, h).size());
        parts << QString::number(count) + QStringLiteral(" checklists");
        // Both comparisons set an optional against a value, so without a duty helicopter no row
        // gets the mark, and without a current one no row gets the tick.
        checklistHeliButtonContent(row, h.registration(), QString(), dutyId == h.id(),
                                   currentId == h.id() ? QStringLiteral("check") : QString(), parts.join(QStringLiteral("  ·  ")));
        const QString id = h.id();
        QObject::connect(row, &QPushButton::clicked, sheet, [sheet, id] { sheet->close(id); });
        column->addWidget(row);
    }
    const std::optional<QVariant> result = co_await sheet->open();
    // There are two ways to end without a pick: open() gives nothing, or it gives a QVariant that
    // is not valid. Both come back as nullopt, so the caller has one case to test.
    if (!result || !result->isValid()) co_return std::nullopt;
    co_return std::optional<QString>(result->toString());
}

ChecklistsScreen::ChecklistsScreen(Repo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("checklists-screen"));
    // The stored helicopter may have left the fleet since, so its id counts only while the lookup
    // still finds it.
    if (const auto last = repo.metaText(lastHeliKey); last && Lookups::helicopter(repo, *last)) remembered_ = *last;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The builder calls build() for the widgets of the whole screen. The lambda may capture this
    // because the layout makes the builder a child of the screen.
    builder_ = new RepoBuilder(repo, [this] { return build(); });
    column->addWidget(builder_);
}

// Asks the builder to schedule a build and does not call build() here. The handlers that end in it
// are started by widgets which build() itself made.
void ChecklistsScreen::rebuild() { builder_->scheduleRebuild(); }

void ChecklistsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Rebuilds only when the width has crossed the limit since the last build, not on each resize:
    // from 880 to 920 the layout changes, from 920 to 1100 it does not.
    if ((width() >= wideWidth) != lastWide_) rebuild();
}

QCoro::Task<> ChecklistsScreen::chooseHeli()
{
    // The screen can be destroyed while the sheet is open. The pointer turns null then, and the
    // check after the wait stops before a member is used. Dismissing the sheet ends there as well
    // and changes nothing.
    QPointer<ChecklistsScreen> self(this);
    const auto duty = DutyHeliLookup::dutyHelicopterId(repo_);
    const auto picked = co_await pickChecklistHelicopter(this, repo_, currentHeli_, duty);
    if (!picked || !self) co_return;
    pickHelicopter(*picked);
}

void ChecklistsScreen::pickHelicopter(const QString& id)
{
    // The duty helicopter of this moment is passed along with the id; shownHelicopter() later
    // resolves the pick against the duty helicopter of that time.
    heliChoice_.pick(id, DutyHeliLookup::dutyHelicopterId(repo_));
    // The field and the repo's meta entry get the same id: the field serves this screen, the entry
    // is what the constructor of a later one reads.
    remembered_ = id;
    rebuild();
    repo_.setMeta(lastHeliKey, id);
}

void ChecklistsScreen::backToDuty()
{
    // Dropping the pick lets shownHelicopter() resolve without it. The remembered id and the meta
    // entry keep the last helicopter picked by hand.
    heliChoice_ = {};
    rebuild();
}

void ChecklistsScreen::chooseKind(ChecklistKind kind)
{
    // The chosen checklist and section belong to the old kind, so both are dropped, and build()
    // falls back to the first checklist of the new kind.
    kind_ = kind;
    chosenChecklist_.reset();
    chosenSection_.reset();
    rebuild();
}

QCoro::Task<> ChecklistsScreen::chooseChecklist(QString id)
{
    QPointer<ChecklistsScreen> self(this);
    const auto checklist = ChecklistLookups::checklist(repo_, id);
    // Only a checklist with a caution text asks first. A refusal leaves before anything is
    // assigned, so the checklist shown until then stays.
    if (checklist && !checklist->caution().isEmpty()) {
        const bool ok = co_await confirm(this, QStringLiteral("Use with extreme caution"), checklist->caution(),
                                         QStringLiteral("Open anyway"));
        if (!ok) co_return;
    }
    if (!self) co_return;
    chosenChecklist_ = id;
    chosenSection_.reset();
    rebuild();
}

void ChecklistsScreen::setSearch(const QString& text)
{
    search_ = text;
    rebuild();
}

void ChecklistsScreen::chooseCrew(ChecklistCrew crew)
{
    // As with the helicopter, the pick goes in together with the automatic crew of this moment,
    // worked out from the user's id and the local time.
    crewChoice_.pick(crew, DutyHelicopter::checklistCrewFor(repo_.userId(), repo_, toLocal(checklistNow(repo_))));
    chosenChecklist_.reset();
    chosenSection_.reset();
    rebuild();
}

void ChecklistsScreen::chooseSection(const QString& id)
{
    // On a wide screen the section is a field and shows beside the panel after the rebuild. On a
    // narrow one a page is pushed and chosenSection_ stays as it was. The page needs the
    // helicopter and checklist that the last build() left; with either missing the tap does
    // nothing.
    if (width() >= wideWidth) {
        chosenSection_ = id;
        rebuild();
        return;
    }
    if (currentHeli_ && shownChecklist_) pushPage(this, new ChecklistSectionPage(repo_, *shownChecklist_, id, *currentHeli_));
}

void ChecklistsScreen::chooseDiscipline(ChecklistDiscipline discipline)
{
    chosenDiscipline_ = discipline;
    chosenChecklist_.reset();
    chosenSection_.reset();
    rebuild();
}

QWidget* ChecklistsScreen::build()
{
    // State is settled first and widgets are made after it. The chosen fields are wishes that hold
    // only while the data supports them; the current and shown fields are what came of them.
    const bool wide = width() >= wideWidth;
    // Kept for resizeEvent(), which has to compare with the layout really built.
    lastWide_ = wide;
    const SyncRecord* me = repo_.me();
    // Without a record for the user the list is pilot alone, so there is still a discipline to
    // take.
    const QList<ChecklistDiscipline> disciplines =
        me ? Checklists::disciplinesOf(Person(*me)) : QList<ChecklistDiscipline>{ChecklistDiscipline::pilot};
    // The chosen discipline wins while the person still has it, then pilot, then the first of the
    // list. With maintenance and pilot and no choice, pilot shows; with maintenance alone,
    // maintenance does.
    ChecklistDiscipline discipline = disciplines.first();
    if (chosenDiscipline_ && disciplines.contains(*chosenDiscipline_)) discipline = *chosenDiscipline_;
    else if (disciplines.contains(ChecklistDiscipline::pilot)) discipline = ChecklistDiscipline::pilot;

    const std::optional<Helicopter> heli = shownHelicopter(discipline);
    const std::optional<QString> heliId = heli ? std::optional(heli->id()) : std::nullopt;
    // The helicopter can also change without a tap, for instance with the duty, so the old choices
    // are dropped here and not in pickHelicopter(). Comparing the optionals also covers going to
    // or from no helicopter.
    if (heliId != currentHeli_) {
        currentHeli_ = heliId;
        chosenChecklist_.reset();
        chosenSection_.reset();
    }

    // The reference below points into shown, which therefore has to live to the end of the method.
    const ShownList shown = shownList(heli, discipline);
    const QList<Checklist>& list = shown.list;
    std::optional<Checklist> checklist;
    for (const Checklist& c : list)
        if (chosenChecklist_ && c.id() == *chosenChecklist_) checklist = c;
    // A choice that is no longer in the list, say because the automatic crew changed and filtered
    // it out, gives way to the first entry.
    if (!checklist && !list.isEmpty()) checklist = list.first();
    shownChecklist_ = checklist ? std::optional(checklist->id()) : std::nullopt;

    // Maintenance leaves before noteOpened(), so opening one of its checklists does not touch the
    // hoist option.
    if (discipline == ChecklistDiscipline::maintenance) {
        shownSection_.reset();
        return maintenanceBody(heli, list, checklist, disciplines, discipline);
    }

    if (heli) noteOpened(*heli, checklist);
    std::optional<ChecklistSection> section;
    if (checklist && chosenSection_) {
        section = checklist->section(*chosenSection_);
        // The helicopter is there at this point: shownList() gives an empty list without one, so a
        // checklist implies it. A section that sectionShown() rejects for the current run counts
        // as not chosen, and the hint takes its place.
        if (section && !Checklists::sectionShown(*section, checklistRunOf(repo_, heli->id()))) section.reset();
    }
    // Only the wide layout shows a section inside this screen, so on a narrow one the field is
    // empty even with a choice in chosenSection_. That choice shows again once the window is wide.
    shownSection_ = section && wide ? std::optional(section->id) : std::nullopt;

    QWidget* side = sidePanel(heli, list, checklist, disciplines, discipline, shown.crewFilter, shown.crew, wide);
    if (!wide) return side;
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The panel keeps its width and the other side, with a stretch of 1, takes the rest: on a
    // screen 1000 pixels wide the section gets 600 less the divider.
    side->setFixedWidth(400);
    row->addWidget(side);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    row->addWidget(divider);
    if (heli && checklist && section) {
        auto* view = new ChecklistSectionView(repo_, *checklist, *section, heli->id(), 16);
        row->addWidget(checklistScroll(view), 1);
    } else {
        auto* hint = checklistMuted(QStringLiteral("Choose a section on the left."));
        hint->setObjectName(QStringLiteral("choose-section"));
        hint->setAlignment(Qt::AlignCenter);
        row->addWidget(hint, 1);
    }
    return page;
}

// The helicopter chosen or of the duty, else the first of the fleet with checklists, else the first.
std::optional<Helicopter> ChecklistsScreen::shownHelicopter(ChecklistDiscipline discipline)
{
    const auto duty = DutyHeliLookup::dutyHelicopterId(repo_);
    // An id the fleet no longer has finds nothing and falls through to the search below, so a
    // removed helicopter does not leave the screen empty while others exist.
    std::optional<Helicopter> heli = Lookups::helicopter(repo_, heliChoice_.resolve(duty, remembered_));
    if (heli) return heli;
    // The search leaves the kind open, so a helicopter with only abnormal checklists counts too,
    // though the screen starts on the normal ones.
    const QList<Helicopter> fleet = Lookups::helicopters(repo_);
    for (const Helicopter& h : fleet)
        if (!ChecklistLookups::checklistsFor(repo_, h, std::nullopt, discipline).isEmpty()) return h;
    if (!fleet.isEmpty()) heli = fleet.first();
    return heli;
}

// The checklists of the helicopter for the discipline; for pilots, of the kind and of the crew
// when the helicopter has both single and multi crew ones.
ChecklistsScreen::ShownList ChecklistsScreen::shownList(const std::optional<Helicopter>& heli, ChecklistDiscipline discipline)
{
    ShownList shown;
    // Without a helicopter the struct's defaults are the answer: an empty list, no crew switch and
    // multi crew.
    if (!heli) return shown;
    // Maintenance is not split by kind or crew, so kind_ and the crew choice play no part in it.
    if (discipline == ChecklistDiscipline::maintenance) {
        shown.list = ChecklistLookups::checklistsFor(repo_, *heli, std::nullopt, ChecklistDiscipline::maintenance);
        return shown;
    }
    // Checklists for another audience than the crew are left out before the crew is looked at, so
    // they cannot bring up the crew switch.
    QList<Checklist>& list = shown.list;
    for (const Checklist& c : ChecklistLookups::checklistsFor(repo_, *heli, kind_, ChecklistDiscipline::pilot))
        if (c.audience() == ChecklistAudience::crew) list.append(c);
    const auto automatic = DutyHelicopter::checklistCrewFor(repo_.userId(), repo_, toLocal(checklistNow(repo_)));
    // The pick made by hand is resolved against the automatic crew; when that yields nothing,
    // multi crew is assumed.
    shown.crew = crewChoice_.resolve(automatic).value_or(ChecklistCrew::multi);
    const bool anySingle = std::any_of(list.begin(), list.end(), [](const Checklist& c) { return c.crew() == ChecklistCrew::single; });
    const bool anyOther = std::any_of(list.begin(), list.end(), [](const Checklist& c) { return c.crew() != ChecklistCrew::single; });
    // The switch needs at least one single crew checklist and one that is not. Two single crew
    // ones give no filter and both show, even when the crew is multi. Of one single, one multi and
    // one for any crew, multi keeps the last two and single the first and the last.
    shown.crewFilter = anySingle && anyOther;
    if (shown.crewFilter) {
        QList<Checklist> kept;
        for (const Checklist& c : list)
            if (c.crew() == ChecklistCrew::any || c.crew() == shown.crew) kept.append(c);
        list = kept;
    }
    return shown;
}

// A checklist opened anew on a helicopter starts with the hoist option on.
void ChecklistsScreen::noteOpened(const Helicopter& heli, const std::optional<Checklist>& checklist)
{
    // The pair tells a new opening from an ordinary rebuild. A rebuild after the crew turned the
    // hoist option off carries the same pair and leaves it off, while going to another checklist
    // and back turns it on again. No checklist counts as an empty id.
    const std::pair<QString, QString> pair{heli.id(), checklist ? checklist->id() : QString()};
    if (openedPair_ == pair) return;
    openedPair_ = pair;
    const auto run = checklistRunOf(repo_, heli.id());
    if (!run || run->option(ChecklistRun::optHoist)) return;
    // Written after this build, never during it.
    QPointer<ChecklistsScreen> self(this);
    const QString id = heli.id();
    QMetaObject::invokeMethod(this, [self, id] {
        if (self) ChecklistWrites::setChecklistOption(self->repo_, id, ChecklistRun::optHoist, true);
    }, Qt::QueuedConnection);
}

QWidget* ChecklistsScreen::disciplineSwitch(const QList<ChecklistDiscipline>& disciplines, ChecklistDiscipline discipline)
{
    // Null when there is nothing to switch between; both callers test for it before they add the
    // box.
    if (disciplines.size() < 2) return nullptr;
    auto* box = new QComboBox;
    box->setObjectName(QStringLiteral("discipline-switch"));
    for (ChecklistDiscipline d : disciplines) box->addItem(label(d), static_cast<int>(d));
    box->setCurrentIndex(static_cast<int>(disciplines.indexOf(discipline)));
    // This signal comes from a choice by the user and not from setCurrentIndex(), so filling the
    // box cannot start a rebuild. The index leads back to a discipline through the item's data,
    // where the enum is kept as an int.
    connect(box, &QComboBox::activated, this, [this, box](int index) {
        chooseDiscipline(static_cast<ChecklistDiscipline>(box->itemData(index).toInt()));
    });
    return box;
}

QWidget* ChecklistsScreen::sidePanel(const std::optional<Helicopter>& heli, const QList<Checklist>& list,
                                     const std::optional<Checklist>& checklist, const QList<ChecklistDiscipline>& disciplines,
                                     ChecklistDiscipline discipline, bool crewFilter, ChecklistCrew crew, bool wide)
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("side-panel"));
    auto* column = new QVBoxLayout(panel);
    const SyncRecord* me = repo_.me();
    // Decides both the pencil and the sentence that points to it, so the text for an empty list
    // never speaks of a pencil that is not there.
    const bool mayEdit = ChecklistRules::canEdit(me ? std::make_optional(Person(*me)) : std::nullopt);

    column->addLayout(sideHead(heli, disciplines, discipline, mayEdit));
    addHeliCard(column, heli);
    addFilters(column, list, checklist, crewFilter, crew);
    // The helicopter is tested first: without one the checklist is missing as well, and the
    // messages further down read the registration.
    if (!heli) {
        column->addWidget(checklistMuted(QStringLiteral("No helicopters in the fleet yet.")));
    } else if (!checklist) {
        QString text = kind_ == ChecklistKind::normal
                           ? QStringLiteral("No normal checklists for ") + heli->registration() + QStringLiteral(" yet.")
                           : QStringLiteral("No QRH procedures for ") + heli->registration() + QStringLiteral(" yet.");
        if (mayEdit)
            text += kind_ == ChecklistKind::normal ? QStringLiteral(" Make one with the pencil above.") : QStringLiteral(" Add them with the pencil above.");
        auto* none = checklistMuted(text);
        none->setObjectName(QStringLiteral("no-checklists"));
        column->addWidget(none);
    } else {
        addSections(column, *heli, *checklist, wide);
    }
    column->addStretch();
    return checklistScroll(panel);
}

// "CHECKLISTS", the discipline to show, and the pencil for who may edit.
QHBoxLayout* ChecklistsScreen::sideHead(const std::optional<Helicopter>& heli, const QList<ChecklistDiscipline>& disciplines,
                                        ChecklistDiscipline discipline, bool mayEdit)
{
    auto* head = new QHBoxLayout;
    auto* headIcon = new QLabel;
    headIcon->setPixmap(materialIconPixmap(QStringLiteral("checklist"), 20, displayThemeOf(this).scheme.onSurface));
    head->addWidget(headIcon);
    head->addWidget(checklistBold(QStringLiteral("CHECKLISTS")), 1);
    if (QWidget* sw = disciplineSwitch(disciplines, discipline)) head->addWidget(sw);
    // The editor opens for one helicopter, so without one there is no pencil even for who may
    // edit. The id is copied because heli refers to a local of build() that is gone by the time of
    // the click.
    if (mayEdit && heli) {
        auto* pencil = new QToolButton;
        pencil->setObjectName(QStringLiteral("edit-checklists"));
        pencil->setIcon(materialIcon(QStringLiteral("edit")));
        pencil->setToolTip(QStringLiteral("Make and change checklists"));
        const QString id = heli->id();
        connect(pencil, &QToolButton::clicked, this, [this, id] { pushPage(this, new ChecklistAdminScreen(repo_, id)); });
        head->addWidget(pencil);
    }
    return head;
}

// The helicopter to change, and the way back to the one of the duty.
void ChecklistsScreen::addHeliCard(QVBoxLayout* column, const std::optional<Helicopter>& heli)
{
    const auto duty = DutyHeliLookup::dutyHelicopterId(repo_);
    auto* heliCard = new QPushButton;
    heliCard->setObjectName(QStringLiteral("heli-card"));
    checklistHeliButtonContent(heliCard, heli ? heli->registration() : QStringLiteral("Choose a helicopter"), heli ? heli->model() : QString(),
                               heli && duty == heli->id(), QStringLiteral("swap_horiz"));
    // The task is dropped here. QCoro starts a coroutine at once, and it runs on without its
    // handle.
    connect(heliCard, &QPushButton::clicked, this, [this] { chooseHeli(); });
    column->addWidget(heliCard);
    // Three things must hold for the way back: there is a duty helicopter, it is not the one on
    // screen, and the lookup still finds it, since the button carries its registration.
    if (duty && heli && *duty != heli->id())
        if (const auto dutyHeli = Lookups::helicopter(repo_, duty)) {
            auto* back = new QPushButton(materialIcon(QStringLiteral("verified")),
                                         QStringLiteral("Back to ") + dutyHeli->registration() + QStringLiteral(", the helicopter of your duty"));
            back->setObjectName(QStringLiteral("back-to-duty"));
            back->setFlat(true);
            connect(back, &QPushButton::clicked, this, [this] { backToDuty(); });
            column->addWidget(back);
        }
}

// The kind, the crew where both kinds of crew have checklists, and a chip for each checklist.
void ChecklistsScreen::addFilters(QVBoxLayout* column, const QList<Checklist>& list, const std::optional<Checklist>& checklist, bool crewFilter,
                                  ChecklistCrew crew)
{
    auto* kinds = new QHBoxLayout;
    for (ChecklistKind k : allChecklistKinds) {
        auto* b = screenSegment(label(k), k == kind_, QStringLiteral("kind-") + key(k));
        connect(b, &QPushButton::clicked, this, [this, k] { chooseKind(k); });
        kinds->addWidget(b);
    }
    column->addLayout(kinds);
    // The list that arrives is already narrowed to this crew, so the row only shows the choice and
    // lets it change.
    if (crewFilter) {
        auto* crews = new QHBoxLayout;
        for (ChecklistCrew c : {ChecklistCrew::multi, ChecklistCrew::single}) {
            auto* b = screenSegment(label(c), c == crew, QStringLiteral("crew-") + key(c));
            connect(b, &QPushButton::clicked, this, [this, c] { chooseCrew(c); });
            crews->addWidget(b);
        }
        column->addLayout(crews);
    }
    // A single checklist needs no chip, as build() takes the first one by itself.
    if (list.size() <= 1) return;
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const Checklist& c : list) {
        auto* chip = new QPushButton(checklistName(c));
        chip->setObjectName(QStringLiteral("chip-") + c.id());
        chip->setCheckable(true);
        // Follows the checklist really shown and not the choice, so with no choice made the first
        // chip is marked.
        chip->setChecked(checklist && checklist->id() == c.id());
        // The mark warns before the tap; the same text makes chooseChecklist() ask.
        if (!c.caution().isEmpty()) {
            chip->setIcon(materialIcon(QStringLiteral("warning"), ScreenColours::now().abnormal));
            chip->setStyleSheet(QStringLiteral("border: 1px solid %1;").arg(cssColour(ScreenColours::now().abnormal)));
        }
        const QString id = c.id();
        connect(chip, &QPushButton::clicked, this, [this, id] { chooseChecklist(id); });
        flow->addWidget(chip);
    }
    column->addWidget(chips);
}

// The checklist's configuration, the QRH keep tile, the search, and its sections by chapter.
void ChecklistsScreen::addSections(QVBoxLayout* column, const Helicopter& heli, const Checklist& checklist, bool wide)
{
    const auto run = checklistRunOf(repo_, heli.id());
    const QDateTime now = checklistNow(repo_);
    const QList<ChecklistSection> sections = checklist.sections();
    if (OptionsBar::appliesTo(checklist)) {
        const QString id = checklist.id();
        // The fold is made anew with each build, so its state lives in foldsOpen_ under the
        // checklist's id, and one without an entry starts open. Toggling stores the value and asks
        // for no rebuild.
        auto* fold = new HudFold(QStringLiteral("Configuration"), configurationSummary(run),
                                 new OptionsBar(repo_, checklist, heli.id()), foldsOpen_.value(id, true));
        connect(fold, &HudFold::toggled, this, [this, id](bool open) { foldsOpen_[id] = open; });
        column->addWidget(fold);
    }
    if (kind_ == ChecklistKind::abnormal) column->addWidget(new QrhKeepTile(repo_, checklist));
    // Abnormal checklists get the search at any length, others from 16 sections on; with exactly
    // 15 there is none.
    if (kind_ == ChecklistKind::abnormal || sections.size() > 15) {
        auto* find = new QLineEdit(search_);
        find->setObjectName(QStringLiteral("checklist-search"));
        find->setPlaceholderText(QStringLiteral("Find a procedure"));
        find->addAction(materialIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
        // This signal comes from edits by the user, so text set by code does not start another
        // rebuild.
        connect(find, &QLineEdit::textEdited, this, [this](const QString& t) { setSearch(t); });
        column->addWidget(find);
    }
    column->addLayout(sectionsHeading(heli, checklist, run));
    const QString needle = search_.trimmed().toLower();
    QString chapter;
    int shown = 0;
    for (const ChecklistSection& s : sections) {
        if (!Checklists::sectionShown(s, run)) continue;
        // An empty needle lets every section through. Otherwise the title or the chapter has to
        // contain it, whatever the case, so a match on the chapter name alone keeps all its
        // sections.
        if (!needle.isEmpty() && !s.title.toLower().contains(needle) && !s.chapter.toLower().contains(needle)) continue;
        // Compares with the last section that got a tile, as the skips above leave chapter
        // untouched. A chapter without a visible section therefore gets no label, and chapters A,
        // A, B give two labels. Should A come back after B, it is labelled again.
        if (s.chapter != chapter && !s.chapter.isEmpty()) {
            auto* chapterLabel = checklistMuted(s.chapter.toUpper(), false, true);
            chapterLabel->setObjectName(QStringLiteral("chapter-label"));
            column->addWidget(chapterLabel);
        }
        // Set for an empty chapter as well, so a chapter that resumes after a section without one
        // gets its label again.
        chapter = s.chapter;
        const QString id = s.id;
        // Only the wide layout marks a tile as open, since on a narrow one the section is on
        // another page.
        column->addWidget(new ChecklistSectionTile(checklist, s, run, now, wide && chosenSection_ == s.id, [this, id] { chooseSection(id); }));
        ++shown;
    }
    // Tiles are counted and not sections, so the text also shows when the run hides all of them or
    // the checklist has none.
    if (shown == 0) {
        auto* none = checklistMuted(QStringLiteral("Nothing found."));
        none->setObjectName(QStringLiteral("nothing-found"));
        column->addWidget(none);
    }
}

// "SECTIONS", and "Clear all" once anything of the checklist is ticked.
QHBoxLayout* ChecklistsScreen::sectionsHeading(const Helicopter& heli, const Checklist& checklist, const std::optional<ChecklistRun>& run)
{
    auto* heading = new QHBoxLayout;
    heading->addWidget(checklistBold(QStringLiteral("SECTIONS")), 1);
    // Only ticks under this checklist's prefix count, so ticks of another checklist in the same
    // run do not bring up the button.
    if (!run || run->tickKeys(ChecklistRun::checklistPrefix(checklist.id())).isEmpty()) return heading;
    auto* clear = new QPushButton(materialIcon(QStringLiteral("restart_alt")), QStringLiteral("Clear all"));
    clear->setObjectName(QStringLiteral("clear-all"));
    const QString id = checklist.id();
    const QString name = checklistName(checklist);
    const QString reg = heli.registration();
    const QString heliId = heli.id();
    // The click comes long after the build, so the ids and names are copied in, and nothing refers
    // to heli or checklist, which live only while the build runs.
    connect(clear, &QPushButton::clicked, clear, ownedSlot([clear, this, id, name, reg, heliId]() -> QCoro::Task<> {
        QPointer<QPushButton> self(clear);
        // Taken before the wait, so the write after it does not have to reach the repo through the
        // screen.
        Repo& repo = repo_;
        const bool ok = co_await confirm(clear, QStringLiteral("Start ") + name + QStringLiteral(" again?"),
                                         QStringLiteral("Every tick of this checklist on ") + reg +
                                             QStringLiteral(" is cleared for the whole crew."),
                                         QStringLiteral("Clear"));
        // Ends here on a refusal, and also when the button was destroyed while the dialog was
        // open; no tick is cleared then.
        if (!ok || !self) co_return;
        // Uses the same prefix as the test for the button, so what is cleared is what brought the
        // button up.
        ChecklistWrites::clearTicks(repo, heliId, ChecklistRun::checklistPrefix(id));
    }));
    heading->addWidget(clear);
    return heading;
}

QWidget* ChecklistsScreen::maintenanceBody(const std::optional<Helicopter>& heli, const QList<Checklist>& list,
                                           const std::optional<Checklist>& checklist,
                                           const QList<ChecklistDiscipline>& disciplines, ChecklistDiscipline discipline)
{
    // Takes the place of both the side panel and the section beside it: one scrolled column at any
    // width, with the checklist in a single view.
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("maintenance-body"));
    auto* column = new QVBoxLayout(body);
    auto* head = new QHBoxLayout;
    head->addWidget(new IconLabel(QStringLiteral("build"), 20, displayThemeOf(this).scheme.onSurface));
    head->addWidget(checklistBold(QStringLiteral("MAINTENANCE")), 1);
    if (QWidget* sw = disciplineSwitch(disciplines, discipline)) head->addWidget(sw);
    column->addLayout(head);
    auto* row = new QHBoxLayout;
    auto* choose = new QPushButton(materialIcon(QStringLiteral("flight")),
                                   heli ? heli->registration() + QStringLiteral("  ") + heli->model() : QStringLiteral("Choose a helicopter"));
    choose->setObjectName(QStringLiteral("heli-card"));
    connect(choose, &QPushButton::clicked, this, [this] { chooseHeli(); });
    row->addWidget(choose);
    if (heli && DutyHeliLookup::dutyHelicopterId(repo_) == heli->id()) row->addWidget(new DutyHeliMark(18));
    // A combo box stands in for the chips of the other disciplines, and like them it is left out
    // with one checklist or none.
    if (list.size() > 1) {
        auto* pick = new QComboBox;
        pick->setObjectName(QStringLiteral("mx-checklist-pick"));
        for (const Checklist& c : list) pick->addItem(checklistName(c), c.id());
        // The checklist was taken from this same list, so findData() finds its id.
        pick->setCurrentIndex(checklist ? pick->findData(checklist->id()) : 0);
        connect(pick, &QComboBox::activated, this, [this, pick](int index) {
            chosenChecklist_ = pick->itemData(index).toString();
            rebuild();
        });
        row->addWidget(pick, 1);
    }
    row->addStretch();
    column->addLayout(row);
    // Same order as in sidePanel(): the second message reads the registration, so a missing
    // helicopter has to be ruled out first.
    if (!heli) column->addWidget(checklistMuted(QStringLiteral("No helicopters in the fleet yet.")));
    else if (!checklist)
        column->addWidget(checklistMuted(QStringLiteral("No maintenance checklists for ") + heli->registration() + QStringLiteral(" yet.")));
    else
        column->addWidget(new MaintenanceChecklistView(repo_, *checklist, heli->id(), window() ? window()->width() : width()));
    column->addStretch();
    return checklistScroll(body);
}
