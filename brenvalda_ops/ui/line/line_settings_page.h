#pragma once

// The line's trip types: the list with each type's pilots' and passengers' routes and whether
// they agree, adding and restoring types. The page that edits one type is line_type_page.

#include "line/booking.h"
#include "ui/widgets/page_scaffold.h"

#include <QString>

#include <QCoroTask>

#include <optional>

class QVBoxLayout;
class Repo;
class RepoBuilder;
class WebsiteSettings;

class LineSettingsPage : public PageScaffold {
    Q_OBJECT
public:
    explicit LineSettingsPage(Repo& repo, QWidget* parent = nullptr);

    // Minutes from the first to the last stop; none when a leg has no minutes.
    static std::optional<int> minutes(const WebsiteSettings& website, const LineRoute& type);

private:
    QWidget* build();
    QWidget* tile(const LineRoute& type);
    QCoro::Task<> add();

    Repo& repo_;
    QVBoxLayout* layout_;
    RepoBuilder* builder_ = nullptr;
};
