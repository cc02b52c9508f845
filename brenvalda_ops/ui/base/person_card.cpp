/*
 * Builds the small card that tells who a person is: an avatar beside a column of labels. The
 * constructor does the whole job once. It reads the person, the surrounding theme's colours and
 * the caller's lines, and adds a row for what is present, so empty roles, types or lines leave no
 * gap. Aircraft types go into a private wrapping widget whose one placing routine both measures
 * and moves the tags, which keeps the height it reports in step with what it lays out. Nothing
 * here refreshes a card later, so changed data or colours need a new one.
 */
#include "ui/base/person_card.h"

#include "model/roles.h"
#include "ui/base/person_tip_parts.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/person_avatar.h"
#include "ui/theme/screen_colours.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A wrapping row of small tags.
class TagFlow : public QWidget {
public:
    explicit TagFlow(QWidget* parent) : QWidget(parent) {}
    void add(QLabel* tag)
    {
        // The flow owns the tag through Qt's parent link, and tags_ just keeps the order. Adding
        // does not ask for a new layout, so add the tags before the flow is first sized.
        tag->setParent(this);
        tags_.append(tag);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    // Asks for one row of tags with 4 px after each, capped at kMaxWidth - 56 = 224 px. The height
    // is worked out for the full 224 px even when the tags need less.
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
    // Walks the tags left to right and returns the height used. Geometry changes only with move
    // set, so asking for a height has no side effects. At width 100, three tags of 40 by 16 get x
    // 0 and 44, then 88 + 40 passes 100 and the third wraps to y 20, for a height of 36.
    int place(int width, bool move) const
    {
        int x = 0, y = 0, row = 0;
        for (QLabel* t : tags_) {
            const QSize s = t->sizeHint();
            // The x > 0 test keeps a tag wider than the whole row from wrapping at the start of a
            // row, which would only add a 4 px gap above it.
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
    // The theme is looked up from the parent when there is one, else from the card itself. Its
    // colours become fixed text in the style sheets below.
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
    name->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(s.onSurface)));
    nameRow->addWidget(name, 1);
    const QString code = person.shortCode();
    if (!code.isEmpty()) {
        auto* tag = new QLabel(code, this);
        tag->setObjectName(QStringLiteral("person-card-code"));
        QColor box = QColor::fromRgba(person.color());
        box.setAlphaF(0.28f);
        tag->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 1px 4px; font-size: 11px; font-weight: 800;")
                               .arg(cssColour(s.onSurface), cssColour(box)));
        nameRow->addWidget(tag, 0, Qt::AlignVCenter);
    }
    column->addLayout(nameRow);

    const QString roles = rolesText(person);
    if (!roles.isEmpty()) {
        auto* label = new QLabel(roles, this);
        label->setObjectName(QStringLiteral("person-card-roles"));
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(cssColour(s.onSurface)));
        column->addWidget(label);
    }

    const QStringList types = person.record().strings("aircraftTypes");
    if (!types.isEmpty()) {
        column->addSpacing(4);
        auto* flow = new TagFlow(this);
        flow->setObjectName(QStringLiteral("person-card-types"));
        for (const QString& t : types) {
            auto* tag = new QLabel(t, flow);
            tag->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 1px 5px; font-size: 11px; font-weight: 700;")
                                   .arg(cssColour(s.onSecondaryContainer), cssColour(s.secondaryContainer)));
            flow->add(tag);
        }
        column->addWidget(flow);
    }

    if (!lines.isEmpty()) {
        column->addSpacing(4);
        auto* label = new QLabel(lines.join(QStringLiteral(" · ")), this);
        label->setObjectName(QStringLiteral("person-card-lines"));
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(cssColour(s.onSurfaceVariant)));
        column->addWidget(label);
    }
    column->addStretch();
}
