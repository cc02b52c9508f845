#include "ui/maintenance/mx_common.h"

#include "services/repo_reads.h"

#include "maintenance/mx_rules.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/scope_marks.h"
#include "util/dates.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

MxDot::MxDot(const QColor& colour, int size) : colour_(colour) { setFixedSize(size, size); }

void MxDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour_);
    p.drawEllipse(rect().adjusted(1, 1, -1, -1));
}

QColor MxColours::ok() { return displayThemeOf(nullptr).look.ok; }
QColor MxColours::soon() { return displayThemeOf(nullptr).look.warn; }
QColor MxColours::critical() { return displayThemeOf(nullptr).look.bad; }

QColor MxColours::of(MxLevel level)
{
    switch (level) {
    case MxLevel::ok: return ok();
    case MxLevel::soon: return soon();
    case MxLevel::critical: return critical();
    }
    return ok();
}

QColor MxColours::of(MelLevel level)
{
    switch (level) {
    case MelLevel::ok: return ok();
    case MelLevel::deferred:
    case MelLevel::notAssessed: return soon();
    case MelLevel::noGo: return critical();
    }
    return ok();
}

QString MxColours::icon(MelLevel level)
{
    switch (level) {
    case MelLevel::ok: return QStringLiteral("check_circle");
    case MelLevel::deferred: return QStringLiteral("rule");
    case MelLevel::notAssessed: return QStringLiteral("help");
    case MelLevel::noGo: return QStringLiteral("block");
    }
    return {};
}

std::optional<Person> MxRepo::me(const Repo& repo)
{
    if (!repo.userId()) return std::nullopt;
    return Lookups::person(repo, *repo.userId());
}

bool MxRepo::mxCanEdit(const Repo& repo)
{
    const auto person = me(repo);
    return person && MxRules::canEdit(*person);
}

bool MxRepo::mxCanConfigure(const Repo& repo)
{
    const auto person = me(repo);
    return person && MxRules::canConfigure(*person);
}

MxThresholds MxRepo::mxThresholds(const Repo& repo) { return MxThresholds::fromSettings(Lookups::settingsRecord(repo)); }

QDateTime MxRepo::now(const Repo& repo) { return QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), Qt::UTC); }

QString MxRepo::today(const Repo& repo) { return todayIso(now(repo)); }

int MxRepo::cachedCount(const Repo& repo, const QString& name, const std::function<int()>& count)
{
    struct Kept {
        std::uint64_t revision = 0;
        QString today;
        QString path;
        int value = 0;
        RecordInterest reads;
    };
    // Kept with the store, so a store made later at the same address starts afresh.
    struct Memory {
        QHash<QString, Kept> byName;
    };
    QHash<QString, Kept>& kept = StoreState::of<Memory>(repo).byName;
    const QString& key = name;
    const std::uint64_t revision = repo.revision();
    const QString day = today(repo);
    auto it = kept.find(key);
    if (it != kept.end() && it->revision == revision && it->today == day && it->path == repo.path()) {
        // Whoever watches what it reads learns what the count read.
        RepoReads::again(&repo, it->reads);
        return it->value;
    }
    RecordInterest reads;
    int value = 0;
    {
        RepoReads counting(&repo);
        value = count();
        reads = counting.reads();
    }
    RepoReads::again(&repo, reads);
    kept.insert(key, {revision, day, repo.path(), value, std::move(reads)});
    return value;
}

ScopeBanner* mxBanner(const Repo& repo, const QString& text)
{
    return MxRepo::mxCanEdit(repo) ? new ScopeBanner(DataScope::editing, text)
                                   : new ScopeBanner(DataScope::company, QStringLiteral("Read only"));
}

MxPill::MxPill(const QColor& colour, const QString& text, QWidget* parent) : QLabel(text, parent), colour_(colour)
{
    setObjectName(QStringLiteral("mx-pill"));
    // Filled with the colour itself: a tint of it under text of it does not read in every look.
    setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %1; color: %2; border-radius: 9px;"
                                 " padding: 1px 8px; font-size: 11px; font-weight: 700; }")
                      .arg(colour.name(), readableOn(colour).name()));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

HeliChips::HeliChips(const Repo& repo, const std::optional<QString>& selected, std::function<void(const QString&)> onSelected,
                     QWidget* parent)
    : QWidget(parent)
{
    const QList<Helicopter> helicopters = Lookups::helicopters(repo);
    if (helicopters.isEmpty()) {
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new QLabel(QStringLiteral("No helicopters in service")));
        return;
    }
    auto* flow = new FlowLayout(this, 6, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const Helicopter& h : helicopters) {
        auto* chip = new QPushButton(h.registration().isEmpty() ? h.label() : h.registration());
        chip->setObjectName(QStringLiteral("mx-heli-") + h.id());
        chip->setCheckable(true);
        chip->setChecked(selected && *selected == h.id());
        chip->setProperty("outlined", true);
        const QString id = h.id();
        connect(chip, &QPushButton::clicked, this, [onSelected, id, chip, selected] {
            chip->setChecked(selected && *selected == id); // the owner decides
            onSelected(id);
        });
        flow->addWidget(chip);
    }
}

WrapGridBox::WrapGridBox(QWidget* parent, int minWidth, int spacing) : QLayout(parent), minWidth_(minWidth), spacing_(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WrapGridBox::~WrapGridBox()
{
    while (QLayoutItem* item = takeAt(0)) delete item;
}

int WrapGridBox::columnsAt(int width) const { return wrapGridLayout(width, minWidth_, spacing_).columns; }

// The height at the width last laid out, so that layouts that ignore heightForWidth still
// give the grid the room of its columns.
QSize WrapGridBox::sizeHint() const
{
    const int width = geometry().width() > 0 ? geometry().width() : minWidth_;
    return {minWidth_, heightForWidth(width)};
}

void WrapGridBox::setGeometry(const QRect& rect)
{
    const bool widthChanged = rect.width() != geometry().width();
    QLayout::setGeometry(rect);
    arrange(rect, true);
    if (widthChanged && parentWidget())
        QMetaObject::invokeMethod(parentWidget(), [w = QPointer<QWidget>(parentWidget())] { if (w) w->updateGeometry(); }, Qt::QueuedConnection);
}

int WrapGridBox::arrange(const QRect& rect, bool apply) const
{
    const ::WrapGridLayout grid = wrapGridLayout(rect.width(), minWidth_, spacing_);
    int y = rect.y();
    int rowHeight = 0;
    for (int i = 0; i < items_.size(); ++i) {
        const int column = i % grid.columns;
        if (column == 0 && i > 0) {
            y += rowHeight + spacing_;
            rowHeight = 0;
        }
        QLayoutItem* item = items_[i];
        const int w = int(std::floor(grid.childWidth));
        const int h = item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
        if (apply)
            item->setGeometry(QRect(rect.x() + int(std::round(column * (grid.childWidth + spacing_))), y, w, h));
        rowHeight = std::max(rowHeight, h);
    }
    return items_.isEmpty() ? 0 : y + rowHeight - rect.y();
}

WrapGrid::WrapGrid(int minWidth, int spacing, const QList<QWidget*>& children, QWidget* parent)
    : QWidget(parent), layout_(new WrapGridBox(this, minWidth, spacing))
{
    for (QWidget* child : children) layout_->addWidget(child);
}

int WrapGrid::columns() const { return layout_->columnsAt(width()); }

void pickIsoDate(QWidget* context, const std::optional<QString>& current, std::function<void(const QString&)> onPicked,
                 const QDate& last)
{
    const auto start = current ? tryParseIsoDay(*current) : std::nullopt;
    askDayThen(context, QStringLiteral("Pick a day"),
               AskDayOptions{.initial = start.value_or(localNow().date()), .first = QDate(2020, 1, 1), .last = last,
                             .key = QStringLiteral("mx-date-picker")},
               [onPicked = std::move(onPicked)](const QDate& day) { onPicked(isoDate(day)); });
}

DateField::DateField(const QString& label, const std::optional<QString>& value,
                     std::function<void(const std::optional<QString>&)> onChanged, QWidget* parent)
    : QWidget(parent), value_(value), onChanged_(std::move(onChanged))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new QLabel(label));
    valueLabel_ = new QLabel;
    valueLabel_->setObjectName(QStringLiteral("mx-date-value"));
    texts->addWidget(valueLabel_);
    row->addLayout(texts, 1);
    trailing_ = new QWidget;
    auto* t = new QHBoxLayout(trailing_);
    t->setContentsMargins(0, 0, 0, 0);
    row->addWidget(trailing_);
    setCursor(Qt::PointingHandCursor);
    refresh();
}

void DateField::setValue(const std::optional<QString>& value)
{
    value_ = value;
    refresh();
}

void DateField::refresh()
{
    valueLabel_->setText(value_ ? formDate(*value_) : QStringLiteral("Not set"));
    QLayout* l = trailing_->layout();
    while (QLayoutItem* item = l->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (value_) {
        auto* clear = new QToolButton;
        clear->setObjectName(QStringLiteral("mx-date-clear"));
        clear->setIcon(materialIcon(QStringLiteral("close")));
        clear->setToolTip(QStringLiteral("Clear"));
        connect(clear, &QToolButton::clicked, this, [this] {
            setValue(std::nullopt);
            if (onChanged_) onChanged_(std::nullopt);
        });
        l->addWidget(clear);
    } else {
        l->addWidget(new IconLabel(QStringLiteral("calendar_today"), 20));
    }
}

void DateField::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    QPointer<DateField> self(this);
    pickIsoDate(this, value_, [self](const QString& day) {
        if (!self) return;
        self->setValue(day);
        if (self->onChanged_) self->onChanged_(day);
    });
}

AskDialog* openMxDialog(QWidget* context, const QString& title, const QString& action, QWidget* body,
                        std::function<void()> onAccept)
{
    auto* dialog = new AskDialog(context, title, action);
    dialog->setBody(body);
    if (onAccept) QObject::connect(dialog, &QDialog::accepted, dialog, std::move(onAccept));
    dialog->open();
    return dialog;
}

void askMx(QWidget* context, const QString& title, const QString& message, const QString& action, std::function<void()> onYes)
{
    auto* text = new QLabel(message);
    text->setWordWrap(true);
    openMxDialog(context, title, action, text, std::move(onYes));
}

void askRemove(QWidget* context, const QString& what, std::function<void()> onYes)
{
    askMx(context, QStringLiteral("Remove ") + what + u'?', QStringLiteral("This cannot be undone here."),
          QStringLiteral("Remove"), std::move(onYes));
}

QLabel* mxSmall(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("textStyle", QStringLiteral("bodySmall"));
    label->setWordWrap(true);
    return label;
}

QLabel* mxColoured(const QString& text, const QColor& colour, bool bold, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;%2").arg(legibleText(colour).name(), bold ? QStringLiteral(" font-weight: 600;") : QString()));
    return label;
}

#include "ui/widgets/page_body.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/repo_builder.h"

MxScreen::MxScreen(Repo& repo, const QString& title, std::function<void(MxScreen*, QVBoxLayout*)> build, QWidget* parent)
    : QWidget(parent), repo_(repo)
{
    builder_ = new RepoBuilder(repo, [this, build] {
        auto* body = new PageBody(900);
        body->setObjectName(QStringLiteral("mx-page"));
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        build(this, layout);
        layout->addSpacing(72); // the floating button covers no row
        body->addWidget(column);
        return body;
    });
    scaffold_ = new PageScaffold(title, builder_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
}

void MxScreen::rebuild() { builder_->rebuild(); }

void MxScreen::setFab(const QString& icon, const QString& label, const QString& key, std::function<void()> onPressed)
{
    // Builds may run while the screen shows its children: the old button goes later.
    if (fab_) {
        fab_->hide();
        fab_->setObjectName(QString());
        fab_->deleteLater();
    }
    fab_ = nullptr;
    if (label.isEmpty()) return;
    fab_ = new QPushButton(materialIcon(icon), label, this);
    fab_->setObjectName(key);
    fab_->setProperty("filled", true);
    connect(fab_, &QPushButton::clicked, this, std::move(onPressed));
    fab_->show();
    placeFab();
}

void MxScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeFab();
}

void MxScreen::placeFab()
{
    if (!fab_) return;
    fab_->adjustSize();
    fab_->move(width() - fab_->width() - 16, height() - fab_->height() - 16);
    fab_->raise();
}
