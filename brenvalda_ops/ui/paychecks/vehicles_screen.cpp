/*
 * Puts a VehiclesSection on a titled page of its own; the section does the reading and writing, so
 * this class only passes the repo on.
 */
#include "ui/paychecks/vehicles_screen.h"

#include "ui/paychecks/vehicles_section.h"
#include "ui/widgets/page_body.h"
#include "ui/widgets/page_scaffold.h"

#include <QVBoxLayout>

VehiclesScreen::VehiclesScreen(Repo& repo, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("vehicles-screen"));
    auto* body = new PageBody(720);
    body->addWidget(new VehiclesSection(repo));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(QStringLiteral("Vehicles"), body));
}
