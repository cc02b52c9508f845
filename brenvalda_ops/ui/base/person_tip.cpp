#include "ui/base/person_tip.h"

#include "model/roles.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/person_avatar.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace person_tip {
namespace {

QString cssColour(const QColor& c) { return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF()); }

// A wrapping row of small tags.
class TagFlow : public QWidget {
public:
    explicit TagFlow(QWidget* parent) : QWidget(parent) {}
    void add(QLabel* tag)
    {
        tag->setParent(this);
        tags_.append(tag);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override
    {
        int w = 0;
        for (QLabel* t : tags_) w += t->sizeHint().width() + 4;
        return {std::min(w, PersonCard::kMaxWidth - 56), heightForWidth(PersonCard::kMaxWidth - 56)};
    }
    QSize minimumSizeHint() const override { return {0, heightForWidth(PersonCard::kMaxWidth - 56)}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    int place(int width, bool move) const
    {
        int x = 0, y = 0, row = 0;
        for (QLabel* t : tags_) {
            const QSize s = t->sizeHint();
            if (x > 0 && x + s.width() > width) {
                x = 0;
                y += row + 4;
                row = 0;
            }
            if (move) t->setGeometry(x, y, s.width(), s.height());
            x += s.width() + 4;
            row = std::max(row, s.height());
        }
        return y + row;
    }
    QList<QLabel*> tags_;
};

} // namespace
} // namespace person_tip

// --- Card --------------------------------------------------------------------------------------

QString PersonCard::rolesText(const Person& person)
{
    QStringList out;
    for (UserRole role : person.roles())
        if (role != UserRole::creator && role != UserRole::softwareSpecialist) out.append(label(role));
    return out.join(QStringLiteral(", "));
}

PersonCard::PersonCard(Repo& repo, const Person& person, const QStringList& lines, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("person-card"));
    setMaximumWidth(kMaxWidth);
    const ColorScheme& s = displayThemeOf(parent ? parent : this).scheme;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    auto* avatar = new PersonAvatar(repo, &person.record(), 26, {}, this);
    avatar->setObjectName(QStringLiteral("person-card-avatar"));
    layout->addWidget(avatar, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    layout->addLayout(column, 1);

    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    auto* name = new QLabel(person.fullName(), this);
    name->setObjectName(QStringLiteral("person-card-name"));
    name->setProperty("textStyle", QStringLiteral("titleSmall"));
    name->setWordWrap(true);
    name->setStyleSheet(QStringLiteral("color: %1;").arg(person_tip::cssColour(s.onSurface)));
    nameRow->addWidget(name, 1);
    const QString code = person.shortCode();
    if (!code.isEmpty()) {
        auto* tag = new QLabel(code, this);
        tag->setObjectName(QStringLiteral("person-card-code"));
        QColor box = QColor::fromRgba(person.color());
        box.setAlphaF(0.28f);
        tag->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 1px 4px; font-size: 11px; font-weight: 800;")
                               .arg(person_tip::cssColour(s.onSurface), person_tip::cssColour(box)));
        nameRow->addWidget(tag, 0, Qt::AlignVCenter);
    }
    column->addLayout(nameRow);

    const QString roles = rolesText(person);
    if (!roles.isEmpty()) {
        auto* label = new QLabel(roles, this);
        label->setObjectName(QStringLiteral("person-card-roles"));
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(person_tip::cssColour(s.onSurface)));
        column->addWidget(label);
    }

    const QStringList types = person.record().strings("aircraftTypes");
    if (!types.isEmpty()) {
        column->addSpacing(4);
        auto* flow = new person_tip::TagFlow(this);
        flow->setObjectName(QStringLiteral("person-card-types"));
        for (const QString& t : types) {
            auto* tag = new QLabel(t, flow);
            tag->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 1px 5px; font-size: 11px; font-weight: 700;")
                                   .arg(person_tip::cssColour(s.onSecondaryContainer), person_tip::cssColour(s.secondaryContainer)));
            flow->add(tag);
        }
        column->addWidget(flow);
    }

    if (!lines.isEmpty()) {
        column->addSpacing(4);
        auto* label = new QLabel(lines.join(QStringLiteral(" · ")), this);
        label->setObjectName(QStringLiteral("person-card-lines"));
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(person_tip::cssColour(s.onSurfaceVariant)));
        column->addWidget(label);
    }
    column->addStretch();
}

// --- Popup -------------------------------------------------------------------------------------

PersonTipPopup::PersonTipPopup(Repo& repo, const Person& person, const QStringList& lines, QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("person-tip"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    const ColorScheme& s = displayThemeOf(parent ? parent : this).scheme;
    // Room around the box for its shadow.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("person-tip-box"));
    const QColor fill = s.surfaceContainerHigh.isValid() ? s.surfaceContainerHigh : s.surface;
    box->setStyleSheet(QStringLiteral("QFrame#person-tip-box { background: %1; border: 1px solid %2; border-radius: 10px; }")
                           .arg(person_tip::cssColour(fill), person_tip::cssColour(s.outlineVariant)));
    auto* shadow = new QGraphicsDropShadowEffect(box);
    shadow->setColor(withOpacity(s.shadow, 0.2));
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 0);
    box->setGraphicsEffect(shadow);
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(0, 0, 0, 0);
    card_ = new PersonCard(repo, person, lines, box);
    inner->addWidget(card_);
    outer->addWidget(box);
    setMaximumWidth(PersonCard::kMaxWidth + 16);
}

void PersonTipPopup::showAt(QPoint global)
{
    adjustSize();
    QPoint at = global + QPoint(4, 12);
    if (const QScreen* screen = QApplication::screenAt(global)) {
        const QRect area = screen->availableGeometry();
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        if (at.y() + height() > area.bottom()) at.setY(global.y() - height() - 4);
    }
    move(at);
    show();
}

// --- Tip ---------------------------------------------------------------------------------------

QString PersonTip::labelOf(const Person& person, const QStringList& lines)
{
    return (QStringList{person.fullName()} + lines).join(QStringLiteral(" · "));
}

PersonTip::PersonTip(Repo& repo, const Person& person, QWidget* child, const QStringList& lines, TipTrigger trigger, QWidget* parent)
    : QWidget(parent), repo_(repo), record_(person.record()), child_(child), lines_(lines), trigger_(trigger)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    child_->setParent(this);
    layout->addWidget(child_);
    child_->setAccessibleName(label());
    child_->setAttribute(Qt::WA_Hover);
    child_->installEventFilter(this);
    rest_.setSingleShot(true);
    rest_.setInterval(kRestMs);
    connect(&rest_, &QTimer::timeout, this, &PersonTip::showTip);
    press_.setSingleShot(true);
    press_.setInterval(kLongPressMs);
    connect(&press_, &QTimer::timeout, this, &PersonTip::showTip);
}

PersonTip::~PersonTip() { hideTip(); }

void PersonTip::showTip()
{
    if (popup_) return;
    popup_ = new PersonTipPopup(repo_, person(), lines_, this);
    popup_->showAt(child_->mapToGlobal(QPoint(0, child_->height())));
}

void PersonTip::hideTip()
{
    rest_.stop();
    press_.stop();
    if (popup_) popup_->close();
}

bool PersonTip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != child_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter: rest_.start(); break;
    case QEvent::Leave:
    case QEvent::Hide: hideTip(); break;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        rest_.stop();
        const bool touch = mouse->source() != Qt::MouseEventNotSynthesized ||
                           (mouse->pointingDevice() && mouse->pointingDevice()->type() == QInputDevice::DeviceType::TouchScreen);
        if (touch && trigger_ == TipTrigger::longPress) press_.start();
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        press_.stop();
        const bool touch = mouse->source() != Qt::MouseEventNotSynthesized ||
                           (mouse->pointingDevice() && mouse->pointingDevice()->type() == QInputDevice::DeviceType::TouchScreen);
        if (touch && trigger_ == TipTrigger::tap) showTip();
        break;
    }
    case QEvent::MouseMove:
        if (press_.isActive() && !(static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) press_.stop();
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}
