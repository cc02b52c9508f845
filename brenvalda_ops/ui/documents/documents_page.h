#pragma once

#include "ui/widgets/people_services.h"

#include <QString>
#include <QWidget>

#include <functional>

class PageScaffold;
class RepoBuilder;

// The services the documents pages use; what is not given is taken from the window's
// services when the page is first shown.
class DocumentsPage : public QWidget {
    Q_OBJECT
public:
    DocumentsPage(PeopleServices services, QWidget* parent);
    const PeopleServices& services() const { return services_; }
    PageScaffold* scaffold() const { return scaffold_; }
    RepoBuilder* builder() const { return builder_; }

protected:
    void showEvent(QShowEvent* event) override;
    // Called once the services are known, before the first build.
    virtual void started() {}
    void setUp(const QString& title, std::function<QWidget*()> build);
    // The same with the content made in its place: its parent is the page's column.
    void setUp(const QString& title, std::function<QWidget*(QWidget* parent)> build);

    PeopleServices services_;
    PageScaffold* scaffold_ = nullptr;
    RepoBuilder* builder_ = nullptr;
    bool started_ = false;
};
