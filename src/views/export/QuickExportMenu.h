#pragma once
// A pull-down "Export" menu offering every export format; it hands the chosen format to its
// owner and exports nothing itself.

#include "services/export/DocumentExportFormat.h"

#include <QMenu>

#include <functional>

namespace mirefell {

class WritingDocument;

class QuickExportMenu : public QMenu {
    Q_OBJECT
public:
    QuickExportMenu(const WritingDocument& document, std::function<void(DocumentExportFormat)> onExport,
                    QWidget* parent = nullptr);
    // The same items, for a menu that exists already (the File menu).
    static void addItems(QMenu& menu, std::function<void(DocumentExportFormat)> onExport);
};

} // namespace mirefell
