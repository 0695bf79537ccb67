#pragma once
// The planner of one document's structure plans, the content of its story-structure window: a
// template picker to start a plan, the plan editor (a sidebar of the template's sections and a
// detail area of field answers or story cards, saved on every change), a "Plans" menu to switch,
// start and delete plans, and the empty worksheet saved as a PDF where the author chooses. It
// takes up the launch coordinator's requests for its own document, each once.

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace mirefell {

class StoryStructurePlan;
class StoryStructurePlanning;
struct StoryStructureTemplate;
class ThemeLabel;
namespace store {
class ModelContext;
}

class StoryStructurePlannerView : public QWidget {
    Q_OBJECT
public:
    enum class Screen { templatePicker, planEditor, templateUnavailable };

    StoryStructurePlannerView(store::ModelContext& context, const QString& documentId, bool showsDismissButton = false,
                              bool opensTemplatePicker = false, std::optional<QString> initialPlanID = std::nullopt,
                              QWidget* parent = nullptr);
    ~StoryStructurePlannerView() override;

    StoryStructurePlanning* planning() const { return m_planning; }
    StoryStructurePlan* selectedPlan() const;
    const std::optional<QString>& selectedPlanID() const { return m_selectedPlanID; }
    bool isExporting() const { return m_isExporting; }
    Screen screen() const;
    QString navigationTitle() const;

    // The planner's operations (the picker, the "Plans" menu and the dialogs run these).
    void createPlan(const StoryStructureTemplate& storyTemplate);
    void select(StoryStructurePlan& plan);
    void selectSection(const QString& sectionId);
    void printWorksheet(const StoryStructureTemplate& storyTemplate);
    void exportWorksheet(const StoryStructureTemplate& storyTemplate, const QString& destination);
    void showTemplatePicker();
    void askToDelete(StoryStructurePlan& plan);

    // ---- what tests and screenshots look at ----------------------------------------------------
    QAbstractButton* templateCard(const QString& templateId) const;
    QToolButton* plansButton() const { return m_plansButton; }
    QAbstractButton* doneButton() const { return m_done; }
    QMenu* plansMenu() const;
    QListWidget* sectionList() const { return m_sections; }
    QPlainTextEdit* answerEditor(const QString& fieldId) const;
    ThemeLabel* completionLine() const { return m_completion; }
    QPushButton* worksheetButton() const { return m_worksheet; }
    QAbstractButton* learnButton() const { return m_learn; }
    QAbstractButton* addCardButton() const { return m_addCard; }
    // The card boxes' controls by card id.
    QLineEdit* cardTitleField(const QString& cardId) const;
    QPlainTextEdit* cardDetailEditor(const QString& cardId) const;
    QAbstractButton* cardButton(const QString& cardId, const QString& name) const; // "moveUp", "moveDown", "delete"
    QStringList shownCardIds() const { return m_cardOrder; }
    QString shownSectionTitle() const;
    ThemeLabel* errorLine() const { return m_error; }
    QFileDialog* savePanel() const { return m_savePanel; }
    QMessageBox* deleteConfirmation() const { return m_deleteDialog; }
    QMessageBox* exportAlert() const { return m_exportAlert; }

signals:
    void refreshed();
    void exportFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void takeUpRequests();
    void setSelectedPlanID(std::optional<QString> planId);
    void refresh();
    void rebuildPicker();
    void syncEditor();
    void rebuildDetail();
    void updateCompletion();
    void updateWorksheetButton();
    void deletePlan(const QString& planId);
    void showExportError();
    QWidget* buildFieldBlock(StoryStructurePlan& plan, const QString& fieldId, const QString& label,
                             const QString& placeholder, QWidget* parent);
    QWidget* buildCardBox(StoryStructurePlan& plan, int position, int count, QWidget* parent);

    StoryStructurePlanning* m_planning;
    bool m_showsDismissButton;
    std::optional<QString> m_selectedPlanID;
    std::optional<QString> m_selectedSectionID;
    bool m_showingTemplatePicker;
    bool m_isExporting = false;
    std::optional<QString> m_exportError;

    ThemeLabel* m_title = nullptr;
    ThemeLabel* m_error = nullptr;
    QToolButton* m_plansButton = nullptr;
    QAbstractButton* m_done = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_picker = nullptr;
    QWidget* m_editor = nullptr;
    QWidget* m_placeholder = nullptr;
    std::map<QString, QAbstractButton*> m_templateCards;
    ThemeLabel* m_planHeading = nullptr;
    QListWidget* m_sections = nullptr;
    QScrollArea* m_detailScroll = nullptr;
    QWidget* m_detail = nullptr;
    ThemeLabel* m_completion = nullptr;
    QPushButton* m_worksheet = nullptr;
    QAbstractButton* m_learn = nullptr;
    QAbstractButton* m_addCard = nullptr;
    std::map<QString, QPlainTextEdit*> m_answerEditors;
    std::map<QString, QWidget*> m_cardBoxes;
    QStringList m_cardOrder;
    // What the detail area was built for; a change of any of these rebuilds it.
    QString m_builtPlanId;
    QString m_builtSectionId;
    QStringList m_builtCards;
    QPointer<QFileDialog> m_savePanel;
    QPointer<QMessageBox> m_deleteDialog;
    QPointer<QMessageBox> m_exportAlert;
    bool m_syncing = false;
};

} // namespace mirefell
