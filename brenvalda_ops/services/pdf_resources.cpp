/*
 * Keeps the shared resources in a function-local static, which C++ initialises exactly once even
 * when threads race for the first call.
 */
#include "services/pdf_resources.h"

const PdfResources& appPdfResources()
{
    static const PdfResources resources = PdfResources::builtIn();
    return resources;
}
