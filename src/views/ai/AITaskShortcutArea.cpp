/*
 * Picks the form of the suggested-task row from plain flags and builds the widgets for it.
 * AITaskShortcutRules reduces the chat's state to one Form, which setValues takes together with
 * the callbacks. It stores both and calls rebuild when something that is drawn has changed, and
 * rebuild then discards the whole content and creates it anew. Clicks look their callback up in
 * m_values when they happen, so a new callback takes effect even when nothing is rebuilt.
 */
#include "views/ai/AITaskShortcutArea.h"

#include "theme/AIChatTextSize.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "views/ai/AICapsuleButton.h"
#include "views/components/LayoutRetiring.h"
#include "views/ai/AITaskShortcutChip.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

bool AITaskShortcutRules::shouldShowTaskShortcutBar() const
{
    // This gate comes first, so a streaming reply or selected text rules out the bar even when it
    // was asked for on demand.
    if (!canShowTaskShortcuts())
        return false;
    // On demand beats the other three conditions. Otherwise a wide layout with defaultVisible
    // shows the bar at 2 messages and drops it at 3. That limit is why messageCountOf answers 3
    // when older messages exist: a window of 1 message in a longer chat must not count as a new
    // chat.
    return showingOnDemand || (defaultVisible && !isCompactLayout && sessionMessageCount < 3);
}

bool AITaskShortcutRules::shouldInlineContextToggleWithTaskTrigger() const
{
    using Kind = DocumentContextStatus::Kind;
    // The draft toggle joins the tasks button only while the bar is away, and only for a status of
    // current or stale. With any other kind the row falls back to the tasks button alone.
    return canShowTaskShortcuts() && !shouldShowTaskShortcutBar() && includesDocumentContextBySetting && hasDraftContext
        && (status.kind == Kind::current || status.kind == Kind::stale);
}

AITaskShortcutRules::Form AITaskShortcutRules::form() const
{
    if (shouldShowTaskShortcutBar())
        return Form::bar;
    if (shouldInlineContextToggleWithTaskTrigger())
        return Form::compactContextAndTaskRow;
    // This has to be tested last: it also holds whenever one of the two forms above applies, and
    // would hide them if it came earlier.
    if (canShowTaskShortcuts())
        return Form::toggleRow;
    return Form::none;
}

namespace {

// The capsule is created without a parent and gets one when rebuild adds it to a row that belongs
// to the area.
AICapsuleButton* taskCapsule(const QString& text, const QString& symbol, ThemeColor foreground, ThemeColor background)
{
    auto* button = new AICapsuleButton(text, symbol, foreground, background);
    setTextStyleFont(button, AppTheme::Typography::captionSemibold);
    button->setAccessibleName(text);
    return button;
}

} // namespace

AITaskShortcutArea::AITaskShortcutArea(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("aiTaskShortcutArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 6);
    layout->setSpacing(6);
}

QString AITaskShortcutArea::compactContextToggleTitle(bool includesDraft, bool isCompactLayout)
{
    if (isCompactLayout)
        return includesDraft ? tr("Draft included") : tr("Chat only");
    return includesDraft ? tr("Draft included for next message") : tr("Next message is chat only");
}

QString AITaskShortcutArea::askRequest()
{
    return tr("Help me figure out the best next step for this writing.");
}

QString AITaskShortcutArea::brainstormRequest()
{
    return tr("Brainstorm 5 strong next directions for this piece.");
}

QString AITaskShortcutArea::summarizeRequest(bool hasDraftContext)
{
    // Without a draft there is nothing to condense yet, so the request announces an idea that the
    // user will still type.
    return hasDraftContext ? tr("Summarize the key beats, tensions, and open threads in this draft.")
                           : tr("Summarize the writing idea I am about to share and tell me what stands out.");
}

void AITaskShortcutArea::setHorizontalInset(int inset)
{
    m_inset = inset;
    // Before the first setValues there is nothing to redraw. The inset is just stored, and the
    // first rebuild reads it.
    if (m_built)
        rebuild();
}

void AITaskShortcutArea::setValues(Values values)
{
    // Only the values that are drawn are compared, as std::function has no equality. m_built makes
    // the first call build in any case: default values would otherwise count as unchanged, and the
    // area would not be hidden for Form::none.
    const bool same = m_built && values.form == m_values.form && values.hasDraftContext == m_values.hasDraftContext
        && values.isCompactLayout == m_values.isCompactLayout && values.includesDraft == m_values.includesDraft;
    // Stored after the comparison, which needs the old values, and before rebuild, which reads the
    // new ones. This also happens when nothing drawn differs, so that the callbacks are renewed.
    m_values = std::move(values);
    if (!same)
        rebuild();
}

void AITaskShortcutArea::rebuild()
{
    m_built = true;
    // The cast relies on the constructor having installed a QVBoxLayout; changing the layout type
    // there means changing it here.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // A button may be rebuilt away from inside its own click: it goes once the click is over.
    retireLayoutItems(layout);
    // These pointers refer to widgets that have just been retired. Clearing them all first keeps
    // the accessors empty or null for parts that the new form does not create.
    m_chips.clear();
    m_hide = nullptr;
    m_contextChip = nullptr;
    m_tasks = nullptr;
    using Form = AITaskShortcutRules::Form;
    const Values& v = m_values;
    // Hiding the whole area, not just emptying it, also removes its 8 and 6 pixel margins from the
    // host's layout.
    setVisible(v.form != Form::none);
    if (v.form == Form::none)
        return;

    if (v.form == Form::bar) {
        auto* header = new QHBoxLayout;
        header->setContentsMargins(m_inset, 0, m_inset, 0);
        header->addWidget(new ThemeLabel(tr("Try a writing task"), AppTheme::Colors::textSecondary,
                                         AppTheme::Typography::captionSemibold));
        header->addStretch(1);
        auto* hide = new QToolButton;
        hide->setObjectName(QStringLiteral("aiHideSuggestedTasks"));
        hide->setAutoRaise(true);
        hide->setIcon(SymbolIcon::icon(u"xmark.circle.fill", AppTheme::Colors::textTertiary));
        hide->setIconSize(QSize(14, 14));
        hide->setToolTip(tr("Hide Suggested Tasks"));
        hide->setAccessibleName(tr("Hide Suggested Tasks"));
        hide->setCursor(Qt::PointingHandCursor);
        // The lambda captures the area and not the callback, because setValues can replace
        // callbacks without a rebuild. An unset callback makes the click do nothing.
        connect(hide, &QToolButton::clicked, this, [this] {
            if (m_values.hide)
                m_values.hide();
        });
        m_hide = hide;
        header->addWidget(hide);
        layout->addLayout(header);

        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The strip is widened to fill the view but is not squeezed below its minimum, so chips
        // that do not fit run past the edge and are scrolled to.
        scroll->setWidgetResizable(true);
        auto* strip = new QWidget;
        auto* row = new QHBoxLayout(strip);
        row->setContentsMargins(m_inset, 0, m_inset, 0);
        row->setSpacing(8);
        const bool draft = v.hasDraftContext;
        // Each returned function owns a copy of its request text, which outlives this call, and
        // finds fillMessage only when the chip is clicked.
        const auto fill = [this](const QString& request) {
            return [this, request] {
                if (m_values.fillMessage)
                    m_values.fillMessage(request);
            };
        };
        // Chip texts are built here and shown as they are.
        m_chips.push_back(new AITaskShortcutChip(tr("Ask"), draft ? tr("Get help with this draft") : tr("Start a chat"),
                                                 QStringLiteral("questionmark.bubble"), fill(askRequest())));
        m_chips.push_back(new AITaskShortcutChip(tr("Brainstorm"), tr("Generate fresh ideas"), QStringLiteral("sparkles"),
                                                 fill(brainstormRequest())));
        m_chips.push_back(new AITaskShortcutChip(tr("Summarize"),
                                                 draft ? tr("Condense this draft") : tr("Condense my idea"),
                                                 QStringLiteral("text.redaction"), fill(summarizeRequest(draft))));
        // Extraction works on a draft, so the bar has four chips with one and three without.
        if (draft)
            m_chips.push_back(new AITaskShortcutChip(tr("Extract"), tr("Track story details"),
                                                     QStringLiteral("sparkle.magnifyingglass"), [this] {
                                                         if (m_values.extract)
                                                             m_values.extract();
                                                     }));
        for (AITaskShortcutChip* chip : m_chips)
            row->addWidget(chip);
        row->addStretch(1);
        scroll->setWidget(strip);
        // A scroll area does not hold itself to the height of its content, so it is pinned to the
        // strip's height, once the chips are in place to be measured.
        scroll->setFixedHeight(strip->sizeHint().height());
        layout->addWidget(scroll);
        return;
    }

    // The two remaining forms share this row. The compact one puts the context chip in front of
    // the tasks button, the other has the button alone.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(m_inset, 0, m_inset, 0);
    row->setSpacing(8);
    if (v.form == Form::compactContextAndTaskRow) {
        // The chip tells what the next message will do: accent colours while the draft goes along,
        // error colours while it is left out.
        m_contextChip = v.includesDraft
            ? taskCapsule(compactContextToggleTitle(true, v.isCompactLayout), QStringLiteral("doc.text"),
                          AppTheme::Colors::accent, AppTheme::Colors::accentBackground)
            : taskCapsule(compactContextToggleTitle(false, v.isCompactLayout), QStringLiteral("doc.slash"),
                          AppTheme::Colors::error, AppTheme::Colors::error.withOpacity(0.12));
        m_contextChip->setObjectName(QStringLiteral("aiCompactContextChip"));
        connect(m_contextChip, &QAbstractButton::clicked, this, [this] {
            if (m_values.toggleContext)
                m_values.toggleContext();
        });
        row->addWidget(m_contextChip);
    }
    // The short title is used only where a compact layout must also fit the context chip. A lone
    // button keeps the full title even in a compact layout.
    const QString tasksTitle = v.form == Form::compactContextAndTaskRow && v.isCompactLayout ? tr("Tasks")
                                                                                              : tr("Suggested Tasks");
    m_tasks = taskCapsule(tasksTitle, QStringLiteral("sparkles"), AppTheme::Colors::accent,
                          AppTheme::Colors::accentBackground);
    m_tasks->setObjectName(QStringLiteral("aiSuggestedTasksButton"));
    connect(m_tasks, &QAbstractButton::clicked, this, [this] {
        if (m_values.showOnDemand)
            m_values.showOnDemand();
    });
    row->addWidget(m_tasks);
    row->addStretch(1);
    layout->addLayout(row);
}

} // namespace mirefell
