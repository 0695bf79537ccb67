#include "views/editor/PaginatedTextEditor.h"

#include "models/writing/SubmissionPreferences.h"
#include "platform/Settings.h"
#include "platform/preferences/EditorPreferences.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/pages/PaginatedLayoutManager.h"
#include "theme/SymbolIcon.h"
#include "views/editor/PDFSavePanel.h"
#include "views/editor/PageContainerView.h"
#include "views/editor/PageSettingsView.h"
#include "views/editor/ZoomToolbarView.h"

#include <QHBoxLayout>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPointer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace mirefell {

PaginatedTextEditor::PaginatedTextEditor(QWidget* parent, CommandCenter* commands, Settings* settings)
    : RichTextEditor(new PageContainerView, parent, commands),
      m_commands(commands ? commands : &CommandCenter::shared()),
      m_settings(settings)
{
    setObjectName(QStringLiteral("PaginatedTextEditor"));
    m_container = static_cast<PageContainerView*>(textView());
    // Writing the whole book back on every keystroke would slow typing on long manuscripts.
    setPublishDelay(bindingSyncDebounceMilliseconds);
    // On the pages a find step goes to its match (page in view, match selected, keys in the
    // text), and the marks follow the text when the edit is handed over.
    find().setSelectsSteppedMatch(true);
    find().setRefindsAtHandover(true);
    // The host hears of each find operation once it has returned, on a later turn.
    find().setReportsLater(true);
    // A highlighted range is shown by its tint alone; the pages glide to it.
    setFlashesHighlightedRange(false);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("PageEditorBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 2, 8, 2);
    m_pageSetupButton = new QToolButton(bar);
    m_pageSetupButton->setText(tr("Page Setup…"));
    m_pageSetupButton->setIcon(SymbolIcon::icon(QStringLiteral("doc.text")));
    m_pageSetupButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_pageSetupButton->setAutoRaise(true);
    m_pageSetupButton->setAccessibleName(tr("Page Setup"));
    row->addWidget(m_pageSetupButton);
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(m_pageLabel);
    row->addStretch(1);
    // Over the pages rather than in the row: the strip floats above their bottom edge.
    m_zoomToolbar = new ZoomToolbarView(this);
    m_zoomToolbarOpacity = new QGraphicsOpacityEffect(m_zoomToolbar);
    m_zoomToolbarOpacity->setEnabled(false); // drawn as it is while it is not fading
    m_zoomToolbar->setGraphicsEffect(m_zoomToolbarOpacity);
    m_zoomToolbarFade = new QPropertyAnimation(m_zoomToolbarOpacity, "opacity", this);
    m_zoomToolbarFade->setDuration(zoomToolbarFadeMilliseconds);
    m_zoomToolbarFade->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_zoomToolbarFade, &QPropertyAnimation::finished, this, [this] {
        m_zoomToolbarOpacity->setEnabled(false);
        if (!m_zoomToolbarShown)
            m_zoomToolbar->hide();
    });
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_pageBar = bar;
    if (auto* column = qobject_cast<QVBoxLayout*>(layout())) {
        column->setStretch(0, 1);
        column->addWidget(bar, 0);
    }

    m_container->installEventFilter(this);
    if (m_settings)
        m_container->setZoomLevel(EditorPreferences::paginatedZoomLevel.value(*m_settings));
    m_zoomToolbar->setZoomLevel(m_container->zoomLevel());

    connect(m_pageSetupButton, &QToolButton::clicked, this, &PaginatedTextEditor::showPageSettings);
    connect(m_zoomToolbar, &ZoomToolbarView::zoomLevelChosen, m_container, &PageContainerView::setZoomLevel);
    connect(m_zoomToolbar, &ZoomToolbarView::fitToWidthRequested, m_container, &PageContainerView::fitToWidth);
    connect(m_container, &PageContainerView::zoomChanged, this, [this](double zoom) {
        m_zoomToolbar->setZoomLevel(zoom);
        if (m_settings)
            EditorPreferences::paginatedZoomLevel.setValue(*m_settings, zoom);
    });
    connect(m_container, &PageContainerView::pageCountDidChange, this, [this](int count) {
        refreshPageLabel();
        emit pageCountChanged(count);
    });
    connect(m_container, &PageContainerView::didScrollToPage, this, &PaginatedTextEditor::refreshPageLabel);
    connect(m_container, &PageContainerView::selectionDidChange, this, &PaginatedTextEditor::refreshPageLabel);
    // Loading lasts until a long text is laid out to its end: the container shows its first
    // pages (and drops its veil) before that, while the rest is laid out in batches.
    connect(m_container, &PageContainerView::loadingStateChanged, this, [this](bool loading) {
        if (loading || !m_container->layoutManager()->isProgressiveLayoutPending())
            setPagesLoading(loading);
    });
    connect(m_container, &PageContainerView::paginationFinished, this, [this] { setPagesLoading(false); });
    connect(m_container->layoutManager(), &PaginatedLayoutManager::layoutCompleted, this,
            &PaginatedTextEditor::refreshPageLabel);
    connect(m_container, &PageContainerView::removePageBreakRequested, this, &RichTextEditor::removePageBreak);

    for (const QLatin1String& name : {CommandNames::zoomFitToWidth, CommandNames::zoomIn, CommandNames::zoomOut,
                                      CommandNames::zoomReset}) {
        const QString command = name;
        m_pageObservers.push_back(m_commands->observe(command, this, [this, command](const CommandNotification& n) {
            const auto& scope = notificationScopeID();
            if (!scope || !ActiveDocumentEditorScopeStore::matches(n, *scope))
                return;
            if (command == CommandNames::zoomFitToWidth)
                m_container->fitToWidth();
            else if (command == CommandNames::zoomIn)
                m_container->zoomIn();
            else if (command == CommandNames::zoomOut)
                m_container->zoomOut();
            else
                m_container->resetZoom();
        }));
    }
    m_pageObservers.push_back(m_commands->observe(CommandNames::exportToPDF, this, [this](const CommandNotification& n) {
        const auto& scope = notificationScopeID();
        if (m_answersExportCommand && scope && ActiveDocumentEditorScopeStore::matches(n, *scope))
            exportWithSavePanel();
    }));
    refreshPageLabel();

    if (m_settings) {
        // The pages show a text put in with the stored line spacing; a change of it reaches the
        // text shown through the line-spacing command, and the texts put in after it.
        setLineSpacingMultiplier(EditorPreferences::lineSpacingMultiplier.value(*m_settings));
        // At once, so the first keys typed take it, and again once the pages have settled.
        applySavedTypingFontIfNeeded(true);
        QTimer::singleShot(200, this, [this] { applySavedTypingFontIfNeeded(true); });

        connect(m_settings, &Settings::valueChanged, this, [this](const QString& key) {
            if (key == EditorPreferences::fontName.key() || key == EditorPreferences::fontSize.key())
                applySavedTypingFontIfNeeded(false);
            else if (EditorPreferences::lineSpacingMultiplier.is(key))
                setLineSpacingMultiplier(EditorPreferences::lineSpacingMultiplier.value(*m_settings));
        });
    }
}

void PaginatedTextEditor::setPagesLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingStateChanged(loading);
}

void PaginatedTextEditor::applySavedTypingFontIfNeeded(bool force)
{
    if (!m_settings)
        return;
    const QString name = EditorPreferences::fontName.value(*m_settings);
    const double size = EditorPreferences::fontSize.value(*m_settings);
    if (!force && m_lastTypingFontName == name && m_lastTypingFontSize == size)
        return;
    // Only what is typed next: with a selection the text view has no typing style apart from
    // the selected characters, and those stay as they are.
    if (!m_container->textCursor().hasSelection())
        applyFontChange(name, size);
    // An empty text has no paragraph the stored line spacing could be shown on: the first one
    // typed takes it, as the line spacing command gives it at the typing font's size.
    if (force && lineSpacingMultiplier() != 1.0)
        setEmptyTextLineSpacing(size * (lineSpacingMultiplier() - 1));
    m_lastTypingFontName = name;
    m_lastTypingFontSize = size;
}

void PaginatedTextEditor::setZoomToolbarShown(bool shown, bool fade)
{
    const bool fading = m_zoomToolbarFade->state() == QAbstractAnimation::Running;
    if (shown == m_zoomToolbarShown && (fading ? fade : m_zoomToolbar->isVisibleTo(this) == shown))
        return;
    m_zoomToolbarShown = shown;
    const double from = m_zoomToolbarOpacity->isEnabled() ? m_zoomToolbarOpacity->opacity() : (m_zoomToolbar->isVisibleTo(this) ? 1.0 : 0.0);
    m_zoomToolbarFade->stop();
    if (!fade) {
        m_zoomToolbarOpacity->setEnabled(false);
        m_zoomToolbar->setVisible(shown);
        if (shown)
            placeZoomToolbar();
        return;
    }
    if (shown) {
        placeZoomToolbar();
        m_zoomToolbar->show();
    }
    m_zoomToolbarOpacity->setOpacity(from);
    m_zoomToolbarOpacity->setEnabled(true);
    m_zoomToolbarFade->setStartValue(from);
    m_zoomToolbarFade->setEndValue(shown ? 1.0 : 0.0);
    m_zoomToolbarFade->start();
}

void PaginatedTextEditor::placeZoomToolbar()
{
    const QRect pages = m_container->geometry();
    const int width = std::min(m_zoomToolbar->sizeHint().width(), std::max(0, pages.width() - 32));
    const int height = m_zoomToolbar->sizeHint().height();
    m_zoomToolbar->setGeometry(pages.left() + (pages.width() - width) / 2,
                               pages.bottom() + 1 - zoomToolbarBottomPadding - height, width, height);
    m_zoomToolbar->raise();
}

bool PaginatedTextEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_container && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeZoomToolbar();
    // An empty text has no character to take the typing style from, and every placing of the
    // caret (a draft put in, the caret put back) takes it from the empty paragraph again: the
    // first key typed into an empty draft gets the stored font, unless a font was chosen for it.
    const auto fontChosen = [this] {
        const QTextCharFormat typing = textView()->currentCharFormat();
        return typing.hasProperty(QTextFormat::FontPointSize) || typing.hasProperty(QTextFormat::FontFamilies);
    };
    if (watched == m_container && m_settings && document()->characterCount() <= 1 && !fontChosen()) {
        const bool typesText =
            (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->text().isEmpty())
            || (event->type() == QEvent::InputMethod
                && !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty());
        if (typesText)
            applySavedTypingFontIfNeeded(true);
    }
    return RichTextEditor::eventFilter(watched, event);
}

PaginatedTextEditor::~PaginatedTextEditor()
{
    for (const auto& connection : m_pageObservers)
        CommandCenter::removeObserver(connection);
}

const PageConfiguration& PaginatedTextEditor::pageConfiguration() const
{
    return m_container->pageConfiguration();
}

void PaginatedTextEditor::setPageConfiguration(const PageConfiguration& configuration)
{
    if (configuration == m_container->pageConfiguration())
        return;
    m_container->setPageConfiguration(configuration);
    refreshPageLabel();
    emit pageConfigurationChanged(configuration);
}

void PaginatedTextEditor::navigateToAndSelectRange(TextRange range)
{
    m_container->navigateToAndSelectRange(range);
    m_container->setFocus();
}

double PaginatedTextEditor::zoomLevel() const
{
    return m_container->zoomLevel();
}

void PaginatedTextEditor::setZoomLevel(double zoom)
{
    // The host's zoom comes back from what the pages reported: a value within a hundredth of the
    // one in force is the same zoom, and leaves the pages alone.
    if (std::abs(zoom - m_container->zoomLevel()) <= 0.01)
        return;
    m_container->setZoomLevel(zoom);
}

void PaginatedTextEditor::showPageSettings()
{
    auto* sheet = new PageSettingsView(pageConfiguration(), window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setBinding([self = QPointer(this)]() -> std::optional<PageConfiguration> {
        if (!self)
            return std::nullopt;
        return self->pageConfiguration();
    });
    connect(sheet, &PageSettingsView::applied, this, &PaginatedTextEditor::setPageConfiguration);
    sheet->open();
}

QFileDialog* PaginatedTextEditor::exportWithSavePanel()
{
    PDFExportService::ExportOptions options;
    const QString title = m_documentTitle.trimmed();
    options.title = title.isEmpty() ? tr("Untitled") : title;
    if (m_settings)
        options.author = SubmissionPreferences::authorLastName.value(*m_settings).trimmed();
    QPointer<PaginatedTextEditor> self(this);
    return PDFSavePanel::exportWithSavePanel(
        this, attributedText(), pageConfiguration(), options, [self](const Expected<QString, QString>& result) {
            if (!self)
                return;
            emit self->pdfExportFinished(bool(result), result ? *result : result.error());
            if (!result) {
                auto* box = new QMessageBox(QMessageBox::Warning, tr("Export to PDF"),
                                            tr("The PDF could not be exported."), QMessageBox::Ok, self);
                box->setInformativeText(result.error());
                box->setAttribute(Qt::WA_DeleteOnClose);
                box->open();
            }
        });
}

void PaginatedTextEditor::refreshPageLabel()
{
    const int count = m_container->pageCount();
    const int page = std::min(m_container->activePageIndex(), count - 1) + 1;
    m_pageLabel->setText(tr("Page %1 of %2").arg(page).arg(count));
    // One text view shows every page: its description says which page the caret is on, also
    // after the whole text was replaced and laid out again.
    const int caretPage = std::clamp(m_container->layoutManager()->caretPageIndex(m_container->textCursor().position()),
                                     0, std::max(count, 1) - 1)
        + 1;
    m_container->setAccessibleName(tr("Paginated document editor"));
    m_container->setAccessibleDescription(tr("Page %1 of %2").arg(caretPage).arg(std::max(count, 1)) + QStringLiteral(". ")
                                          + tr("Editable text in the paginated document editor."));
}

} // namespace mirefell
