/*
 * Lays out one correction as a column of labels above two action buttons, and lets the button pair
 * turn from a line into a stack when the row gets narrow. The constructor builds the widgets once
 * from the row's own copy of the suggestion; later resizes change just the direction and alignment
 * of the action layout. A click runs the callback handed in for that button.
 */
#include "views/proofreading/ProofreadingSuggestionRow.h"

#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/ThemeLabel.h"

#include <QBoxLayout>
#include <QResizeEvent>

namespace mirefell {

namespace {

// A labelled passage the author can select and copy; one accessibility element.
QWidget* suggestionPassage(const QString& label, const QString& text, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new ThemeLabel(label, AppTheme::Colors::textPrimary,
                                     AppTheme::Typography::font(AppTheme::Typography::TextStyle::subheadline,
                                                                QFont::DemiBold),
                                     box));
    auto* body = new ThemeLabel(text, AppTheme::Colors::textPrimary, AppTheme::Typography::body(), box);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(body);
    // Label and text are joined into one name for assistive tools: "Original" with the text "teh"
    // becomes "Original: teh".
    box->setAccessibleName(label + QStringLiteral(": ") + text);
    return box;
}

} // namespace

ProofreadingSuggestionRow::ProofreadingSuggestionRow(LocalProofreadingSuggestion suggestion,
                                                     std::function<void()> onShow, std::function<void()> onApply,
                                                     QWidget* parent)
    : QWidget(parent), m_suggestion(std::move(suggestion))
{
    setObjectName(QStringLiteral("ProofreadingSuggestionRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* heading = new ThemeLabel(m_suggestion.category, AppTheme::Colors::textPrimary,
                                   AppTheme::Typography::headlineSemibold(), this);
    heading->setObjectName(QStringLiteral("SuggestionCategory"));
    heading->setAccessibleDescription(tr("Heading"));
    column->addWidget(heading);
    column->addWidget(suggestionPassage(tr("Original"), m_suggestion.original, this));
    // An empty replacement stands for a deletion. It is spelled out as a sentence, since a passage
    // with an empty body would tell the author nothing.
    if (!m_suggestion.replacement.isEmpty()) {
        column->addWidget(suggestionPassage(tr("Suggested replacement"), m_suggestion.replacement, this));
    } else {
        column->addWidget(new ThemeLabel(tr("Remove the original text"), AppTheme::Colors::textPrimary,
                                         AppTheme::Typography::body(), this));
    }
    auto* reason = new ThemeLabel(m_suggestion.reason, AppTheme::Colors::textSecondary, AppTheme::Typography::body(),
                                  this);
    reason->setWordWrap(true);
    column->addWidget(reason);

    m_show = new StyledButton(tr("Show in Editor"), SecondaryButtonStyle{}, this);
    m_show->setObjectName(QStringLiteral("ShowInEditorButton"));
    m_apply = new StyledButton(tr("Apply"), PrimaryButtonStyle{}, this);
    m_apply->setObjectName(QStringLiteral("ApplySuggestionButton"));
    m_apply->setAccessibleDescription(tr("Applies this correction and returns to the editor"));
    // The row is the connection's context, so the callback cannot run after the row is destroyed.
    // An empty function is accepted: the click then has no effect instead of throwing
    // std::bad_function_call.
    connect(m_show, &QPushButton::clicked, this, [onShow = std::move(onShow)] {
        if (onShow)
            onShow();
    });
    connect(m_apply, &QPushButton::clicked, this, [onApply = std::move(onApply)] {
        if (onApply)
            onApply();
    });
    // resizeEvent uses this layout and both buttons without a null test, so they have to be set
    // before the constructor ends.
    m_actions = new QBoxLayout(QBoxLayout::LeftToRight);
    m_actions->setSpacing(8);
    m_actions->addWidget(m_show);
    m_actions->addWidget(m_apply);
    m_actions->addStretch(1);
    column->addLayout(m_actions);
}

bool ProofreadingSuggestionRow::actionsSideBySide() const
{
    return m_actions->direction() == QBoxLayout::LeftToRight;
}

void ProofreadingSuggestionRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangeActions();
}

void ProofreadingSuggestionRow::arrangeActions()
{
    // The column has no side margins, so the buttons can use the row's full width. With hints of
    // 120 and 70 and a spacing of 8 the pair needs 198: at a width of 198 it stays side by side,
    // at 197 it stacks.
    const int needed = m_show->sizeHint().width() + m_apply->sizeHint().width() + m_actions->spacing();
    const auto direction = width() >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_actions->direction() != direction) {
        m_actions->setDirection(direction);
        // Left alignment lets a stacked button keep its own width instead of filling the row; side
        // by side the alignment is cleared again.
        m_actions->setAlignment(m_show, direction == QBoxLayout::TopToBottom ? Qt::AlignLeft : Qt::Alignment());
        m_actions->setAlignment(m_apply, direction == QBoxLayout::TopToBottom ? Qt::AlignLeft : Qt::Alignment());
    }
}

} // namespace mirefell
