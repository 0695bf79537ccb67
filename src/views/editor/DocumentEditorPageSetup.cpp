#include "views/editor/DocumentEditorPageSetup.h"

#include "services/pages/DocumentPageConfigurationStore.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/ManuscriptStatusBar.h"
#include "views/editor/PaginatedTextEditor.h"

namespace mirefell {

DocumentEditorPageSetup::DocumentEditorPageSetup(DocumentEditorView& screen, Settings& settings,
                                                 ManuscriptStatusBar& statusBar)
    : QObject(&screen), m_screen(screen), m_settings(settings), m_statusBar(statusBar)
{
    setObjectName(QStringLiteral("PageSetup"));
}

PageConfiguration DocumentEditorPageSetup::laidOutConfiguration() const
{
    if (auto* paged = qobject_cast<PaginatedTextEditor*>(m_screen.editor()))
        return paged->pageConfiguration();
    return m_configuration;
}

void DocumentEditorPageSetup::restore()
{
    DocumentPageConfigurationStore pages(m_settings);
    pages.migrateStoredConfigurationsOnce();
    m_configuration = DocumentPageConfigurationStore::repairedConfiguration(
        pages.configuration(m_screen.documentID(), m_screen.documentTitle()));
    // Kept at once: the setup a document starts from is its own from now on.
    pages.store(m_screen.documentID(), m_configuration);
    pages.removeObsoleteKey();
}

void DocumentEditorPageSetup::take(const PageConfiguration& configuration)
{
    m_configuration = configuration;
    DocumentPageConfigurationStore(m_settings).store(m_screen.documentID(), configuration);
    showHeader();
}

void DocumentEditorPageSetup::follow(PaginatedTextEditor& paged)
{
    paged.setPageConfiguration(m_configuration);
    connect(&paged, &PaginatedTextEditor::pageConfigurationChanged, this, &DocumentEditorPageSetup::take);
}

void DocumentEditorPageSetup::showHeader()
{
    const auto& header = m_configuration.headerContent;
    m_statusBar.setHeader(header.leftText, header.centerText, header.rightText, m_screen.documentTitle());
}

} // namespace mirefell
