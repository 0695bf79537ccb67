#pragma once
// The content column of the main window: one screen per destination. Home and the library show
// the draft list until their own screens arrive; a book's workspace shows the document editor;
// a workspace whose draft cannot be found shows "Draft Not Found".

#include <QStackedWidget>

#include <functional>

class QListWidget;
class QLabel;

namespace mirefell {

class LibraryDocumentEditor;
class MainAppView;

class MainContentView : public QStackedWidget {
    Q_OBJECT
public:
    MainContentView(MainAppView& state, QWidget* parent = nullptr);

    LibraryDocumentEditor* documentEditor() const { return m_editor; }
    // Lets a later screen take the place of home or the library (built on first show).
    void setHomeFactory(std::function<QWidget*()> factory) { m_homeFactory = std::move(factory); }
    void setLibraryFactory(std::function<QWidget*()> factory) { m_libraryFactory = std::move(factory); }
    QWidget* homeScreen() const { return m_home; }
    QWidget* libraryScreen() const { return m_libraryScreen; }
    QWidget* missingDraftPlaceholder() const { return m_missing; }
    QWidget* insightsScreen() const { return m_insights; }

    // Shows the screen of the state's destination.
    void refresh();

private:
    QWidget* buildDraftList(const QString& title, const QString& subtitle, bool recentOnly, QListWidget** list);
    void fillDraftLists();
    QWidget* buildMissingPlaceholder();
    QWidget* buildSeriesPlaceholder();

    MainAppView& m_state;
    LibraryDocumentEditor* m_editor;
    QWidget* m_home = nullptr;
    QWidget* m_libraryScreen = nullptr;
    QWidget* m_insights = nullptr;
    QWidget* m_missing;
    QWidget* m_series;
    QLabel* m_seriesTitle = nullptr;
    QListWidget* m_homeList = nullptr;
    QListWidget* m_libraryList = nullptr;
    std::function<QWidget*()> m_homeFactory;
    std::function<QWidget*()> m_libraryFactory;
};

} // namespace mirefell
