/*
 * Joins the instruction lines with line feeds on the first call and hands out that same string by
 * reference from then on.
 */
#include "services/ai/LibraryActionService.h"

#include "services/ai/LibraryActionInstructions.h"

#include <QStringList>

namespace mirefell::ai {

const QString& LibraryActionService::instructions()
{
    static const QString text = [] {
        QStringList lines;
        for (const char* line : prompts::libraryInstructionLines)
            lines.append(QString::fromUtf8(line));
        return lines.join(QLatin1Char('\n'));
    }();
    return text;
}

} // namespace mirefell::ai
