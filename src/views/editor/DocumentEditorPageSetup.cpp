/*
 * Keeps the page setup one editor screen holds in step with the stored one, the paged editor and
 * the status bar's header. The held copy comes in through restore or readWithoutStoring, goes out
 * through follow, and is replaced by take whenever the followed editor reports a change. A
 * remembered document ID tells whose setup the copy is, so startOver has to run before another
 * document's is trusted.
 */
#include "views/editor/DocumentEditorPageSetup.h"

#include "services/pages/PageConfigurationStore.h"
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
    // The cast fails for the continuous editor and for no editor at all; both fall back to the
    // held copy.
    if (auto* paged = qobject_cast<PaginatedTextEditor*>(m_screen.editor()))
        return paged->pageConfiguration();
    return m_configuration;
}

void DocumentEditorPageSetup::restore()
{
    // A screen without a document (the main window's before the library opens one) shows no
    // pages: nothing is read or stored until a document appears.
    if (m_screen.documentID().isEmpty())
        return;
    m_configuration =
        PageConfigurationStore(m_settings).restore(m_screen.documentID(), m_screen.documentTitle(), m_configuration);
    m_readFor = m_screen.documentID();
    m_read = true;
}

void DocumentEditorPageSetup::startOver()
{
    m_configuration = PageConfiguration::defaults();
    // Forgetting the document as well makes the next readWithoutStoring go to the store, even for
    // the same document.
    m_readFor.clear();
    m_read = false;
}

void DocumentEditorPageSetup::readWithoutStoring()
{
    if (m_screen.documentID().isEmpty())
        return;
    // A setup already held for this document stays, so repeated calls cost no second read.
    if (m_read && m_readFor == m_screen.documentID())
        return;
    m_configuration = PageConfigurationStore(m_settings).configuration(m_screen.documentID(), m_screen.documentTitle());
    m_readFor = m_screen.documentID();
    m_read = true;
}

void DocumentEditorPageSetup::take(const PageConfiguration& configuration)
{
    m_configuration = configuration;
    PageConfigurationStore(m_settings).store(configuration);
    showHeader();
}

void DocumentEditorPageSetup::follow(PaginatedTextEditor& paged)
{
    // Handed over before the signal is connected, so a change signal raised by this very call does
    // not reach take and get stored.
    paged.setPageConfiguration(m_configuration);
    connect(&paged, &PaginatedTextEditor::pageConfigurationChanged, this, &DocumentEditorPageSetup::take);
}

void DocumentEditorPageSetup::showHeader()
{
    const auto& header = m_configuration.headerContent;
    m_statusBar.setHeader(header.leftText, header.centerText, header.rightText, m_screen.documentTitle());
}

} // namespace mirefell
