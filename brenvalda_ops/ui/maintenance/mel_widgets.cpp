#include "ui/maintenance/mel_widgets.h"
#include "ui/theme/display_theme.h"

#include "model/person.h"
#include "services/repo.h"
#include "ui/maintenance/mx_common.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "util/dates.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPlainTextEdit* melWidgetsText(const QString& name, const QString& text, int lines)
{
    auto* field = new QPlainTextEdit(text);
    field->setObjectName(name);
    field->setTabChangesFocus(true);
    field->setFixedHeight(field->fontMetrics().lineSpacing() * lines + 16);
    return field;
}

QString melWidgetsReportLine(const Defect& d)
{
    QStringList parts;
    if (!d.ata().isEmpty()) parts << QStringLiteral("ATA ") + d.ata();
    if (!d.reportedByName().isEmpty()) parts << QStringLiteral("reported by ") + d.reportedByName();
    if (const auto at = d.reportedTime()) parts << at->toString(QStringLiteral("dd/MM/yyyy")) + u' ' + hhmm(*at);
    return parts.join(QStringLiteral(" · "));
}

class MelDefectTile : public QFrame {
public:
    MelDefectTile(Repo& repo, const DefectCheck& check, bool mayAssess, const Machine& machine)
        : colour_(MxColours::of(check.level))
    {
        setObjectName(QStringLiteral("defect-tile:") + check.defect.id());
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 8, 8, 8);
        column->setSpacing(3);
        auto* description = new QLabel(check.defect.description());
        description->setWordWrap(true);
        description->setStyleSheet(QStringLiteral("font-weight: 600;"));
        column->addWidget(description);
        if (const QString line = melWidgetsReportLine(check.defect); !line.isEmpty()) column->addWidget(mxSmall(line));
        auto* state = new QHBoxLayout;
        state->setSpacing(6);
        state->addWidget(new IconLabel(MxColours::icon(check.level), 16, colour_), 0, Qt::AlignTop);
        auto* explanation = mxColoured(label(check.level) + QStringLiteral(": ") + check.text, colour_, true);
        explanation->setObjectName(QStringLiteral("defect-state"));
        state->addWidget(explanation, 1);
        column->addLayout(state);
        if (check.item && !check.item->operationsProc().isEmpty())
            column->addWidget(mxSmall(QStringLiteral("(O) ") + check.item->operationsProc()));
        if (!check.defect.measure().isEmpty())
            column->addWidget(mxSmall(QStringLiteral("Measure adopted: ") + check.defect.measure()));
        if (mayAssess) {
            auto* buttons = new QHBoxLayout;
            auto* link = new QPushButton(materialIcon(QStringLiteral("link")), check.defect.melItemId()
                                                                                 ? QStringLiteral("Change MEL item")
                                                                                 : QStringLiteral("Compare with MEL"));
            link->setObjectName(QStringLiteral("link-defect:") + check.defect.id());
            auto* rectified = new QPushButton(materialIcon(QStringLiteral("build")), QStringLiteral("Rectified"));
            rectified->setObjectName(QStringLiteral("close-defect:") + check.defect.id());
            const Defect defect = check.defect;
            const QString defectId = defect.id();
            QObject::connect(link, &QPushButton::clicked, this, [this, &repo, defectId, machine] {
                if (const SyncRecord* r = repo.get(defectId)) assessDefect(this, repo, Defect(*r), machine);
            });
            QObject::connect(rectified, &QPushButton::clicked, this, [this, &repo, defectId] {
                if (const SyncRecord* r = repo.get(defectId)) closeDefect(this, repo, Defect(*r));
            });
            buttons->addWidget(link);
            buttons->addWidget(rectified);
            buttons->addStretch();
            column->addLayout(buttons);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // On the lowest surface of the look, so that the faint tint leaves its texts and its
        // buttons the contrast they have on a card.
        p.fillRect(rect(), displayThemeOf(this).scheme.surfaceContainerLowest);
        QColor faint = colour_;
        faint.setAlphaF(0.06);
        p.fillRect(rect(), faint);
        p.fillRect(QRect(0, 0, 4, height()), colour_);
    }

private:
    QColor colour_;
};

} // namespace

MelBadge::MelBadge(MelLevel level, QWidget* parent) : QWidget(parent), level_(level)
{
    setObjectName(QStringLiteral("mel-badge"));
    setToolTip(label(level));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize MelBadge::sizeHint() const
{
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(true);
    return {QFontMetrics(f).horizontalAdvance(label(level_)) + 14 + 18, 20};
}

void MelBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor fill = MxColours::of(level_);
    p.setBrush(fill);
    p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    const QColor ink = readableOn(fill);
    paintMaterialIcon(p, QRectF(5, 3, 14, 14), MxColours::icon(level_), ink);
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(ink);
    paintLabel(p, rect().adjusted(22, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, label(level_));
}

ReportDefectButton::ReportDefectButton(Repo& repo, const Machine& machine, QWidget* parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("report-defect:") + machine.id);
    const auto me = MxRepo::me(repo);
    if (!me || !MelRules::canReport(*me)) {
        setVisible(false);
        setFixedSize(0, 0);
        return;
    }
    setIcon(materialIcon(QStringLiteral("warning_amber")));
    setToolTip(QStringLiteral("Report defect"));
    connect(this, &QToolButton::clicked, this, [this, &repo, machine] { reportDefect(this, repo, machine); });
}

void reportDefect(QWidget* context, Repo& repo, const Machine& machine)
{
    auto* body = new QWidget;
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(0, 0, 0, 0);
    form->addWidget(new QLabel(QStringLiteral("What is wrong")));
    auto* what = melWidgetsText(QStringLiteral("defect-text"), {}, 3);
    form->addWidget(what);
    form->addWidget(new QLabel(QStringLiteral("ATA chapter (optional)")));
    auto* ata = new QLineEdit;
    ata->setObjectName(QStringLiteral("defect-ata"));
    form->addWidget(ata);
    const QString machineId = machine.id;
    auto* dialog = openMxDialog(context, QStringLiteral("Defect of ") + machine.label, QStringLiteral("Report"), body,
                                [&repo, what, ata, machineId] {
        const QString description = what->toPlainText().trimmed();
        const auto me = MxRepo::me(repo);
        if (description.isEmpty() || !me) return;
        FieldChanges changes;
        changes.set(QStringLiteral("machineId"), machineId);
        changes.set(QStringLiteral("description"), description);
        if (!ata->text().trimmed().isEmpty()) changes.set(QStringLiteral("ata"), ata->text().trimmed());
        changes.set(QStringLiteral("status"), QStringLiteral("open"));
        changes.set(QStringLiteral("reportedAt"), MxRepo::now(repo).toString(Qt::ISODateWithMs));
        changes.set(QStringLiteral("reportedByName"), me->formName());
        repo.patch(Defect::recordType, Defect::newId(), changes);
    });
    dialog->setObjectName(QStringLiteral("report-defect-dialog"));
    what->setFocus();
}

void assessDefect(QWidget* context, Repo& repo, const Defect& defect, const Machine& machine)
{
    const QList<MelItem> offered = MelList::offeredItems(repo, machine.typeId);
    auto* body = new QWidget;
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(0, 0, 0, 0);
    auto* description = new QLabel(defect.description());
    description->setWordWrap(true);
    description->setStyleSheet(QStringLiteral("font-weight: 600;"));
    form->addWidget(description);
    QComboBox* pick = nullptr;
    if (!offered.isEmpty()) {
        form->addWidget(new QLabel(QStringLiteral("MEL item")));
        pick = new QComboBox;
        pick->setObjectName(QStringLiteral("mel-item-pick"));
        pick->addItem(QStringLiteral("Not in the MEL / not assessed"), QString());
        for (const MelItem& item : offered)
            pick->addItem(item.label() + QStringLiteral(" (") + label(item.category()) + u')', item.id());
        const int at = pick->findData(defect.melItemId().value_or(QStringLiteral("\x01")));
        pick->setCurrentIndex(at < 0 ? 0 : at);
        form->addWidget(pick);
    } else {
        form->addWidget(mxSmall(QStringLiteral("The MEL has no items for this machine yet. Add them in the MEL tab; until "
                                               "then the defect stays \"Not assessed\".")));
    }
    form->addWidget(new QLabel(QStringLiteral("Units inoperative")));
    auto* units = new QLineEdit(QString::number(defect.inoperative()));
    units->setObjectName(QStringLiteral("defect-units"));
    form->addWidget(units);
    auto* date = new QPushButton(materialIcon(QStringLiteral("calendar_today")), QString());
    date->setObjectName(QStringLiteral("defect-deferred-on"));
    date->setProperty("outlined", true);
    date->setProperty("day", defect.deferredOn());
    const auto showDay = [date] { date->setText(QStringLiteral("Recorded on ") + formDate(date->property("day").toString())); };
    showDay();
    const QDate last = toLocal(MxRepo::now(repo)).date();
    QObject::connect(date, &QPushButton::clicked, date, [date, showDay, last] {
        pickIsoDate(date, date->property("day").toString(), [date, showDay](const QString& day) {
            date->setProperty("day", day);
            showDay();
        }, last);
    });
    form->addWidget(date);
    form->addWidget(new QLabel(QStringLiteral("Measure adopted")));
    auto* measure = melWidgetsText(QStringLiteral("defect-measure"), defect.measure(), 2);
    form->addWidget(measure);
    const QString id = defect.id();
    auto* dialog = openMxDialog(context, QStringLiteral("Compare with the MEL"), QStringLiteral("Save"), body,
                                [&repo, id, pick, units, date, measure] {
        FieldChanges changes;
        const QString item = pick ? pick->currentData().toString() : QString();
        changes.set(QStringLiteral("melItemId"), item.isEmpty() ? Json() : toJson(item));
        bool ok = false;
        const qint64 n = units->text().trimmed().toLongLong(&ok);
        changes.set(QStringLiteral("inoperative"), Json(ok ? n : 1));
        changes.set(QStringLiteral("deferredOn"), date->property("day").toString());
        changes.set(QStringLiteral("measure"), measure->toPlainText().trimmed());
        repo.patch(Defect::recordType, id, changes);
    });
    dialog->setObjectName(QStringLiteral("assess-defect-dialog"));
}

void closeDefect(QWidget* context, Repo& repo, const Defect& defect)
{
    if (!MxRepo::me(repo)) return;
    auto* body = new QWidget;
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(0, 0, 0, 0);
    auto* description = new QLabel(defect.description());
    description->setWordWrap(true);
    form->addWidget(description);
    form->addWidget(new QLabel(QStringLiteral("Work done (optional)")));
    auto* work = melWidgetsText(QStringLiteral("defect-work"), {}, 2);
    form->addWidget(work);
    const QString id = defect.id();
    auto* dialog = openMxDialog(context, QStringLiteral("Defect rectified"), QStringLiteral("Close defect"), body, [&repo, id, work] {
        const auto me = MxRepo::me(repo);
        if (!me) return;
        repo.patch(Defect::recordType, id, Defect::close(*me, work->toPlainText().trimmed(), MxRepo::now(repo)));
    });
    dialog->setObjectName(QStringLiteral("close-defect-dialog"));
}

DefectsPanel::DefectsPanel(Repo& repo, const Machine& machine, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("defects-") + machine.id);
    const MachineStatus status = MelLookups::melStatus(repo, machine.id, MxRepo::today(repo));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    empty_ = status.checks.isEmpty();
    if (empty_) {
        setFixedHeight(0);
        return;
    }
    const auto me = MxRepo::me(repo);
    const bool mayAssess = me && MelRules::canAssess(*me);
    for (const DefectCheck& check : status.checks) column->addWidget(new MelDefectTile(repo, check, mayAssess, machine));
}
