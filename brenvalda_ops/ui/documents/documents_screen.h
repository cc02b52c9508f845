#pragma once

// The documents tab: bases and their activities, each leading on to the days of an activity;
// the documentation editor and the request forms. Every page follows the store live.

#include "ui/documents/documents_page.h"
#include "ui/documents/pdf_import.h"

class DocumentsScreen : public DocumentsPage {
    Q_OBJECT
public:
    explicit DocumentsScreen(PeopleServices services, QWidget* parent = nullptr);
    // The open-file step of "Open a PDF to correct it".
    ChoosePdf choosePdf = choosePdfWithDialog;

private:
    QWidget* build(QWidget* parent);
};
