#pragma once

#include <QScrollArea>

// A frameless vertical scroll area that lets the page or sheet colour show through.
QScrollArea* makeScrollArea(QWidget* parent);
// Puts content into the area, keeping it transparent.
void setScrollContent(QScrollArea* area, QWidget* content);
