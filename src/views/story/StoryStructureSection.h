#pragma once
// The "Story Structure" card of a book's workspace: the document's structure plans (the active
// one first, then the most recently updated) with their completion, preview and update time;
// "Choose Structure" and each row open the planner window through the launch coordinator; each
// row's menu renames, duplicates, activates or deletes its plan. A change the store refuses is
// taken back and reported in the card's error line.

#include "theme/NativeSurface.h"

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <map>

class QAbstractButton;
class QVBoxLayout;

namespace mirefell {

class StoryStructurePlan;
class StoryStructurePlanning;
class ThemeLabel;
namespace store {
class ModelContext;
}

class StoryStructureSection : public NativeSurface {
    Q_OBJECT
public:
    StoryStructureSection(store::ModelContext& context, const QString& documentId, QWidget* parent = nullptr);

    StoryStructurePlanning* planning() const { return m_planning; }
    QString subtitleText() const;

    // The actions of a row's menu, as the menu runs them.
    void openPlan(StoryStructurePlan& plan);
    void chooseStructure();
    void startRenaming(StoryStructurePlan& plan);
    void askToDelete(StoryStructurePlan& plan);

    // ---- what tests and screenshots look at ----------------------------------------------------
    QAbstractButton* chooseStructureButton() const { return m_choose; }
    QWidget* emptyNote() const { return m_emptyNote; }
    ThemeLabel* errorLine() const { return m_error; }
    // Row buttons and menu buttons by plan id; the shown plan ids in order.
    QAbstractButton* rowButton(const QString& planId) const;
    QAbstractButton* menuButton(const QString& planId) const;
    QStringList shownPlanIds() const { return m_order; }
    // The texts of a row, top to bottom (title line, completion, preview, update time).
    QStringList rowTexts(const QString& planId) const;
    QDialog* renamePrompt() const { return m_renameDialog; }
    QLineEdit* renameField() const { return m_renameField; }
    QMessageBox* deleteConfirmation() const { return m_deleteDialog; }

    // Runs while rows with an update time are shown, to the next moment one of them changes.
    const QTimer& relativeTimeClock() const { return m_clock; }

signals:
    void refreshed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    // Rewrites the rows' update times that read differently now and sets the clock for the next.
    void refreshTimes();
    QWidget* buildRow(StoryStructurePlan& plan, QWidget* parent);
    void showMenu(StoryStructurePlan& plan, QAbstractButton* anchor);

    StoryStructurePlanning* m_planning;
    ThemeLabel* m_subtitle = nullptr;
    ThemeLabel* m_error = nullptr;
    QAbstractButton* m_choose = nullptr;
    QWidget* m_rows = nullptr;
    QWidget* m_emptyNote = nullptr;
    std::map<QString, QAbstractButton*> m_rowButtons;
    std::map<QString, QAbstractButton*> m_menuButtons;
    std::map<QString, QStringList> m_rowTexts;
    QStringList m_order;
    struct UpdateTime {
        QString planId;
        QDateTime date;
        QPointer<ThemeLabel> label;
    };
    std::vector<UpdateTime> m_updateTimes;
    QTimer m_clock;
    QPointer<QMenu> m_menu;
    QPointer<QDialog> m_renameDialog;
    QPointer<QLineEdit> m_renameField;
    QPointer<QMessageBox> m_deleteDialog;
};

} // namespace mirefell
