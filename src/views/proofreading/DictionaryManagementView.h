#pragma once

// The window where the author manages the custom dictionary: the learned words, filtered by a
// search, with adding, removing, clearing, importing and exporting. The words belong to
// CustomDictionaryManager; this window never stores a word itself.

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QAction;

namespace mirefell {

class CustomDictionaryManager;

class DictionaryManagementView : public QDialog {
    Q_OBJECT
public:
    explicit DictionaryManagementView(CustomDictionaryManager& manager, QWidget* parent = nullptr);

    // The words the list shows: all, or those containing the search text (case ignored).
    QStringList filteredWords() const;
    QString searchText() const;
    std::optional<QString> successMessage() const { return m_successMessage; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }

    // The choosers of files and the confirmation, replaceable so tests need no system dialog.
    // An empty path means the author cancelled.
    std::function<QString()> chooseImportFile;
    std::function<QString()> chooseExportFile;
    std::function<bool()> confirmClearAll;

    // The controls, for tests and the window's own wiring.
    QLineEdit* searchField() const { return m_searchField; }
    QLineEdit* newWordField() const { return m_newWordField; }
    QPushButton* addButton() const { return m_addButton; }
    QListWidget* wordList() const { return m_list; }
    QAction* importAction() const { return m_importAction; }
    QAction* exportAction() const { return m_exportAction; }
    QAction* clearAllAction() const { return m_clearAction; }
    QToolButton* clearSearchButton() const { return m_clearSearchButton; }
    // "list", "empty", "noResults" or "loading".
    QString contentState() const;

    void addNewWord();
    void removeWord(const QString& word);
    void clearAll();
    void importFile(const QString& path);
    void exportTo(const QString& path);

signals:
    // An import or export finished (with success or an error message shown).
    void fileOperationFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitNoResultsLine();
    void rebuild();
    void refreshHeader();
    void refreshAddButton();
    void setSuccessMessage(const QString& message);
    void setErrorMessage(const QString& message);
    void clearSuccessLater(int milliseconds);
    void clearErrorLater(int milliseconds);
    void applyColors();

    CustomDictionaryManager& m_manager;
    std::optional<QString> m_successMessage;
    std::optional<QString> m_errorMessage;

    QLabel* m_countLabel = nullptr;
    QLabel* m_matchingLabel = nullptr;
    QWidget* m_successRow = nullptr;
    QLabel* m_successIcon = nullptr;
    QLabel* m_successLabel = nullptr;
    QWidget* m_errorRow = nullptr;
    QLabel* m_errorIcon = nullptr;
    QLabel* m_errorLabel = nullptr;
    QLineEdit* m_searchField = nullptr;
    QToolButton* m_clearSearchButton = nullptr;
    QStackedWidget* m_content = nullptr;
    QWidget* m_loadingPage = nullptr;
    QWidget* m_emptyPage = nullptr;
    QWidget* m_noResultsPage = nullptr;
    QLabel* m_noResultsLabel = nullptr;
    QListWidget* m_list = nullptr;
    QLineEdit* m_newWordField = nullptr;
    QPushButton* m_addButton = nullptr;
    QToolButton* m_optionsButton = nullptr;
    QAction* m_importAction = nullptr;
    QAction* m_exportAction = nullptr;
    QAction* m_clearAction = nullptr;
    QList<QLabel*> m_symbolLabels;
};

} // namespace mirefell
