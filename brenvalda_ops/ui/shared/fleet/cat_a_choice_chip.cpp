/*
 * Shows which Cat A procedure applies at a landing site for one helicopter type and phase, and
 * lets permitted people change it. A click on the chip opens a bottom sheet whose body holds a
 * draft procedure and height; nothing reaches the repo until Save, which reads the site again and
 * patches it. A null draft procedure stands for the automatic choice throughout. The chip's text
 * is set once in its constructor, so a changed choice shows when the chip is built again.
 */
#include "ui/shared/fleet/cat_a_choice_chip.h"

#include "flight/flight_log.h"
#include "model/fleet_rules.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/auto_mark.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/section_card.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

QLabel* catASmall(const QString& text, bool muted)
{
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    QFont f = l->font();
    f = scaledFont(f, 0.85);
    l->setFont(f);
    if (muted) l->setProperty("muted", true);
    return l;
}

namespace {

// An automatic choice becomes null even when it names a procedure, so the sheet opens on the
// "Automatic" tile and saving it unchanged does not turn the type's default into a stored pick.
const CatAProcedure* catAFirstStored(const CatAChoice& choice) { return choice.automatic ? nullptr : choice.procedure; }

QIcon catAPhaseIcon(CatAPhase phase)
{
    return materialIcon(phase == CatAPhase::takeoff ? QStringLiteral("flight_takeoff") : QStringLiteral("flight_land"));
}

// The sheet's body: its picked procedure and height live only while it is open.
class CatAPickerBody : public QWidget {
public:
    // Title, kind and procedures are taken from the site here and the site itself is not kept, so
    // the sheet goes on showing them if the record changes while it is open. The procedure
    // pointers come from the catalogue, and the body does not own them.
    CatAPickerBody(const LandingSite& site, const QString& type, CatAPhase phase)
        : type_(type), phase_(phase), title_(label(phase) + QStringLiteral(" at ") + site.displayName()),
          procedures_(CatACatalog::of(type, phase)), automatic_(CatACatalog::automatic(type, phase, site.kind())), kind_(site.kind())
    {
        const CatAChoice present = LandingSiteCatA::catA(site, type, phase);
        picked_ = catAFirstStored(present);
        ft_ = present.ft;
        layout_ = new QVBoxLayout(this);
        rebuild();
    }

    const CatAProcedure* picked() const { return picked_; }
    // Only a procedure with a variable height yields one; the automatic choice and fixed
    // procedures give nullopt. The draft goes through decisionFt, which also takes the case where
    // no height has been chosen.
    std::optional<double> height() const
    {
        if (!picked_ || !picked_->variable()) return std::nullopt;
        return picked_->decisionFt(ft_);
    }
    std::function<void()> onSave;

private:
    // Empties the layout and builds it again from picked_ and ft_, so those two must be up to date
    // before the call. It runs once from the constructor and then after each new pick, since the
    // height slider and the note depend on the procedure.
    void rebuild()
    {
        while (QLayoutItem* item = layout_->takeAt(0)) {
            if (QWidget* w = item->widget()) w->deleteLater();
            delete item;
        }
        auto* title = new QLabel(title_);
        title->setObjectName(QStringLiteral("cat-a-picker-title"));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        layout_->addWidget(title);
        layout_->addWidget(catASmall(QStringLiteral("All helicopters of type ") + CatACatalog::key(type_)));

        // Each radio button sits in a row widget of its own, and Qt makes radio buttons exclusive
        // by themselves only among siblings. Without the group several tiles could be checked at
        // once.
        auto* group = new QButtonGroup(this);
        const auto tile = [&](const QString& value, const QString& heading, const QString& subtitle, bool withMark) {
            auto* row = new QWidget;
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            auto* radio = new QRadioButton(heading);
            radio->setObjectName(QStringLiteral("cat-a-option-") + (value.isEmpty() ? QStringLiteral("auto") : value));
            // Checked before toggled is connected, so drawing the present pick neither resets the
            // height nor queues another rebuild. The automatic tile has an empty value, which
            // matches a null picked_.
            radio->setChecked(value == (picked_ ? picked_->id : QString()));
            group->addButton(radio);
            auto* texts = new QVBoxLayout;
            auto* top = new QHBoxLayout;
            top->addWidget(radio);
            if (withMark) top->addWidget(new AutoMark(QStringLiteral("AUTO"), false, QStringLiteral("From the helicopter type")));
            top->addStretch();
            texts->addLayout(top);
            auto* sub = catASmall(subtitle, true);
            sub->setObjectName(radio->objectName() + QStringLiteral("-subtitle"));
            texts->addWidget(sub);
            h->addLayout(texts, 1);
            QObject::connect(radio, &QRadioButton::toggled, this, [this, value](bool on) {
                // A pick also unchecks the previous button, whose signal has to be ignored.
                if (!on) return;
                picked_ = value.isEmpty() ? nullptr : CatACatalog::byId(value);
                // The height was chosen within the old procedure's range, so it does not carry
                // over to the new one.
                ft_.reset();
                // Queued because rebuild disposes of the very button that is still sending this
                // signal.
                QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
            });
            layout_->addWidget(row);
        };
        tile(QString(), QStringLiteral("Automatic"),
             automatic_ ? automatic_->name : QStringLiteral("Not obvious for a ") + label(kind_).toLower() + QStringLiteral(": pick one"), true);
        for (const CatAProcedure* p : procedures_) tile(p->id, p->name, p->summary + u'\n' + p->manualRef, false);

        if (picked_ && picked_->variable()) {
            // Both ends are dereferenced on the strength of variable(), so a procedure that
            // reports itself variable must have a minimum and a maximum.
            const double minFt = *picked_->minFt, maxFt = *picked_->maxFt;
            auto* line = new QLabel;
            line->setObjectName(QStringLiteral("cat-a-height"));
            const auto showLine = [line, p = picked_](double ft) {
                line->setText(p->decisionLabel + QStringLiteral(": ") + catAFeet(p->decisionFt(ft)) + QStringLiteral("  (manual range ") +
                              QString::number(std::lround(*p->minFt)) + QStringLiteral(" to ") + QString::number(std::lround(*p->maxFt)) +
                              QStringLiteral(" ft)"));
            };
            const double shown = picked_->decisionFt(ft_);
            showLine(shown);
            layout_->addWidget(line);
            // The slider works in tenths of a foot so that a division lands where the range says.
            const int divisions = std::clamp(int(std::lround((maxFt - minFt) / 5)), 1, 200);
            auto* slider = new QSlider(Qt::Horizontal);
            slider->setObjectName(QStringLiteral("cat-a-slider"));
            slider->setRange(0, divisions);
            // Set before valueChanged is connected, so rounding to a division does not alter the
            // draft. In a range of 30 to 120 ft a stored 67 lands on division 7 (37 / 90 * 18 =
            // 7.4), yet ft_ stays 67 until the slider is moved.
            slider->setValue(int(std::lround((shown - minFt) / (maxFt - minFt) * divisions)));
            slider->setProperty("divisions", divisions);
            QObject::connect(slider, &QSlider::valueChanged, this, [this, showLine, minFt, maxFt, divisions](int step) {
                // Turns the division back into feet: step 7 of 18 between 30 and 120 gives 30 + 90
                // * 7 / 18 = 65. Only the line of text is refreshed, as a rebuild would replace
                // the slider during the drag.
                ft_ = minFt + (maxFt - minFt) * step / divisions;
                showLine(*ft_);
            });
            layout_->addWidget(slider);
        }
        if (picked_ && !picked_->note.isEmpty()) layout_->addWidget(catASmall(picked_->note));
        auto* save = new QPushButton(QStringLiteral("Save"));
        save->setObjectName(QStringLiteral("cat-a-save"));
        save->setProperty("filled", true);
        QObject::connect(save, &QPushButton::clicked, this, [this] {
            if (onSave) onSave();
        });
        layout_->addWidget(save);
    }

    QString type_;
    CatAPhase phase_;
    QString title_;
    QList<const CatAProcedure*> procedures_;
    const CatAProcedure* automatic_;
    LandingSiteKind kind_;
    const CatAProcedure* picked_ = nullptr;
    std::optional<double> ft_;
    QVBoxLayout* layout_;
};

} // namespace

// Rounds to whole feet for display only, so 67.5 reads "68 ft"; the draft and the patch are not
// rounded here.
QString catAFeet(double ft) { return QString::number(std::lround(ft)) + QStringLiteral(" ft"); }

// "None" also covers an automatic choice for which the type has no procedure. The height is added
// only where it can vary.
QString catAChoiceLabel(const CatAChoice& choice)
{
    if (!choice.procedure) return QStringLiteral("None");
    if (!choice.procedure->variable()) return choice.procedure->name;
    return choice.procedure->name + u' ' + catAFeet(choice.procedure->decisionFt(choice.ft));
}

CatAChoiceChip::CatAChoiceChip(Repo& repo, const LandingSite& site, const QString& type, CatAPhase phase, QWidget* parent)
    : QWidget(parent)
{
    const CatAChoice choice = LandingSiteCatA::catA(site, type, phase);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("cat-a-chip"));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIcon(catAPhaseIcon(phase));
    button->setText(catAChoiceLabel(choice));
    button->setToolTip(button->text());
    // Ignored lets the layout make the button narrower than its text, so a long procedure name
    // does not widen the row. The tooltip carries the full text for that case.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (!choice.procedure) button->setProperty("muted", true);
    // The choice is fleet data: others see it and cannot open the picker (the server refuses them too).
    const std::optional<Person> me = repo.signedInPerson();
    button->setEnabled(FleetRules::canChooseCatA(me));
    h->addWidget(button, 1);
    // The mark needs both conditions: an automatic choice without a procedure reads "None" and has
    // nothing to attribute to the type.
    if (choice.automatic && choice.procedure) h->addWidget(new AutoMark(QStringLiteral("AUTO"), true, QStringLiteral("From the helicopter type")));
    setObjectName(QStringLiteral("cat-a-chip-") + key(phase) + u'-' + site.id());
    QPointer<Repo> store(&repo);
    const QString siteId = site.id();
    // The click may come long after construction, so the slot keeps the site's id and a guarded
    // repo pointer instead of the constructor's references.
    QObject::connect(button, &QToolButton::clicked, this, [this, store, siteId, type, phase] {
        if (store) showCatAPicker(this, *store, siteId, type, phase);
    });
}

QString CatAChoiceChip::text() const
{
    // Finds the button by the object name given in the constructor, so the two names must stay the
    // same or this returns an empty string.
    auto* button = findChild<QToolButton*>(QStringLiteral("cat-a-chip"));
    return button ? button->text() : QString();
}

// The id and type are taken by value because the coroutine is suspended while the sheet is open
// and outlives its caller's arguments. An unknown site ends it before any sheet is made.
QCoro::Task<> showCatAPicker(QWidget* context, Repo& repo, QString siteId, QString type, CatAPhase phase)
{
    QPointer<Repo> store(&repo);
    const std::optional<LandingSite> site = LandingSiteLookups::landingSite(*store, siteId);
    if (!site) co_return;
    auto* body = new CatAPickerBody(*site, type, phase);
    auto* sheet = new BottomSheet(context, body, {.maxHeightFraction = 0.85});
    sheet->setObjectName(QStringLiteral("cat-a-picker"));
    QPointer<CatAPickerBody> guard(body);
    body->onSave = [sheet, guard, store, siteId, type, phase] {
        if (!guard || !store) return;
        // The patch is built against the site as it is at the moment of saving, so changes that
        // arrived while the sheet was open are taken into account.
        if (const std::optional<LandingSite> now = LandingSiteLookups::landingSite(*store, siteId)) {
            // No id means the automatic choice. A fixed procedure passes its id without a height,
            // a variable one passes both.
            const std::optional<QString> id = guard->picked() ? std::optional(guard->picked()->id) : std::nullopt;
            const JsonObject patch = LandingSiteCatA::catAPatch(*now, type, phase, guard->height(), id);
            FieldChanges changes = FieldChanges::fromJson(patch);
            store->patch(LandingSite::recordType, siteId, changes);
        }
        sheet->close(QStringLiteral("saved"));
    };
    co_await sheet->open();
}
