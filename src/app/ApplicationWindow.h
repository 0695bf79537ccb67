#pragma once
// The main window as the application shows it: the window with its screens, the delegate that
// lets it close only when the document is safe, the entry that carries out outside requests,
// and every menu and feature installed on it. main() builds one; tests build the same.

#include <QObject>

#include <functional>
#include <memory>

namespace mirefell {

class ApplicationDelegate;
class ApplicationEntry;
class DocumentManager;
class MainWindow;
class ParagraphIndexDatabase;
namespace store {
class ModelContainer;
}

class ApplicationWindow {
public:
    // `quit` ends the application once leaving it is safe (QCoreApplication::quit unless a test
    // gives another).
    ApplicationWindow(DocumentManager& library, store::ModelContainer& container, std::function<void()> quit = {});
    ~ApplicationWindow();

    MainWindow& window() { return *m_window; }
    ApplicationDelegate& delegate() { return *m_delegate; }
    ApplicationEntry& entry() { return *m_entry; }
    // The paragraph index of saved books; it outlives the window.
    void setParagraphIndex(ParagraphIndexDatabase* index);

private:
    // Starts the library's background catalog load after the window's first paint.
    class FirstPaintWatch : public QObject {
    public:
        explicit FirstPaintWatch(DocumentManager& library) : m_library(library) {}
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        DocumentManager& m_library;
        bool m_seen = false;
    };

    DocumentManager* m_library = nullptr;
    // The story-bible tool windows are declared before the menus are built.
    bool m_toolWindowsInstalled = false;
    std::unique_ptr<FirstPaintWatch> m_firstPaint;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<ApplicationDelegate> m_delegate;
    std::unique_ptr<ApplicationEntry> m_entry;
};

} // namespace mirefell
