#pragma once

// The paginated editor: the rich-text editor's binding, commands, find and replace, paste,
// overlays and read-aloud marks over a PageContainerView, with the zoom strip and the page
// setup below the pages. Every command stays one undoable edit, and temporary marks stay
// overlays, exactly as in the continuous editor. The page setup and the zoom are kept in the
// settings "pageConfigurationData" and "paginatedEditorZoomLevel".

#include "models/writing/PageConfiguration.h"
#include "views/editor/RichTextEditor.h"

class QToolButton;
class QLabel;

namespace mirefell {

class PageContainerView;
class Settings;
class ZoomToolbarView;

class PaginatedTextEditor : public RichTextEditor {
    Q_OBJECT
public:
    // `settings` (when given) keeps the page setup and the zoom.
    explicit PaginatedTextEditor(QWidget* parent = nullptr, CommandCenter* commands = nullptr,
                                 Settings* settings = nullptr);
    ~PaginatedTextEditor() override;

    PageContainerView* container() const { return m_container; }
    ZoomToolbarView* zoomToolbar() const { return m_zoomToolbar; }
    QToolButton* pageSetupButton() const { return m_pageSetupButton; }

    const PageConfiguration& pageConfiguration() const;
    void setPageConfiguration(const PageConfiguration& configuration);
    double zoomLevel() const;
    void setZoomLevel(double zoom);

    // Opens the page setup sheet (window-modal); Apply changes the pages.
    void showPageSettings();

signals:
    void pageCountChanged(int pageCount);
    void loadingStateChanged(bool loading);

private:
    void refreshPageLabel();

    CommandCenter* m_commands;
    Settings* m_settings;
    PageContainerView* m_container;
    ZoomToolbarView* m_zoomToolbar;
    QToolButton* m_pageSetupButton;
    QLabel* m_pageLabel;
    std::vector<QMetaObject::Connection> m_pageObservers;
};

} // namespace mirefell
