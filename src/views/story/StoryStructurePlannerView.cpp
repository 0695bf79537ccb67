/*
 * Shows one document's story-structure plans on one of three stacked pages: the template picker,
 * the editor with its section list, or a notice for a plan whose template is gone. The picker flag
 * and the selected plan decide the page; user actions and launch requests change these and end in
 * refresh(), which picks the page and lets syncEditor() update the texts in place or rebuild the
 * section. Edits go straight to the planning object, whose changed signal leads back to refresh().
 * Handlers that outlive a call keep a plan's ID and look the plan up again when they run.
 */
#include "views/story/StoryStructurePlannerView.h"

#include "models/story/StoryStructurePlan.h"
#include "models/story/StoryStructureTemplateCatalog.h"
#include "services/export/StoryStructureWorksheetPDFExporter.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/story/StoryStructurePlannerLaunchCoordinator.h"
#include "viewmodels/story/StoryStructurePlanning.h"
#include "views/components/RoundedBox.h"
#include "views/export/ExportFolder.h"
#include "views/export/ExportSavePanel.h"
#include "views/story/StoryPlanButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace mirefell {

namespace {

namespace PC = AppTheme::Colors;
namespace PT = AppTheme::Typography;

// A template of the picker: the whole card is one button.
class TemplateCardButton : public StoryPlanButton {
public:
    using StoryPlanButton::StoryPlanButton;
    // The summary on a card wraps, so a narrower card has to be taller. Both overrides pass on the
    // layout's answer; -1 is Qt's sign for no preferred height.
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    int heightForWidth(int w) const override { return layout() ? layout()->totalHeightForWidth(w) : -1; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.fillPath(path, PC::backgroundPrimary.resolve(this));
        // No outline of its own; only keyboard focus is ringed.
        if (hasFocus()) {
            // The painter has no brush set, so drawPath() strokes the ring and leaves the fill
            // inside it as it is.
            p.setPen(QPen(PC::accent.resolve(this), 2));
            p.drawPath(path);
        }
    }
};

// The one-pixel rule above the bottom row, in the theme's separator colour for the current
// appearance.
class PlannerSeparator : public QWidget {
public:
    explicit PlannerSeparator(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), PC::divider.resolve(this));
    }
};

// The page of the detail area and of the template picker: the secondary background, worked out
// at every paint so it follows a change of appearance.
class PlannerSectionPage : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), PC::backgroundSecondary.resolve(this));
    }
};

// The look of every answer and card editor: primary background, a thin rounded outline. The
// colours come from `palette` (the planner's), never from the editor itself: its style sheet
// sets its own palette, which would keep the colours of the appearance it was first styled in.
void paintEditor(QPlainTextEdit* editor, const QPalette& palette)
{
    const QColor background = PC::backgroundPrimary.resolve(palette);
    const QColor outline = PC::divider.resolve(palette);
    // HexArgb keeps the alpha, which a plain name() would drop: white at half opacity becomes
    // #80ffffff, a form style sheets read as alpha first.
    editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 8px; }")
                              .arg(background.name(QColor::HexArgb), outline.name(QColor::HexArgb)));
}

void styleEditor(QPlainTextEdit* editor, int minimumHeight, const QPalette& palette)
{
    // A floor and no ceiling: the page's trailing stretch takes the slack, not the editors.
    editor->setMinimumHeight(minimumHeight);
    editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Tab moves on to the next field instead of typing a tab character, so the page can be walked
    // through by keyboard.
    editor->setTabChangesFocus(true);
    editor->setFrameShape(QFrame::NoFrame);
    editor->document()->setDocumentMargin(6);
    // This mark is what changeEvent() looks for; an editor without it would keep its old colours
    // after a change of appearance.
    editor->setProperty("plannerEditor", true);
    paintEditor(editor, palette);
}

void setEditorText(QPlainTextEdit* editor, const QString& text)
{
    // When the user's own typing comes back through refresh(), the texts are equal and the editor
    // is left alone. setPlainText() would send the cursor to the start and drop the undo history
    // in the middle of a word.
    if (editor->toPlainText() == text)
        return;
    // Without the block, textChanged would fire and the text just read from the plan would be
    // written back to it as an edit.
    const QSignalBlocker block(editor);
    editor->setPlainText(text);
}

} // namespace

// The initial plan ID is stored as given, without going through setSelectedPlanID(), so no section
// is selected yet; syncEditor() and rebuildDetail() then fall back to the template's first
// section. An ID that matches no plan does no harm, as selectedPlan() falls back too.
StoryStructurePlannerView::StoryStructurePlannerView(store::ModelContext& context, const QString& documentId,
                                                     bool showsDismissButton, bool opensTemplatePicker,
                                                     std::optional<QString> initialPlanID, QWidget* parent)
    : QWidget(parent),
      m_planning(new StoryStructurePlanning(context, documentId, this)),
      m_showsDismissButton(showsDismissButton),
      m_selectedPlanID(std::move(initialPlanID)),
      m_showingTemplatePicker(opensTemplatePicker)
{
    setObjectName(QStringLiteral("StoryStructurePlannerView"));
    setMinimumSize(520, 420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("plannerToolbar"));
    auto* bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(16, 8, 16, 8);
    bar->setSpacing(8);
    if (m_showsDismissButton) {
        auto* done = new StyledButton(tr("Done"), SecondaryButtonStyle{}, toolbar);
        done->setObjectName(QStringLiteral("doneButton"));
        // Closes the window the view sits in, which is the view itself when it has no parent
        // window.
        connect(done, &QPushButton::clicked, this, [this] { window()->close(); });
        m_done = done;
        bar->addWidget(done);
    }
    m_title = new ThemeLabel(QString(), PC::textPrimary, PT::headlineSemibold(), toolbar);
    m_title->setObjectName(QStringLiteral("plannerTitle"));
    bar->addWidget(m_title, 1);
    m_plansButton = new QToolButton(toolbar);
    m_plansButton->setObjectName(QStringLiteral("plansMenuButton"));
    m_plansButton->setText(tr("Plans"));
    m_plansButton->setIcon(SymbolIcon::icon(QStringLiteral("rectangle.stack")));
    m_plansButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_plansButton->setPopupMode(QToolButton::InstantPopup);
    // setMenu() does not take ownership, so the menu gets the button as its parent to be deleted
    // with it.
    m_plansButton->setMenu(new QMenu(m_plansButton));
    m_plansButton->menu()->setObjectName(QStringLiteral("plansMenu"));
    // The menu is built afresh each time it opens, so its marks follow the plans' flags.
    connect(m_plansButton->menu(), &QMenu::aboutToShow, this, [this] {
        QMenu* menu = m_plansButton->menu();
        menu->clear();
        for (StoryStructurePlan* plan : m_planning->plans()) {
            // The action keeps the ID rather than the pointer: the plan may be gone by the time
            // the entry is chosen, and the lookup then finds nothing to select.
            const QString planId = plan->id();
            menu->addAction(SymbolIcon::icon(plan->isActive() ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle")),
                            plan->displayTitle(), this, [this, planId] {
                                if (StoryStructurePlan* p = m_planning->plan(planId))
                                    select(*p);
                            });
        }
        menu->addSeparator();
        menu->addAction(SymbolIcon::icon(QStringLiteral("plus")), tr("New Plan"), this, [this] { showTemplatePicker(); });
        menu->addAction(SymbolIcon::icon(QStringLiteral("trash")), tr("Delete Plan"), this, [this] {
            // Deletion concerns the plan on show, whichever entry of the menu carries the mark.
            if (StoryStructurePlan* plan = selectedPlan())
                askToDelete(*plan);
        });
    });
    bar->addWidget(m_plansButton);
    column->addWidget(toolbar);

    m_error = new ThemeLabel(QString(), PC::error, PT::caption(), this);
    m_error->setObjectName(QStringLiteral("plannerError"));
    m_error->setContentsMargins(16, 0, 16, 4);
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);
    connect(m_planning, &StoryStructurePlanning::failed, this, [this](const QString& message) {
        m_error->setText(message);
        m_error->show();
        // What the editors show goes back to what is stored.
        syncEditor();
    });

    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack, 1);

    // The template picker.
    auto* pickerScroll = new QScrollArea(m_stack);
    pickerScroll->setObjectName(QStringLiteral("templatePicker"));
    pickerScroll->setWidgetResizable(true);
    pickerScroll->setFrameShape(QFrame::NoFrame);
    m_picker = pickerScroll;
    // rebuildPicker() puts its page into m_picker, so the scroll area has to be assigned first.
    // The cards are built this once; later refreshes only bring the page to the front.
    rebuildPicker();
    m_stack->addWidget(m_picker);

    // The plan editor: sections on the left, the chosen section on the right.
    auto* splitter = new QSplitter(Qt::Horizontal, m_stack);
    splitter->setObjectName(QStringLiteral("planEditor"));
    splitter->setChildrenCollapsible(false);
    auto* sidebar = new QWidget(splitter);
    auto* sideColumn = new QVBoxLayout(sidebar);
    sideColumn->setContentsMargins(12, 12, 12, 12);
    sideColumn->setSpacing(6);
    m_planHeading = new ThemeLabel(QString(), PC::textTertiary, PT::captionSemibold(), sidebar);
    m_planHeading->setObjectName(QStringLiteral("planHeading"));
    sideColumn->addWidget(m_planHeading);
    m_sections = new QListWidget(sidebar);
    m_sections->setObjectName(QStringLiteral("sectionList"));
    m_sections->setFrameShape(QFrame::NoFrame);
    sideColumn->addWidget(m_sections, 1);
    connect(m_sections, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        // The item is null when the list is cleared. While m_syncing is set, syncEditor() itself
        // is filling the list or moving the selection; taken as a click, that would start a second
        // refresh inside the first.
        if (item && !m_syncing)
            selectSection(item->data(Qt::UserRole).toString());
    });
    sidebar->setMinimumWidth(180);
    m_detailScroll = new QScrollArea(splitter);
    m_detailScroll->setObjectName(QStringLiteral("sectionDetail"));
    m_detailScroll->setWidgetResizable(true);
    m_detailScroll->setFrameShape(QFrame::NoFrame);
    // With the bar always there, the page keeps its width, and its texts their line breaks, when
    // the content grows past the viewport.
    m_detailScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    splitter->addWidget(sidebar);
    splitter->addWidget(m_detailScroll);
    // Index 1 is the detail area: it takes the extra width when the window grows, while the
    // sidebar keeps its own.
    splitter->setStretchFactor(1, 1);
    // These work as proportions more than as fixed widths: they add up to 760, while the view
    // starts at 680.
    splitter->setSizes({200, 560});
    m_editor = splitter;
    m_stack->addWidget(m_editor);

    // A plan whose template is gone.
    auto* placeholder = new QWidget(m_stack);
    placeholder->setObjectName(QStringLiteral("templateUnavailable"));
    auto* placeholderColumn = new QVBoxLayout(placeholder);
    placeholderColumn->addStretch(1);
    auto* warning = new SymbolView(QStringLiteral("exclamationmark.triangle"), 36, PC::textSecondary, placeholder);
    placeholderColumn->addWidget(warning, 0, Qt::AlignHCenter);
    auto* heading = new ThemeLabel(tr("Template Unavailable"), PC::textPrimary, PT::headlineSemibold(), placeholder);
    heading->setAlignment(Qt::AlignCenter);
    placeholderColumn->addWidget(heading);
    auto* description = new ThemeLabel(tr("This saved plan uses a template that is no longer bundled with Mirefell."),
                                       PC::textSecondary, PT::bodySmall(), placeholder);
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    placeholderColumn->addWidget(description);
    placeholderColumn->addStretch(1);
    m_placeholder = placeholder;
    m_stack->addWidget(m_placeholder);

    auto& coordinator = StoryStructurePlannerLaunchCoordinator::shared();
    connect(&coordinator, &StoryStructurePlannerLaunchCoordinator::templatePickerDocumentIDsChanged, this, [this] {
        // The signal does not say which document it is about, and other planners may hear it too,
        // so the view acts only when its own document is in the list.
        if (StoryStructurePlannerLaunchCoordinator::shared().templatePickerDocumentIDs().contains(m_planning->documentId())) {
            StoryStructurePlannerLaunchCoordinator::shared().consumeTemplatePickerRequest(m_planning->documentId());
            m_showingTemplatePicker = true;
            refresh();
        }
    });
    connect(&coordinator, &StoryStructurePlannerLaunchCoordinator::selectedPlanIDsChanged, this, [this] {
        // An empty result means there is no plan request for this document, and the view stays as
        // it is.
        if (auto planId = StoryStructurePlannerLaunchCoordinator::shared().consumeSelectedPlanRequest(m_planning->documentId())) {
            // The flag goes down first because setSelectedPlanID() ends in refresh(), which would
            // otherwise still show the picker.
            m_showingTemplatePicker = false;
            setSelectedPlanID(*planId);
        }
    });
    // Connected only now that all three pages exist, since refresh() reaches into the title, the
    // stack and the editor.
    connect(m_planning, &StoryStructurePlanning::changed, this, &StoryStructurePlannerView::refresh);
    resize(680, 560);
    // Shows the starting state. Requests already waiting in the coordinator are not read here but
    // in showEvent().
    refresh();
}

StoryStructurePlannerView::~StoryStructurePlannerView() = default;

void StoryStructurePlannerView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The editors' colours are set as values: they are worked out again for the new appearance.
    if (event->type() == QEvent::PaletteChange)
        for (QPlainTextEdit* editor : findChildren<QPlainTextEdit*>())
            if (editor->property("plannerEditor").toBool())
                paintEditor(editor, palette());
}

void StoryStructurePlannerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A view can be shown more than once, for example after being hidden, and looks for waiting
    // requests each time. With none waiting this comes down to a refresh.
    takeUpRequests();
}

void StoryStructurePlannerView::takeUpRequests()
{
    auto& coordinator = StoryStructurePlannerLaunchCoordinator::shared();
    const QString& documentId = m_planning->documentId();
    // Both requests are consumed on every pass, even when the plan request wins below, so a picker
    // request that lost is not left to come up at the next show.
    if (coordinator.consumeTemplatePickerRequest(documentId))
        m_showingTemplatePicker = true;
    // A plan request wins over a picker request that came with it.
    if (auto planId = coordinator.consumeSelectedPlanRequest(documentId)) {
        m_showingTemplatePicker = false;
        setSelectedPlanID(*planId);
    }
    // With no ID set, selectedPlan() gives the active plan or the first one. Its ID is pinned
    // here, so the view stays on that plan even if another one becomes active later.
    if (!m_selectedPlanID)
        if (StoryStructurePlan* plan = selectedPlan())
            setSelectedPlanID(plan->id());
    // setSelectedPlanID() refreshes by itself; this call covers the passes on which it was not
    // reached, such as a picker request on its own.
    refresh();
}

// Resolves the plan to show, in the order chosen ID, active plan, first plan. With plans A, B
// (active) and C, the ID of C gives C; no ID, or the ID of a deleted plan, gives B; were B not
// active, it would give A. Null means there are no plans at all.
StoryStructurePlan* StoryStructurePlannerView::selectedPlan() const
{
    const auto plans = m_planning->plans();
    if (m_selectedPlanID)
        for (StoryStructurePlan* plan : plans)
            if (plan->id() == *m_selectedPlanID)
                return plan;
    for (StoryStructurePlan* plan : plans)
        if (plan->isActive())
            return plan;
    return plans.empty() ? nullptr : plans.front();
}

// The picker also appears without its flag when there is no plan to show, so callers need not set
// the flag after the last plan is deleted. Otherwise the plan's template decides between the
// editor and the notice.
StoryStructurePlannerView::Screen StoryStructurePlannerView::screen() const
{
    StoryStructurePlan* plan = selectedPlan();
    if (m_showingTemplatePicker || !plan)
        return Screen::templatePicker;
    return plan->templateDefinition() ? Screen::planEditor : Screen::templateUnavailable;
}

QString StoryStructurePlannerView::navigationTitle() const
{
    return screen() == Screen::templatePicker ? tr("Choose a Structure") : tr("Story Structure");
}

// Makes a plan the selected one and refreshes. Choosing the same ID again keeps the section the
// user is on; a different ID goes back to the first section.
void StoryStructurePlannerView::setSelectedPlanID(std::optional<QString> planId)
{
    // Compared before the assignment below, after which the two could no longer be told apart.
    const bool changed = m_selectedPlanID != planId;
    m_selectedPlanID = std::move(planId);
    if (changed) {
        // A plan always opens at its first section.
        m_selectedSectionID.reset();
        // selectedPlan() already sees the new ID, and for an empty one it gives the fallback plan,
        // so the section belongs to the plan that will be on show. Without a template or sections
        // the section ID stays empty.
        if (StoryStructurePlan* plan = selectedPlan())
            if (const auto t = plan->templateDefinition(); t && !t->sections.empty())
                m_selectedSectionID = t->sections.front().id;
    }
    // Needed even when the ID is unchanged, because callers lower the picker flag just before and
    // rely on this call to switch the page.
    refresh();
}

void StoryStructurePlannerView::selectSection(const QString& sectionId)
{
    if (m_selectedSectionID == sectionId)
        return;
    // refresh() reaches syncEditor(), which finds that the page was built for another section and
    // rebuilds it.
    m_selectedSectionID = sectionId;
    refresh();
}

void StoryStructurePlannerView::showTemplatePicker()
{
    // The selected plan is kept. The flag stays up until a plan is created, chosen through
    // select() or asked for by a launch request.
    m_showingTemplatePicker = true;
    refresh();
}

void StoryStructurePlannerView::createPlan(const StoryStructureTemplate& storyTemplate)
{
    StoryStructurePlan* plan = m_planning->createPlan(storyTemplate);
    // On failure the picker flag is left up, so the user stays among the templates and can try
    // again.
    if (!plan) {
        refresh();
        return;
    }
    m_showingTemplatePicker = false;
    // With the ID cleared, setSelectedPlanID() is sure to see a change and opens the new plan at
    // its first section.
    m_selectedPlanID.reset();
    setSelectedPlanID(plan->id());
}

void StoryStructurePlannerView::select(StoryStructurePlan& plan)
{
    // Choosing a plan does more than show it: it is also handed to activate(), while the menu's
    // marks and the fallback in selectedPlan() go by isActive().
    m_planning->activate(plan);
    m_showingTemplatePicker = false;
    setSelectedPlanID(plan.id());
}

void StoryStructurePlannerView::askToDelete(StoryStructurePlan& plan)
{
    // One question at a time: a further call is ignored while the box is up.
    if (m_deleteDialog && m_deleteDialog->isVisible())
        return;
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Delete story structure?"),
                                tr("This permanently deletes this plan and its answers. Your manuscript and other saved "
                                   "plans are unchanged."),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("deleteStoryStructureConfirmation"));
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* remove = box->addButton(tr("Delete ") + plan.templateName(), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("deleteButton"));
    QPushButton* cancel = box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Return and Escape both end on Cancel, so deleting takes a deliberate choice of the other
    // button.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // open() does not wait for the answer, and the plan may be gone by the time it comes. Only the
    // ID is kept, and deletePlan() looks it up again.
    const QString planId = plan.id();
    connect(box, &QMessageBox::finished, this, [this, box, remove, planId] {
        // The clicked button is compared because, with buttons added by hand, the result code of
        // finished does not tell them apart. Closing the box in another way deletes nothing.
        if (box->clickedButton() == remove)
            deletePlan(planId);
    });
    m_deleteDialog = box;
    box->open();
}

void StoryStructurePlannerView::deletePlan(const QString& planId)
{
    StoryStructurePlan* plan = m_planning->plan(planId);
    if (!plan)
        return;
    StoryStructurePlan* next = nullptr;
    // Besides deleting, the call hands back through next the plan to go on with. On failure the
    // selection is left as it was.
    if (!m_planning->deletePlan(*plan, &next)) {
        refresh();
        return;
    }
    // The pointer to the deleted plan is not used from here on. If next is null, the ID stays
    // empty and selectedPlan() falls back; when no plan is left, refresh() therefore shows the
    // picker.
    m_selectedPlanID.reset();
    setSelectedPlanID(next ? std::optional<QString>(next->id()) : std::nullopt);
}

void StoryStructurePlannerView::printWorksheet(const StoryStructureTemplate& storyTemplate)
{
    // Neither a second panel nor a panel during a running export: the call is simply ignored.
    if ((m_savePanel && m_savePanel->isVisible()) || m_isExporting)
        return;
    auto* panel = new ExportSavePanel(this, tr("Save Empty Worksheet"), QString(), tr("PDF (*.pdf)"),
                                      {QStringLiteral("pdf")});
    panel->setObjectName(QStringLiteral("saveEmptyWorksheetPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // The panel starts where the last export went (else the documents folder, or home when
    // there is none), never in the folder the application happened to be launched from.
    const QFileInfo start(ExportFolder::startPath(StoryStructureWorksheetPDFExporter::proposedFileName(storyTemplate)));
    // The folder of the start path may no longer exist, so it is checked before the panel is sent
    // there.
    panel->setDirectory(QFileInfo(start.absolutePath()).isDir() ? start.absolutePath() : QDir::homePath());
    panel->selectFile(start.fileName());
    // The panel stays open after this function returns, and the caller's template may be a local
    // that ends with its handler, so the lambda carries a copy.
    const StoryStructureTemplate chosen = storyTemplate;
    connect(panel, &QFileDialog::fileSelected, this, [this, chosen](const QString& path) {
        if (path.isEmpty())
            return;
        // Done before the export starts, so the folder is remembered even if writing the file then
        // fails.
        ExportFolder::remember(path);
        exportWorksheet(chosen, path);
    });
    m_savePanel = panel;
    panel->open();
}

void StoryStructurePlannerView::exportWorksheet(const StoryStructureTemplate& storyTemplate, const QString& destination)
{
    // Asked again here because printWorksheet() made its check before the panel opened, and time
    // has passed since.
    if (m_isExporting)
        return;
    // The flag is set here and cleared in the finished handler, both on the GUI thread; the worker
    // never touches it, so it needs no lock.
    m_isExporting = true;
    updateWorksheetButton();
    // The PDF is laid out and the file written off the GUI thread.
    auto* watcher = new QFutureWatcher<Expected<void, QString>>(this);
    // Connected before setFuture(), so that a job that ends at once is not missed. With the view
    // as context, the handler runs on the GUI thread and is dropped if the view goes first.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        const auto result = watcher->result();
        watcher->deleteLater();
        m_isExporting = false;
        if (!result) {
            m_exportError = result.error();
            showExportError();
        }
        // The section page may have been rebuilt during the export, so the update goes to
        // whichever button is there now, or to none.
        updateWorksheetButton();
        // Sent after success and failure alike, and with m_isExporting already cleared, so a
        // receiver can start the next export.
        emit exportFinished();
    });
    // The job holds its own copies of the template and the path and nothing of the view, so it can
    // run to its end even when the view is closed meanwhile.
    watcher->setFuture(QtConcurrent::run([storyTemplate, destination] {
        return StoryStructureWorksheetPDFExporter::exportTo(storyTemplate, destination);
    }));
}

void StoryStructurePlannerView::showExportError()
{
    // Without a stored error there is nothing to show, and an alert already on screen is not
    // doubled.
    if (!m_exportError || (m_exportAlert && m_exportAlert->isVisible()))
        return;
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Worksheet Export"), *m_exportError, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("worksheetExportAlert"));
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The message is kept for as long as the alert is up and dropped once it is dismissed.
    connect(box, &QMessageBox::finished, this, [this] { m_exportError.reset(); });
    m_exportAlert = box;
    box->open();
}

// Brings the widgets into line with the present state. It may be called at any time and as often
// as needed: syncEditor() rebuilds the section only when its layout has changed, so typing does
// not cost the user the focus.
void StoryStructurePlannerView::refresh()
{
    // This only hides the line; showing it is left to the handler of the failed signal, which has
    // the message.
    if (!m_planning->errorMessage())
        m_error->hide();
    m_title->setText(navigationTitle());
    const Screen shown = screen();
    // Hidden on the picker and when there are no plans. It stays on the page for a missing
    // template, where the menu is the way to another plan or to deleting this one.
    m_plansButton->setVisible(!m_showingTemplatePicker && selectedPlan());
    switch (shown) {
    case Screen::templatePicker: m_stack->setCurrentWidget(m_picker); break;
    case Screen::templateUnavailable: m_stack->setCurrentWidget(m_placeholder); break;
    case Screen::planEditor:
        m_stack->setCurrentWidget(m_editor);
        syncEditor();
        break;
    }
    emit refreshed();
}

void StoryStructurePlannerView::rebuildPicker()
{
    // The page has no parent at first; the scroll area takes ownership of it at the end of the
    // function.
    auto* page = new PlannerSectionPage;
    page->setObjectName(QStringLiteral("pickerPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* intro = new ThemeLabel(tr("Choose a flexible structure to shape this manuscript. Starting a new plan preserves "
                                    "your existing plans as alternatives."),
                                 PC::textSecondary, PT::bodySmall(), page);
    intro->setWordWrap(true);
    intro->setContentsMargins(0, 0, 0, 8);
    column->addWidget(intro);
    for (const StoryStructureTemplate& t : StoryStructureTemplateCatalog::templates()) {
        auto* card = new TemplateCardButton(page);
        card->setObjectName(QStringLiteral("template:") + t.id);
        card->setAccessibleName(t.name);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
        auto* symbol = new SymbolView(t.symbol, 20, PC::accent, card);
        symbol->setSlotWidth(38);
        row->addWidget(symbol, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(6);
        texts->addWidget(new ThemeLabel(t.name, PC::textPrimary, AppTheme::Typography::semibold(PT::bodySmall()), card));
        auto* summary = new ThemeLabel(t.summary, PC::textSecondary, PT::caption(), card);
        summary->setWordWrap(true);
        texts->addWidget(summary);
        row->addLayout(texts, 1);
        row->addWidget(new SymbolView(QStringLiteral("chevron.right"), 12, PC::textTertiary, card));
        // The handler keeps the template's ID and asks the catalog again on a click, so it does
        // not depend on the loop's reference.
        const QString templateId = t.id;
        connect(card, &QAbstractButton::clicked, this, [this, templateId] {
            if (const auto chosen = StoryStructureTemplateCatalog::templateWithId(templateId))
                createPlan(*chosen);
        });
        m_templateCards[t.id] = card;
        column->addWidget(card);
    }
    // The stretch takes up the spare height, so a few cards stay at the top instead of being
    // spread over the page.
    column->addStretch(1);
    // The constructor assigned a QScrollArea to m_picker, which is what makes this cast valid.
    static_cast<QScrollArea*>(m_picker)->setWidget(page);
}

// Works in steps: the section list first, then a rebuild of the page if the plan, the section or
// the row of cards is no longer the one it was built for, and otherwise only the texts. Keeping
// the widgets in that last case preserves the focus and the cursor while the user types.
void StoryStructurePlannerView::syncEditor()
{
    StoryStructurePlan* plan = selectedPlan();
    const auto storyTemplate = plan ? plan->templateDefinition() : std::nullopt;
    if (!plan || !storyTemplate)
        return;
    m_planHeading->setText(plan->displayTitle());
    // The sidebar: one row per section, the shown one selected.
    m_syncing = true;
    // Two plans can have the same number of sections, so the plan is compared as well.
    // m_builtPlanId still names the previous plan here; rebuildDetail() sets it further on, after
    // the test below has used it too.
    if (m_sections->count() != int(storyTemplate->sections.size()) || m_builtPlanId != plan->id()) {
        m_sections->clear();
        for (const auto& section : storyTemplate->sections) {
            auto* item = new QListWidgetItem(section.title, m_sections);
            item->setData(Qt::UserRole, section.id);
        }
    }
    // The selected section if the template has it, otherwise the first, and an empty string for a
    // template without sections. A section ID left over from another template thus ends at the
    // first section.
    const QString shownSection = [&] {
        for (const auto& section : storyTemplate->sections)
            if (m_selectedSectionID && section.id == *m_selectedSectionID)
                return section.id;
        return storyTemplate->sections.empty() ? QString() : storyTemplate->sections.front().id;
    }();
    // The row is set only where it differs; the handler of currentItemChanged ignores the move
    // because m_syncing is still up.
    for (int i = 0; i < m_sections->count(); ++i)
        if (m_sections->item(i)->data(Qt::UserRole).toString() == shownSection && m_sections->currentRow() != i)
            m_sections->setCurrentRow(i);
    // Lowered before the early return below; left up, it would make the list ignore the user's
    // clicks.
    m_syncing = false;

    // The IDs are compared in order, so adding, deleting and moving a card all count as a new
    // layout: a, b against b, a rebuilds the page. A changed title or detail does not, and goes
    // the way of the text update.
    QStringList cards;
    if (storyTemplate->supportsCards)
        for (const auto& card : plan->cards())
            cards << card.id;
    if (!m_detail || m_builtPlanId != plan->id() || m_builtSectionId != shownSection || m_builtCards != cards) {
        rebuildDetail();
        return;
    }
    // Same layout: only the texts follow the store (an edit made in another window).
    for (const auto& [fieldId, editor] : m_answerEditors)
        setEditorText(editor, plan->answer(fieldId));
    // For a plan whose cards are not on the page, the lookups give null and nothing is written.
    for (const auto& card : plan->cards()) {
        // Compared first because setText() moves the cursor to the end, which would disturb typing
        // in the middle of a title.
        if (QLineEdit* title = cardTitleField(card.id); title && title->text() != card.title) {
            const QSignalBlocker block(title);
            title->setText(card.title);
        }
        if (QPlainTextEdit* detail = cardDetailEditor(card.id))
            setEditorText(detail, card.detail);
    }
    // An edit that keeps the layout can still change the percentage, so it is worked out again on
    // this path too.
    updateCompletion();
}

// Goes by the section the page was built for, not by m_selectedSectionID, which can be empty or
// unknown to the template while the first section is on show.
QString StoryStructurePlannerView::shownSectionTitle() const
{
    StoryStructurePlan* plan = selectedPlan();
    const auto t = plan ? plan->templateDefinition() : std::nullopt;
    if (!t)
        return {};
    for (const auto& section : t->sections)
        if (section.id == m_builtSectionId)
            return section.title;
    return {};
}

// Builds the page of the selected section anew and puts it in place of the old one. The plan,
// section and card IDs it was built for are noted, for syncEditor() to compare against next time.
void StoryStructurePlannerView::rebuildDetail()
{
    StoryStructurePlan* plan = selectedPlan();
    const auto storyTemplate = plan ? plan->templateDefinition() : std::nullopt;
    if (!plan || !storyTemplate)
        return;
    // The focused widget goes with the old page, so its object name is remembered instead; names
    // are put together from the same IDs on each build. When the third card, c, moves up, the
    // focus returns to moveUp:c at its second place.
    QWidget* focused = QApplication::focusWidget();
    const QString focusName = focused && m_detail && m_detail->isAncestorOf(focused) ? focused->objectName() : QString();

    // All of these point into the page about to be deleted. Some are not set again, such as the
    // editors of another section's fields or the learn button of a template without a link, and
    // would be left pointing at deleted widgets.
    m_answerEditors.clear();
    m_cardBoxes.clear();
    m_cardOrder.clear();
    m_completion = nullptr;
    m_worksheet = nullptr;
    m_learn = nullptr;
    m_addCard = nullptr;
    auto* page = new PlannerSectionPage;
    page->setObjectName(QStringLiteral("sectionPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    // The choice must come out the same as shownSection in syncEditor(), or the built section
    // would never match and each refresh would rebuild the page. The pointer leads into
    // storyTemplate and is good only within this function, so the handlers below copy what they
    // need.
    const StoryStructureTemplateSection* section = nullptr;
    for (const auto& s : storyTemplate->sections)
        if (m_selectedSectionID && s.id == *m_selectedSectionID)
            section = &s;
    if (!section && !storyTemplate->sections.empty())
        section = &storyTemplate->sections.front();
    m_builtPlanId = plan->id();
    m_builtSectionId = section ? section->id : QString();
    m_builtCards.clear();

    if (section) {
        auto* header = new QHBoxLayout;
        header->setSpacing(12);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(6);
        auto* title = new ThemeLabel(section->title, PC::textPrimary, PT::displaySmall(), page);
        title->setObjectName(QStringLiteral("sectionTitle"));
        texts->addWidget(title);
        auto* guidance = new ThemeLabel(section->guidance, PC::textSecondary, PT::bodySmall(), page);
        guidance->setWordWrap(true);
        texts->addWidget(guidance);
        header->addLayout(texts, 1);
        // The button exists only for a template that has a link; otherwise m_learn stays null.
        if (const auto link = storyTemplate->learningURL()) {
            auto* learn = new StyledButton(tr("Learn about this method"), SecondaryButtonStyle{}, page);
            learn->setObjectName(QStringLiteral("learnButton"));
            learn->setSymbol(QStringLiteral("arrow.up.right.square"));
            const QUrl url = *link;
            connect(learn, &QPushButton::clicked, this, [url] { QDesktopServices::openUrl(url); });
            header->addWidget(learn, 0, Qt::AlignTop);
            m_learn = learn;
        }
        column->addLayout(header);

        // A template with cards shows the plan's whole row of cards under each of its sections,
        // and the section's own fields are not read.
        if (storyTemplate->supportsCards) {
            // The card boxes stand in a column of their own, closer together than the page's items.
            auto* cardColumn = new QVBoxLayout;
            cardColumn->setSpacing(8);
            const auto cards = plan->cards();
            for (int i = 0; i < int(cards.size()); ++i) {
                // The number of cards goes along so that the last box can switch off its Move Down
                // button.
                cardColumn->addWidget(buildCardBox(*plan, i, int(cards.size()), page));
                m_builtCards << cards[std::size_t(i)].id;
                m_cardOrder << cards[std::size_t(i)].id;
            }
            auto* add = new StyledButton(tr("Add Card"), SecondaryButtonStyle{}, page);
            cardColumn->addWidget(add, 0, Qt::AlignLeft);
            add->setObjectName(QStringLiteral("addCardButton"));
            add->setSymbol(QStringLiteral("plus"));
            const QString planId = plan->id();
            connect(add, &QPushButton::clicked, this, [this, planId] {
                if (StoryStructurePlan* p = m_planning->plan(planId))
                    m_planning->addCard(*p);
            });
            column->addLayout(cardColumn);
            m_addCard = add;
        } else {
            for (const auto& field : section->fields)
                column->addWidget(buildFieldBlock(*plan, field.id, field.label, field.placeholder, page));
        }

        auto* divider = new PlannerSeparator(page);
        divider->setObjectName(QStringLiteral("bottomDivider"));
        column->addWidget(divider);
        auto* bottom = new QHBoxLayout;
        // Left empty here; updateCompletion() fills it in once the page is in place.
        m_completion = new ThemeLabel(QString(), PC::textSecondary, PT::caption(), page);
        m_completion->setObjectName(QStringLiteral("completionLine"));
        bottom->addWidget(m_completion, 1);
        m_worksheet = new StyledButton(tr("Print Empty Worksheet"), SecondaryButtonStyle{}, page);
        m_worksheet->setObjectName(QStringLiteral("printWorksheetButton"));
        static_cast<StyledButton*>(m_worksheet)->setSymbol(QStringLiteral("printer"));
        const QString planId = plan->id();
        connect(m_worksheet, &QPushButton::clicked, this, [this, planId] {
            if (StoryStructurePlan* p = m_planning->plan(planId))
                if (const auto t = p->templateDefinition())
                    printWorksheet(*t);
        });
        bottom->addWidget(m_worksheet);
        column->addLayout(bottom);
    }
    column->addStretch(1);
    m_detailScroll->setWidget(page); // deletes the previous page
    m_detail = page;
    updateCompletion();
    // A rebuild can fall within a running export, and the new button then has to start out
    // disabled and with the waiting text.
    updateWorksheetButton();
    // Done last, when the page is part of the window and its widgets can take the focus. If the
    // new page has no widget of that name, as after a change of section or the deletion of a card,
    // the focus is left where it is.
    if (!focusName.isEmpty())
        if (auto* target = page->findChild<QWidget*>(focusName))
            target->setFocus(Qt::OtherFocusReason);
}

// Makes one question of a section: label, editor and hint. Each change of the text goes to the
// plan at once, so there is no separate step of saving.
QWidget* StoryStructurePlannerView::buildFieldBlock(StoryStructurePlan& plan, const QString& fieldId, const QString& label,
                                                    const QString& placeholder, QWidget* parent)
{
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("field:") + fieldId);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new ThemeLabel(label, PC::textPrimary, AppTheme::Typography::semibold(PT::bodySmall()), block));
    auto* editor = new QPlainTextEdit(block);
    editor->setObjectName(QStringLiteral("answer:") + fieldId);
    editor->setAccessibleName(label);
    styleEditor(editor, 110, palette());
    // The stored answer goes in before textChanged is connected, so filling the editor is not
    // taken for an edit.
    editor->setPlainText(plan.answer(fieldId));
    const QString planId = plan.id();
    connect(editor, &QPlainTextEdit::textChanged, this, [this, planId, fieldId, editor] {
        if (StoryStructurePlan* p = m_planning->plan(planId))
            m_planning->setAnswer(*p, fieldId, editor->toPlainText());
    });
    column->addWidget(editor);
    // The hint stands below the editor rather than inside it, so it stays readable once an answer
    // has been started.
    auto* hint = new ThemeLabel(placeholder, PC::textTertiary, PT::caption(), block);
    hint->setWordWrap(true);
    column->addWidget(hint);
    // Through this entry syncEditor() finds the editor again to bring in a text changed elsewhere.
    m_answerEditors[fieldId] = editor;
    return block;
}

// Makes the box of one card: title, three buttons and detail text. The position must be a valid
// index into plan.cards() and count the number of cards; neither is checked here.
QWidget* StoryStructurePlannerView::buildCardBox(StoryStructurePlan& plan, int position, int count, QWidget* parent)
{
    const StoryStructureCard card = plan.cards()[std::size_t(position)];
    auto* box = new RoundedBox(PC::backgroundTertiary, 12, parent);
    box->setObjectName(QStringLiteral("card:") + card.id);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    auto* title = new QLineEdit(card.title, box);
    title->setObjectName(QStringLiteral("cardTitle:") + card.id);
    title->setPlaceholderText(tr("Card title"));
    row->addWidget(title, 1);
    const QString planId = plan.id();
    const QString cardId = card.id;
    // The object name, such as moveUp:c for a card c, is what cardButton() searches for and what
    // rebuildDetail() uses to return the focus. The lambda captures locals by reference and is
    // used only within this function.
    const auto iconButton = [&](const QString& name, const QString& symbol, const QString& text) {
        auto* b = new QToolButton(box);
        b->setObjectName(name + u':' + cardId);
        b->setIcon(SymbolIcon::icon(symbol));
        b->setToolTip(text);
        b->setAccessibleName(text);
        b->setAutoRaise(true);
        // A tool button takes the focus only by Tab by default. With this it takes it on a click
        // too, so the focus can return to the same button after a rebuild.
        b->setFocusPolicy(Qt::StrongFocus);
        row->addWidget(b);
        return b;
    };
    QToolButton* up = iconButton(QStringLiteral("moveUp"), QStringLiteral("arrow.up"), tr("Move Up"));
    QToolButton* down = iconButton(QStringLiteral("moveDown"), QStringLiteral("arrow.down"), tr("Move Down"));
    QToolButton* remove = iconButton(QStringLiteral("delete"), QStringLiteral("trash"), tr("Delete"));
    remove->setIcon(SymbolIcon::icon(QStringLiteral("trash"), PC::error));
    // The ends of the row have nowhere to go: of three cards, position 0 can only move down and
    // position 2 only up, and a single card can do neither.
    up->setEnabled(position > 0);
    down->setEnabled(position < count - 1);
    // The position is fixed when the box is built. That holds because a change in the order of the
    // cards makes syncEditor() rebuild the boxes with new positions.
    connect(up, &QToolButton::clicked, this, [this, planId, position] {
        if (StoryStructurePlan* p = m_planning->plan(planId))
            m_planning->moveCard(*p, position, -1);
    });
    connect(down, &QToolButton::clicked, this, [this, planId, position] {
        if (StoryStructurePlan* p = m_planning->plan(planId))
            m_planning->moveCard(*p, position, +1);
    });
    connect(remove, &QToolButton::clicked, this, [this, planId, cardId] {
        if (StoryStructurePlan* p = m_planning->plan(planId))
            m_planning->deleteCard(*p, cardId);
    });
    // textEdited comes only from the user's typing, unlike textChanged, which setText() would set
    // off as well.
    connect(title, &QLineEdit::textEdited, this, [this, planId, cardId](const QString& text) {
        if (StoryStructurePlan* p = m_planning->plan(planId))
            m_planning->setCardTitle(*p, cardId, text);
    });
    column->addLayout(row);
    auto* detail = new QPlainTextEdit(box);
    detail->setObjectName(QStringLiteral("cardDetail:") + card.id);
    detail->setAccessibleName(tr("Card details"));
    styleEditor(detail, 90, palette());
    // As with the answers, the text is filled in before the connection is made, so it does not
    // count as an edit.
    detail->setPlainText(card.detail);
    connect(detail, &QPlainTextEdit::textChanged, this, [this, planId, cardId, detail] {
        if (StoryStructurePlan* p = m_planning->plan(planId))
            m_planning->setCardDetail(*p, cardId, detail->toPlainText());
    });
    column->addWidget(detail);
    m_cardBoxes[card.id] = box;
    return box;
}

void StoryStructurePlannerView::updateCompletion()
{
    StoryStructurePlan* plan = selectedPlan();
    const auto t = plan ? plan->templateDefinition() : std::nullopt;
    // The line is missing when the template has no sections, since the whole block of the page is
    // then left out.
    if (!m_completion || !plan || !t)
        return;
    m_completion->setText(QString::number(StoryStructurePlanning::completionPercent(*plan, *t)) + tr("% complete"));
}

void StoryStructurePlannerView::updateWorksheetButton()
{
    // The button is null until a section page has been built, and again for a template without
    // sections.
    if (!m_worksheet)
        return;
    m_worksheet->setText(m_isExporting ? tr("Preparing…") : tr("Print Empty Worksheet"));
    m_worksheet->setEnabled(!m_isExporting);
}

// Gives null for an ID that had no card when the picker was built.
QAbstractButton* StoryStructurePlannerView::templateCard(const QString& templateId) const
{
    const auto found = m_templateCards.find(templateId);
    return found == m_templateCards.end() ? nullptr : found->second;
}

QMenu* StoryStructurePlannerView::plansMenu() const
{
    // The entries are put in when the menu is about to show, so before its first opening the menu
    // is empty.
    return m_plansButton->menu();
}

QPlainTextEdit* StoryStructurePlannerView::answerEditor(const QString& fieldId) const
{
    // Only the fields of the section now on show are in the map; an ID from another section gives
    // null.
    const auto found = m_answerEditors.find(fieldId);
    return found == m_answerEditors.end() ? nullptr : found->second;
}

QLineEdit* StoryStructurePlannerView::cardTitleField(const QString& cardId) const
{
    // The box is looked up first and then searched by object name, so a card that is not on the
    // page gives null. cardDetailEditor() and cardButton() work in the same way.
    const auto found = m_cardBoxes.find(cardId);
    return found == m_cardBoxes.end() ? nullptr : found->second->findChild<QLineEdit*>(QStringLiteral("cardTitle:") + cardId);
}

QPlainTextEdit* StoryStructurePlannerView::cardDetailEditor(const QString& cardId) const
{
    const auto found = m_cardBoxes.find(cardId);
    return found == m_cardBoxes.end() ? nullptr
                                      : found->second->findChild<QPlainTextEdit*>(QStringLiteral("cardDetail:") + cardId);
}

QAbstractButton* StoryStructurePlannerView::cardButton(const QString& cardId, const QString& name) const
{
    const auto found = m_cardBoxes.find(cardId);
    // The name is the first part of the button's object name, one of moveUp, moveDown and delete;
    // another name finds nothing and gives null.
    return found == m_cardBoxes.end() ? nullptr : found->second->findChild<QAbstractButton*>(name + u':' + cardId);
}

} // namespace mirefell
