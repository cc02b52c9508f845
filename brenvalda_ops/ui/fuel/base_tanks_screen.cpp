/*
 * Shows one card per base, with the base's tanks as rows and, for those who may manage, a button
 * that adds a tank. The page's builder reads the rights and the bases, makes the cards and hands
 * them to a grid that places them by hand, since their number per row depends on the width. Adding
 * a tank goes through editTank.
 */
#include "ui/fuel/base_tanks_screen.h"

#include "flight/fuel_tanks.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/fuel/base_tanks.h"
#include "ui/fuel/tank_row.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/gear_label.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_body.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QWidget* baseTanksCard(QWidget* self, Repo& repo, const Base& base, bool manage, bool record)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("tanks-") + base.id());
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    auto* head = new QHBoxLayout;
    head->addWidget(gearLabel(base.name()), 1);
    if (manage) {
        auto* add = new QToolButton;
        add->setObjectName(QStringLiteral("tank-add-") + base.id());
        add->setIcon(materialIcon(QStringLiteral("add")));
        add->setToolTip(QStringLiteral("Add a tank"));
        const QString baseId = base.id();
        // The base id is copied, as the base itself does not last until the click. The dialog
        // opens on the page passed in as self, not on the card.
        QObject::connect(add, &QToolButton::clicked, self, [self, &repo, baseId] { editTank(self, repo, baseId, std::nullopt); });
        head->addWidget(add);
    }
    column->addLayout(head);
    const QList<FuelTank> tanks = FuelTankLookups::fuelTanks(repo, base.id());
    if (tanks.isEmpty()) column->addWidget(gearLabel(QStringLiteral("No tanks yet"), true));
    for (const FuelTank& t : tanks) column->addWidget(new TankRow(repo, FuelTankLookups::tankLevel(repo, t), record));
    return card;
}

// Cards in one column below 760, else 380 wide side by side.
class BaseTanksGrid : public QWidget {
public:
    explicit BaseTanksGrid(const QList<QWidget*>& cards) : cards_(cards)
    {
        // The grid becomes the cards' parent and so owns them; cards_ only keeps their order.
        for (QWidget* c : cards) c->setParent(this);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return arrange(w, false); }
    QSize sizeHint() const override { return {760, arrange(760, false)}; }

protected:
    void resizeEvent(QResizeEvent*) override { arrange(width(), true); }

private:
    // Measures and places with the same steps, so the height reported to the layout matches what
    // resizeEvent then uses; only apply moves the cards. At width 800, cards stand at x 0 and 388,
    // and a third would end at 1156, so it wraps.
    int arrange(int w, bool apply) const
    {
        const bool wide = w >= 760;
        const int cw = wide ? 380 : w;
        int x = 0, y = 0, rowH = 0;
        for (QWidget* c : cards_) {
            // The test for x > 0 keeps the first card of a row from wrapping, which would leave an
            // empty row.
            if (wide && x > 0 && x + cw > w) {
                x = 0;
                y += rowH + 8;
                rowH = 0;
            }
            const int h = c->hasHeightForWidth() ? c->heightForWidth(cw) : c->sizeHint().height();
            if (apply) c->setGeometry(x, y, cw, h);
            rowH = std::max(rowH, h);
            if (wide) x += cw + 8;
            else {
                y += h + 8;
                rowH = 0;
            }
        }
        // In one column y ends with a gap too many: heights 100 and 50 give 166, so 158 is
        // returned. Without cards the result is 0, not -8.
        return wide ? y + rowH : std::max(0, y - 8);
    }
    QList<QWidget*> cards_;
};

} // namespace

BaseTanksScreen::BaseTanksScreen(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("base-tanks-screen"));
    page_ = new BuiltPage(repo, QStringLiteral("Base tanks"), [&repo](BuiltPage* self) -> QWidget* {
        const bool manage = TankRights::mayManage(repo);
        const bool record = TankRights::mayRecord(repo);
        QList<QWidget*> cards;
        for (const Base& b : Lookups::bases(repo)) {
            // A base without tanks is of use only to someone who can add one, so others do not see
            // its card.
            if (!manage && FuelTankLookups::fuelTanks(repo, b.id()).isEmpty()) continue;
            cards << baseTanksCard(self, repo, b, manage, record);
        }
        if (cards.isEmpty()) return new EmptyHint(QStringLiteral("propane_tank"), QStringLiteral("No base tanks yet.\nThe office adds them here."));
        auto* body = new PageBody(100000);
        body->addWidget(new BaseTanksGrid(cards));
        body->columnLayout()->addStretch();
        return body;
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
}
