/*
 * Shows a document's story-structure plans as a card: a header with a button to choose a template,
 * then one row per plan, or a note when there are none. The planning object holds the plans.
 * Whenever it reports a change the rows are thrown away and built again, and the lookups by plan
 * id are refilled with them. Opening a plan or choosing a template leaves a request with the
 * shared launch coordinator and then asks it for the planner window. Renaming and deleting go
 * through window-modal prompts that find the plan again by id when they end. A single-shot timer
 * keeps the "Updated" lines current while the section is visible.
 */
#include "views/story/StoryStructureSection.h"

#include "models/story/StoryStructurePlan.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/story/StoryStructurePlannerLaunchCoordinator.h"
#include "viewmodels/story/StoryStructurePlanning.h"
#include "views/components/RelativeTime.h"
#include "views/components/RoundedBox.h"
#include "views/story/StoryPlanButton.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace mirefell {

namespace {

namespace SC = AppTheme::Colors;
namespace ST = AppTheme::Typography;

// The clickable body of a plan row: its labels let clicks through to it; the focus ring shows
// where the keyboard is.
class PlanRowButton : public StoryPlanButton {
public:
    using StoryPlanButton::StoryPlanButton;

protected:
    // The base class painting is not called, so the button itself draws nothing but the ring, and
    // the rounded box behind it shows through.
    void paintEvent(QPaintEvent*) override
    {
        if (!hasFocus())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(SC::accent.resolve(this), 2));
        // A pen 2 wide reaches 1 to each side of its path, so the path is set in by 1 to keep the
        // ring unclipped. In a button 200 wide the path's left edge is at 1 and the stroke covers
        // 0 to 2.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
};

} // namespace

// Builds the parts that last as long as the section: header, error line and bottom stretch. The
// subtitle and the rows are left to refresh(), which may run many times.
StoryStructureSection::StoryStructureSection(store::ModelContext& context, const QString& documentId, QWidget* parent)
    : NativeSurface(20, 16, SC::backgroundPrimary, parent), m_planning(new StoryStructurePlanning(context, documentId, this))
{
    setObjectName(QStringLiteral("storyStructureSection"));
    // Each run of refreshTimes() works out its own next wait, so the timer must fire once and not
    // repeat at an old interval.
    m_clock.setSingleShot(true);
    connect(&m_clock, &QTimer::timeout, this, &StoryStructureSection::refreshTimes);
    contentLayout()->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(new ThemeLabel(tr("Story Structure"), SC::textPrimary, ST::headlineSemibold(), this));
    m_subtitle = new ThemeLabel(QString(), SC::textSecondary, ST::bodySmall(), this);
    m_subtitle->setObjectName(QStringLiteral("storyStructureSubtitle"));
    m_subtitle->setWordWrap(true);
    texts->addWidget(m_subtitle);
    header->addLayout(texts, 1);
    auto* choose = new StyledButton(tr("Choose Structure"), SecondaryButtonStyle{}, this);
    choose->setObjectName(QStringLiteral("chooseStructureButton"));
    connect(choose, &QPushButton::clicked, this, &StoryStructureSection::chooseStructure);
    m_choose = choose;
    header->addWidget(choose, 0, Qt::AlignTop);
    contentLayout()->addLayout(header);

    m_error = new ThemeLabel(QString(), SC::error, ST::caption(), this);
    m_error->setObjectName(QStringLiteral("storyStructureError"));
    m_error->setWordWrap(true);
    m_error->hide();
    contentLayout()->addWidget(m_error);

    // Extra height goes below the rows, never between the header's lines.
    contentLayout()->addStretch(1);
    connect(m_planning, &StoryStructurePlanning::changed, this, &StoryStructureSection::refresh);
    // The message stays up until a refresh finds that the planning object holds no error any more.
    connect(m_planning, &StoryStructurePlanning::failed, this, [this](const QString& message) {
        m_error->setText(message);
        m_error->show();
    });
    // The first build has to be asked for here, since the connection above only brings later
    // changes. Its refreshed() signal goes out before a caller can have connected to this object.
    refresh();
}

// The wording turns on whether there is an active plan, not on the number of plans. With an active
// plan, a count of 1 reads "1 saved plan for this manuscript." and a count of 3 reads "3 saved
// plans for this manuscript."
QString StoryStructureSection::subtitleText() const
{
    if (!m_planning->activePlan())
        return tr("Choose an original planning structure for this manuscript.");
    const auto count = m_planning->plans().size();
    return QString::number(count) + tr(" saved plan") + (count == 1 ? QString() : QStringLiteral("s"))
        + tr(" for this manuscript.");
}

// Null for an id without a row. The button belongs to the current set of rows, so look it up again
// after a refresh instead of keeping it.
QAbstractButton* StoryStructureSection::rowButton(const QString& planId) const
{
    const auto found = m_rowButtons.find(planId);
    return found == m_rowButtons.end() ? nullptr : found->second;
}

QAbstractButton* StoryStructureSection::menuButton(const QString& planId) const
{
    const auto found = m_menuButtons.find(planId);
    return found == m_menuButtons.end() ? nullptr : found->second;
}

// The texts of a row from top to bottom: title (with "Active" added for the active plan),
// completion, preview if there is one, and the update time. The update time must stay last,
// because refreshTimes() replaces the last entry. An unknown id gives an empty list.
QStringList StoryStructureSection::rowTexts(const QString& planId) const
{
    const auto found = m_rowTexts.find(planId);
    return found == m_rowTexts.end() ? QStringList() : found->second;
}

// Rebuilds the whole list and does not patch single rows, so order, texts and lookups come from
// the same reading of the plans.
void StoryStructureSection::refresh()
{
    m_subtitle->setText(subtitleText());
    // Only hides the line. A change reported while an error still stands leaves the message
    // readable.
    if (!m_planning->errorMessage())
        m_error->hide();
    // A refresh can start from a click inside one of these rows, so the old widgets are hidden at
    // once but deleted only when control is back in the event loop.
    if (m_rows) {
        m_rows->hide();
        m_rows->deleteLater();
    }
    // Emptied before the new rows are built, because buildRow() fills these lookups again. Entries
    // left over would point to widgets that are waiting to be deleted, or name plans that no
    // longer exist.
    m_rowButtons.clear();
    m_menuButtons.clear();
    m_rowTexts.clear();
    m_updateTimes.clear();
    m_order.clear();
    m_emptyNote = nullptr;
    m_rows = new QWidget(this);
    auto* rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    const auto plans = m_planning->plans();
    for (StoryStructurePlan* plan : plans) {
        rows->addWidget(buildRow(*plan, m_rows));
        m_order << plan->id();
    }
    if (plans.empty()) {
        auto* note = new RoundedBox(SC::backgroundPrimary, 12, m_rows);
        note->setObjectName(QStringLiteral("storyStructureEmptyNote"));
        auto* line = new QHBoxLayout(note);
        line->setContentsMargins(12, 12, 12, 12);
        line->setSpacing(8);
        line->addWidget(new SymbolView(QStringLiteral("lock.doc"), 14, SC::textSecondary, note), 0, Qt::AlignTop);
        auto* text = new ThemeLabel(tr("Plans stay separate from manuscript text, Story Memory, and AI context."),
                                    SC::textSecondary, ST::caption(), note);
        text->setWordWrap(true);
        line->addWidget(text, 1);
        rows->addWidget(note);
        m_emptyNote = note;
    }
    // Goes in just before the stretch, which must remain the last item. After the constructor the
    // layout holds header, error line and stretch, so count() is 3 and the rows land at index 2.
    // On later refreshes the hidden old rows may still be in the layout; they take no space, and
    // the new ones follow them.
    contentLayout()->insertWidget(contentLayout()->count() - 1, m_rows);
    // The rows already carry their times. This call is needed to set the clock for the new set of
    // dates.
    refreshTimes();
    emit refreshed();
}

// Brings the "Updated" lines up to date and sets the clock for the earliest moment at which one of
// them will read differently. It can be called at any time, since it starts by stopping the clock.
void StoryStructureSection::refreshTimes()
{
    m_clock.stop();
    // One instant serves the whole pass, so a line's text and the wait for its next change can't
    // disagree.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The maximum stands for "no row with a time". It is tested before the 50 is added below,
    // which would overflow it.
    qint64 next = std::numeric_limits<qint64>::max();
    for (const UpdateTime& time : m_updateTimes) {
        if (!time.label)
            continue;
        const QString text = tr("Updated ") + fullRelativeTime(time.date, now);
        // A line that still reads the same is left alone; when it changes, the copy handed out by
        // rowTexts() changes with it.
        if (time.label->text() != text) {
            time.label->setText(text);
            if (auto texts = m_rowTexts.find(time.planId); texts != m_rowTexts.end() && !texts->second.isEmpty())
                texts->second.back() = text;
        }
        next = std::min(next, untilRelativeTimeChanges(time.date, now));
    }
    // Nothing ticks while no row with a time is on screen.
    if (next == std::numeric_limits<qint64>::max() || !isVisible())
        return;
    // A little after the change, so the new reading is there when the clock looks.
    const qint64 wait = std::clamp<qint64>(next + 50, 250, std::numeric_limits<int>::max());
    // A change due in 30,000 ms gives a wait of 30,050 and a coarse timer; one due in 60,000 gives
    // 60,050 and the very coarse kind, which is exact enough for such waits. A change due at once
    // still waits 250, so the clock can't spin. The upper bound fits the int that start() takes;
    // waking early there only sets the clock again.
    m_clock.setTimerType(wait >= 60'000 ? Qt::VeryCoarseTimer : Qt::CoarseTimer);
    m_clock.start(int(wait));
}

// The clock does not run while the section is hidden, so the times may be out of date when it
// appears. This corrects them and starts the clock again.
void StoryStructureSection::showEvent(QShowEvent* event)
{
    NativeSurface::showEvent(event);
    refreshTimes();
}

void StoryStructureSection::hideEvent(QHideEvent* event)
{
    NativeSurface::hideEvent(event);
    m_clock.stop();
}

// Builds one plan's row and enters it in the lookups and the list of times. It relies on refresh()
// having cleared those first. The box holds two separate buttons side by side, so a click on the
// actions button does not open the plan.
QWidget* StoryStructureSection::buildRow(StoryStructurePlan& plan, QWidget* parent)
{
    // May be empty when the plan's template can't be found. The row is still built, with a plain
    // document symbol, "Template unavailable" in place of the percentage, and no preview, so the
    // plan can still be opened, renamed or deleted.
    const auto storyTemplate = plan.templateDefinition();
    auto* box = new RoundedBox(SC::backgroundPrimary, 12, parent);
    box->setObjectName(QStringLiteral("planRow:") + plan.id());
    auto* line = new QHBoxLayout(box);
    // The row button keeps 4 of the box's 12-point padding inside itself, room for its focus ring.
    line->setContentsMargins(8, 8, 12, 8);
    line->setSpacing(8);

    auto* button = new PlanRowButton(box);
    button->setObjectName(QStringLiteral("planRowButton"));
    button->setAccessibleName(tr("Open ") + plan.displayTitle() + tr(" structure"));
    auto* content = new QHBoxLayout(button);
    content->setContentsMargins(4, 4, 4, 4);
    content->setSpacing(12);
    auto* symbol = new SymbolView(storyTemplate ? storyTemplate->symbol : QStringLiteral("doc.text"), 18, SC::accent, button);
    symbol->setSlotWidth(30);
    content->addWidget(symbol, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    // Collects what the labels show, in the same order, for rowTexts().
    QStringList shown;
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    titleLine->addWidget(new ThemeLabel(plan.displayTitle(), SC::textPrimary, AppTheme::Typography::semibold(ST::bodySmall()), button));
    QString titleText = plan.displayTitle();
    if (plan.isActive()) {
        titleLine->addWidget(new ThemeLabel(tr("Active"), SC::accent, ST::captionSmall(), button));
        titleText += QStringLiteral(" ") + tr("Active");
    }
    titleLine->addStretch(1);
    texts->addLayout(titleLine);
    shown << titleText;
    const QString completion = storyTemplate
        ? QString::number(StoryStructurePlanning::completionPercent(plan, *storyTemplate)) + tr("% complete")
        : tr("Template unavailable");
    texts->addWidget(new ThemeLabel(completion, SC::textSecondary, ST::caption(), button));
    shown << completion;
    if (storyTemplate) {
        if (const auto preview = plan.preview(storyTemplate); preview && !preview->isEmpty()) {
            texts->addWidget(new ThemeLabel(*preview, SC::textSecondary, ST::caption(), button));
            shown << *preview;
        }
    }
    const QString updated = tr("Updated ") + fullRelativeTime(plan.updatedAt());
    auto* updatedLabel = new ThemeLabel(updated, SC::textTertiary, ST::captionSmall(), button);
    texts->addWidget(updatedLabel);
    // The clock works from this entry and not from the plan, so a newer date appears only with the
    // next refresh.
    m_updateTimes.push_back({plan.id(), plan.updatedAt(), updatedLabel});
    shown << updated;
    // The texts take the free width, leaving at least 8 before "Open" and its chevron, 6 apart.
    auto* tail = new QHBoxLayout;
    tail->setSpacing(0);
    tail->addLayout(texts, 1);
    tail->addSpacing(8);
    auto* open = new QHBoxLayout;
    open->setSpacing(6);
    auto* openLabel = new ThemeLabel(tr("Open"), SC::accent, AppTheme::Typography::semibold(ST::caption()), button);
    openLabel->setObjectName(QStringLiteral("openLabel"));
    open->addWidget(openLabel);
    auto* chevron = new SymbolView(QStringLiteral("chevron.right"), 10, SC::textTertiary, button);
    chevron->setObjectName(QStringLiteral("openChevron"));
    open->addWidget(chevron);
    tail->addLayout(open);
    content->addLayout(tail, 1);
    line->addWidget(button, 1);
    StoryStructurePlan* p = &plan;
    connect(button, &QAbstractButton::clicked, this, [this, p] { openPlan(*p); });

    auto* more = new QToolButton(box);
    more->setObjectName(QStringLiteral("planActionsButton"));
    more->setAutoRaise(true);
    more->setIcon(SymbolIcon::icon(QStringLiteral("ellipsis.circle"), SC::textTertiary));
    more->setIconSize(QSize(16, 16));
    more->setAccessibleName(tr("More actions for ") + plan.displayTitle());
    connect(more, &QToolButton::clicked, this, [this, p, more] { showMenu(*p, more); });
    line->addWidget(more, 0, Qt::AlignVCenter);

    m_rowButtons[plan.id()] = button;
    m_menuButtons[plan.id()] = more;
    m_rowTexts[plan.id()] = shown;
    return box;
}

// Opens the plan's actions below the anchor button. popup() returns at once, so the menu is
// created on the heap and deletes itself when it closes.
void StoryStructureSection::showMenu(StoryStructurePlan& plan, QAbstractButton* anchor)
{
    if (m_menu)
        m_menu->deleteLater();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("storyStructurePlanMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    StoryStructurePlan* p = &plan;
    menu->addAction(SymbolIcon::icon(QStringLiteral("arrow.up.right.square")), tr("Open Structure"), this,
                    [this, p] { openPlan(*p); });
    menu->addAction(SymbolIcon::icon(QStringLiteral("pencil")), tr("Rename Structure"), this, [this, p] { startRenaming(*p); });
    menu->addAction(SymbolIcon::icon(QStringLiteral("plus.square.on.square")), tr("Duplicate Structure"), this,
                    [this, p] { m_planning->duplicate(*p); });
    // Left out for the plan that is already active, where it would change nothing.
    if (!plan.isActive())
        menu->addAction(SymbolIcon::icon(QStringLiteral("checkmark.circle")), tr("Make Active"), this,
                        [this, p] { m_planning->activate(*p); });
    menu->addSeparator();
    menu->addAction(SymbolIcon::icon(QStringLiteral("trash")), tr("Delete Structure"), this, [this, p] { askToDelete(*p); });
    m_menu = menu;
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

// The request is left before the window is asked for, so it is already waiting when the planner
// comes up. openPlan() keeps the same order.
void StoryStructureSection::chooseStructure()
{
    auto& coordinator = StoryStructurePlannerLaunchCoordinator::shared();
    coordinator.requestTemplatePicker(m_planning->documentId());
    coordinator.openWindow(m_planning->documentId());
}

void StoryStructureSection::openPlan(StoryStructurePlan& plan)
{
    auto& coordinator = StoryStructurePlannerLaunchCoordinator::shared();
    coordinator.requestOpen(plan.id(), m_planning->documentId());
    coordinator.openWindow(m_planning->documentId());
}

// Asks for a new title and returns at once; the renaming happens when the dialog is accepted.
// While a prompt is on screen, further calls do nothing, so its typed text is not lost to a second
// one.
void StoryStructureSection::startRenaming(StoryStructurePlan& plan)
{
    if (m_renameDialog && m_renameDialog->isVisible())
        return;
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("renameStoryStructurePrompt"));
    dialog->setWindowTitle(tr("Rename Story Structure"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(new ThemeLabel(tr("Rename Story Structure"), SC::textPrimary, ST::headlineSemibold(), dialog));
    auto* message = new ThemeLabel(tr("Use a title that makes this version easy to recognize."), SC::textSecondary,
                                   ST::bodySmall(), dialog);
    message->setWordWrap(true);
    layout->addWidget(message);
    auto* field = new QLineEdit(plan.displayTitle(), dialog);
    field->setObjectName(QStringLiteral("planTitleField"));
    field->setPlaceholderText(tr("Plan title"));
    // With the old title selected, typing replaces it straight away.
    field->selectAll();
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(dialog);
    auto* cancel = new StyledButton(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* save = new StyledButton(tr("Save"), PrimaryButtonStyle{});
    save->setObjectName(QStringLiteral("saveButton"));
    // The two buttons were made without a parent; the button box takes ownership of them here and
    // places them in the platform's usual order.
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    buttons->addButton(save, QDialogButtonBox::AcceptRole);
    // A dialog's push buttons become the default when they get the focus. Switching that off for
    // Cancel leaves Save as the button that Return presses.
    cancel->setAutoDefault(false);
    save->setDefault(true);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(save, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(buttons);
    // The id is kept, not the plan, because the plan may be gone by the time the dialog is
    // accepted. The lookup then gives null and nothing is renamed.
    const QString planId = plan.id();
    connect(dialog, &QDialog::accepted, this, [this, planId, field] {
        if (StoryStructurePlan* target = m_planning->plan(planId))
            m_planning->rename(*target, field->text());
    });
    m_renameDialog = dialog;
    m_renameField = field;
    dialog->resize(420, dialog->sizeHint().height());
    dialog->open();
    field->setFocus();
}

// Asks before deleting and returns at once. A second call while the question is on screen is
// ignored, even if it is for another plan.
void StoryStructureSection::askToDelete(StoryStructurePlan& plan)
{
    if (m_deleteDialog && m_deleteDialog->isVisible())
        return;
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Delete story structure?"),
                                tr("This permanently deletes this plan and its answers. Your manuscript and other saved "
                                   "plans are unchanged."),
                                QMessageBox::NoButton, window());
    box->setObjectName(QStringLiteral("deleteStoryStructureConfirmation"));
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* remove = box->addButton(tr("Delete ") + plan.templateName(), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("deleteButton"));
    QPushButton* cancel = box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Return and Escape both lead to Cancel, so deleting takes a deliberate choice of the other
    // button.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    const QString planId = plan.id();
    // finished comes however the box is closed, and its result code has no fixed meaning for
    // buttons added with custom text. The clicked button is compared instead, so only the delete
    // button goes further. As with renaming, the plan is looked up again by id and may be gone.
    connect(box, &QMessageBox::finished, this, [this, box, remove, planId] {
        if (box->clickedButton() != remove)
            return;
        if (StoryStructurePlan* target = m_planning->plan(planId))
            m_planning->deletePlan(*target);
    });
    m_deleteDialog = box;
    box->open();
}

} // namespace mirefell
