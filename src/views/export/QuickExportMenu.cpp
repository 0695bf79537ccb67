/*
 * Fills a menu with one action per format and routes a triggered action to the callback with that
 * format. The constructor goes through the static addItems(), so its menu and an existing one get
 * identical items.
 */
#include "views/export/QuickExportMenu.h"

#include "models/writing/WritingDocument.h"
#include "theme/SymbolIcon.h"

namespace mirefell {

QuickExportMenu::QuickExportMenu(const WritingDocument&, std::function<void(DocumentExportFormat)> onExport, QWidget* parent)
    : QMenu(tr("Export"), parent)
{
    setObjectName(QStringLiteral("QuickExportMenu"));
    setIcon(SymbolIcon::icon(QStringLiteral("square.and.arrow.up")));
    addItems(*this, std::move(onExport));
}

void QuickExportMenu::addItems(QMenu& menu, std::function<void(DocumentExportFormat)> onExport)
{
    for (DocumentExportFormat format : exportformat::allCases()) {
        QAction* action = menu.addAction(SymbolIcon::icon(exportformat::icon(format)), exportformat::displayName(format));
        action->setData(exportformat::id(format));
        // The callback and format are captured by value, so they stay usable after addItems()
        // returns.
        QObject::connect(action, &QAction::triggered, &menu, [onExport, format] {
            if (onExport)
                onExport(format);
        });
    }
}

} // namespace mirefell
