/*
 * Shows one person's paycheck month as a page of its own, around the month view the Paychecks tab
 * uses too. The screen keeps the month in month_, outside the built content, so it outlives a
 * rebuild. Moving to another month changes month_ and builds the page again.
 */
#include "ui/paychecks/paycheck_screen.h"

#include "services/repo.h"
#include "ui/paychecks/paychecks_parts.h"
#include "ui/paychecks/paychecks_screen.h"
#include "ui/widgets/built_page.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/repo_builder.h"
#include "ui/widgets/scope_banner.h"
#include "ui/widgets/scope_chip.h"

#include <QVBoxLayout>

PaycheckScreen::PaycheckScreen(Repo& repo, const QString& userId, const QString& month, QWidget* parent)
    : QWidget(parent), repo_(repo), userId_(userId), month_(month)
{
    setObjectName(QStringLiteral("paycheck-screen"));
    page_ = new BuiltPage(repo, QString(), [this](BuiltPage* page) -> QWidget* {
        const QString name = paychecksScreenName(repo_, userId_);
        page->scaffold()->setTitle(QStringLiteral("Paycheck · ") + name);
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        // Only chooses the banner; what may be done with the month is decided in
        // paycheckMonthView.
        const bool own = repo_.userId() == userId_;
        layout->addWidget(own ? new ScopeBanner(DataScope::mine, QStringLiteral("Your own paycheck"))
                              : new ScopeBanner(DataScope::company, QStringLiteral("Paycheck of ") + name));
        // month_ is set before the rebuild is asked for, as the builder reads it to choose what to
        // show.
        layout->addWidget(paycheckMonthView(repo_, this, userId_, month_, [this](const QString& m) {
                              month_ = m;
                              page_->builder()->scheduleRebuild();
                          }),
                          1);
        return holder;
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
}
