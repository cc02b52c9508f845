#include "services/section_memory.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* kMemoryProperty = "sectionMemory";
} // namespace

void SectionMemory::install(QWidget* root, SectionMemory* memory)
{
    root->setProperty(kMemoryProperty, QVariant::fromValue(static_cast<void*>(memory)));
}

SectionMemory* SectionMemory::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (const QVariant value = w->property(kMemoryProperty); value.isValid()) return static_cast<SectionMemory*>(value.value<void*>());
    return nullptr;
}
