#include "app/ExportMenus.h"

#include "services/export/DocumentExportFormat.h"
#include "services/export/ExportStatusCenter.h"
#include "services/library/DocumentManager.h"
#include "services/story/DocumentRecordsDeletion.h"
#include "theme/SymbolIcon.h"
#include "viewmodels/DocumentActionsManager.h"
#include "views/export/DocumentActionsHandler.h"
#include "views/export/DocumentExportSheet.h"
#include "views/export/QuickExportMenu.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>

namespace mirefell {

namespace {

store::ModelContext*& exportContext()
{
    static store::ModelContext* context = nullptr;
    return context;
}

// The background export in the status bar: what runs, cancel where allowed, and the finished file.
class ExportStatusItem : public QWidget {
public:
    explicit ExportStatusItem(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("ExportStatusItem"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_label = new QLabel(this);
        m_cancel = new QPushButton(tr("Cancel"), this);
        m_reveal = new QPushButton(tr("Show in File Manager"), this);
        for (QPushButton* b : {m_cancel, m_reveal})
            b->setFlat(true);
        layout->addWidget(m_label);
        layout->addWidget(m_cancel);
        layout->addWidget(m_reveal);
        auto& center = ExportStatusCenter::shared();
        connect(m_cancel, &QPushButton::clicked, &center, &ExportStatusCenter::cancelCurrentExport);
        connect(m_reveal, &QPushButton::clicked, &center, &ExportStatusCenter::revealCompletedExportInFileManager);
        connect(&center, &ExportStatusCenter::statusChanged, this, [this] { refresh(); });
        refresh();
    }

private:
    void refresh()
    {
        const auto& status = ExportStatusCenter::shared().status();
        setVisible(status.has_value());
        if (!status)
            return;
        using Phase = ExportStatusCenter::Status::Phase;
        switch (status->phase) {
        case Phase::exporting: m_label->setText(tr("Exporting %1…").arg(status->label)); break;
        case Phase::canceling: m_label->setText(tr("Cancelling %1…").arg(status->label)); break;
        case Phase::completed:
            m_label->setText(status->warning && !status->warning->isEmpty()
                                 ? tr("%1 exported. %2").arg(status->label, *status->warning)
                                 : tr("%1 exported.").arg(status->label));
            break;
        }
        m_cancel->setVisible(status->phase == Phase::exporting && status->allowsCancel
                             && status->kind == ExportStatusCenter::ExportKind::audioNarration);
        m_reveal->setVisible(status->phase == Phase::completed);
    }

    QLabel* m_label = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_reveal = nullptr;
};

} // namespace

void setExportModelContext(store::ModelContext* context)
{
    exportContext() = context;
}

void openExportSheet(QMainWindow& window, const WritingDocument& document, int format)
{
    auto* sheet = new DocumentExportSheet(document, DocumentExportFormat(format), &window, nullptr, exportContext());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void installExportMenus(QMainWindow& window, QMenu& fileMenu, DocumentManager& library)
{
    QPointer<QMainWindow> host(&window);
    QPointer<DocumentManager> lib(&library);
    const auto withDocument = [host, lib](auto action) {
        return [host, lib, action] {
            if (!host || !lib)
                return;
            // The copy the export works on holds what the author typed a moment ago.
            lib->flushOpenEditor();
            const auto& current = lib->currentDocument();
            if (!current) {
                QMessageBox::information(host, QObject::tr("Export"), QObject::tr("Open a document first."));
                return;
            }
            action(*host, *current);
        };
    };

    QAction* exportAction = fileMenu.addAction(SymbolIcon::icon(QStringLiteral("square.and.arrow.up")), QObject::tr("Export…"));
    exportAction->setObjectName(QStringLiteral("exportDocumentAction"));
    exportAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+E")));
    QObject::connect(exportAction, &QAction::triggered, &window, withDocument([](QMainWindow& w, const WritingDocument& d) {
                         openExportSheet(w, d, int(DocumentExportFormat::epub));
                     }));

    QMenu* quick = fileMenu.addMenu(SymbolIcon::icon(QStringLiteral("square.and.arrow.up")), QObject::tr("Quick Export"));
    quick->setObjectName(QStringLiteral("QuickExportMenu"));
    QuickExportMenu::addItems(*quick, [withDocument](DocumentExportFormat format) {
        withDocument([format](QMainWindow& w, const WritingDocument& d) { openExportSheet(w, d, int(format)); })();
    });

    auto* manager = new DocumentActionsManager(&library, exportContext(), nullptr, &window);
    manager->setAssetRoot(defaultWorkspaceAssetRoot());
    new DocumentActionsHandler(window, *manager, exportContext());
    QMenu* documentMenu = fileMenu.addMenu(QObject::tr("Document"));
    documentMenu->setObjectName(QStringLiteral("DocumentActionsMenu"));
    QObject::connect(documentMenu, &QMenu::aboutToShow, documentMenu, [documentMenu, manager, lib] {
        documentMenu->clear();
        if (lib)
            lib->flushOpenEditor();
        if (!lib || !lib->currentDocument()) {
            documentMenu->addAction(QObject::tr("No Document Open"))->setEnabled(false);
            return;
        }
        addDocumentContextMenu(*documentMenu, *manager, *lib->currentDocument());
    });

    window.statusBar()->addPermanentWidget(new ExportStatusItem(window.statusBar()));
}

} // namespace mirefell
