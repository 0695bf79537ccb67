#pragma once

// The paginated editor: the rich-text editor's binding, commands, find and replace, paste,
// overlays and read-aloud marks over a PageContainerView, with the zoom strip and the page
// setup below the pages. Every command stays one undoable edit, and temporary marks stay
// overlays, exactly as in the continuous editor. The zoom is kept in the setting
// "paginatedEditorZoomLevel". The page setup belongs to the document shown: the editor starts
// on the defaults, its host gives it the document's setup and keeps every change the editor
// reports (pageConfigurationChanged) with that document.

#include "models/writing/PageConfiguration.h"
#include "views/editor/RichTextEditor.h"

#include <optional>

class QFileDialog;
class QToolButton;
class QLabel;

class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace mirefell {

class PageContainerView;
class Settings;
class ZoomToolbarView;

class PaginatedTextEditor : public RichTextEditor {
    Q_OBJECT
public:
    // The pages' text goes to the host this long after the last edit (a burst goes over once), or
    // at once when a save (the autosave steady typing is due for too), a switch or quitting asks.
    static constexpr int bindingSyncDebounceMilliseconds = 800;

    // `settings` (when given) keeps the zoom.
    explicit PaginatedTextEditor(QWidget* parent = nullptr, CommandCenter* commands = nullptr,
                                 Settings* settings = nullptr);
    ~PaginatedTextEditor() override;

    // Scrolls to the top of the range's page, then selects the range.
    void navigateToAndSelectRange(TextRange range) override;

    PageContainerView* container() const { return m_container; }
    // The zoom strip floats over the bottom edge of the pages, 16 points above it.
    ZoomToolbarView* zoomToolbar() const { return m_zoomToolbar; }
    static constexpr int zoomToolbarBottomPadding = 16;
    static constexpr int zoomToolbarFadeMilliseconds = 200;
    // Shows or hides the zoom strip; `fade`: it comes and goes with a 0.2 s ease-in-out fade.
    void setZoomToolbarShown(bool shown, bool fade);
    bool isZoomToolbarShown() const { return m_zoomToolbarShown; }
    // The row under the pages: page setup and the page shown.
    QWidget* pageBar() const { return m_pageBar; }

    // A long text is still being laid out (see loadingStateChanged()).
    bool isLoading() const { return m_loading; }

    const PageConfiguration& pageConfiguration() const;
    void setPageConfiguration(const PageConfiguration& configuration);
    double zoomLevel() const;
    void setZoomLevel(double zoom);

    // Puts the stored typing font ("selectedFontName", "selectedFontSize") into what is typed
    // next, when it differs from the one last put there or when forced. The editor does it
    // itself as it is made and again 0.2 s later, whenever either setting changes, and before
    // the first key typed into an empty text (a new draft types in it from its first key).
    void applySavedTypingFontIfNeeded(bool force);

    // Opens the page setup sheet (window-modal); Apply changes the pages.
    void showPageSettings();

    // The document's title: the PDF's title and the name the export proposes.
    void setDocumentTitle(const QString& title) { m_documentTitle = title; }
    const QString& documentTitle() const { return m_documentTitle; }
    // "Export to PDF": asks where, then writes these pages as a PDF off the GUI thread; a
    // failure is shown in a message. Also what the "exportToPDF" command does in this scope.
    QFileDialog* exportWithSavePanel();
    // Whether the "exportToPDF" command of this scope reaches the editor (on by default). A host
    // screen that answers the command itself turns it off, so one command asks once.
    void setAnswersExportCommand(bool answers) { m_answersExportCommand = answers; }

signals:
    // The PDF export finished: the written path, or the failure's text.
    void pdfExportFinished(bool success, const QString& pathOrError);

    // The pages now follow another setup (Page Setup applied, or the host set one).
    void pageConfigurationChanged(const PageConfiguration& configuration);
    void pageCountChanged(int pageCount);
    // True when a long text starts loading, false once it is laid out to its end.
    void loadingStateChanged(bool loading);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshPageLabel();
    void setPagesLoading(bool loading);
    void placeZoomToolbar();

    CommandCenter* m_commands;
    Settings* m_settings;
    PageContainerView* m_container;
    ZoomToolbarView* m_zoomToolbar;
    QGraphicsOpacityEffect* m_zoomToolbarOpacity = nullptr;
    QPropertyAnimation* m_zoomToolbarFade = nullptr;
    bool m_zoomToolbarShown = true;
    QToolButton* m_pageSetupButton;
    QLabel* m_pageLabel;
    QWidget* m_pageBar;
    std::vector<QMetaObject::Connection> m_pageObservers;
    QString m_documentTitle;
    bool m_answersExportCommand = true;
    bool m_loading = false;
    std::optional<QString> m_lastTypingFontName;
    std::optional<double> m_lastTypingFontSize;
};

} // namespace mirefell
