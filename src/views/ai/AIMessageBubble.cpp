#include "views/ai/AIMessageBubble.h"

#include "theme/AIChatTextSize.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "views/ai/AIChatAvatar.h"
#include "views/ai/AIChatSurfaceParts.h"
#include "views/ai/MarkdownMessageView.h"
#include "views/components/RoundedCornerMac.h"
#include "views/ai/UserMessageBubble.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace mirefell {

AIMessageBubble::AIMessageBubble(const QString& content, std::optional<QDateTime> timestamp, bool hasSelectedText,
                                 std::function<void(const QString&)> onInsertToDocument,
                                 std::function<void(const QString&)> onReplaceSelection, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
{
    setObjectName(QStringLiteral("AIMessageBubble"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The faint gradient circle with the sparkles in the gradient's first colour.
    auto* avatar = new AIChatAvatar(AIChatAvatar::Kind::assistant, 28, 12, this);
    avatar->setFaint(true);
    row->addWidget(avatar, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    m_bubble = new RoundedCornerFrame(AppTheme::Colors::backgroundSecondary, 16, RectCorner::allCorners, this);
    m_bubble->setSecondClip(RoundedCornerMac{4, RectCorner::topLeft});
    auto* inside = new QVBoxLayout(m_bubble);
    inside->setContentsMargins(14, 10, 14, 10);
    m_markdown = new MarkdownMessageView(content, false, m_bubble);
    m_markdown->setHostStyle(AppTheme::Typography::body(), AppTheme::Colors::textPrimary);
    m_markdown->setTextSelectable(true);
    // The reply is never squeezed below its lines: a host short of room (a grid row sized from
    // hints, a column of many rows) grows or scrolls instead of cutting the text.
    m_markdown->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    inside->addWidget(m_markdown);
    // The bubble takes the width of its text; the row's trailing space takes the rest.
    column->addWidget(m_bubble, 0, Qt::AlignLeft);
    // A click anywhere on the bubble (its text included) shows or hides the actions.
    m_bubble->installEventFilter(this);
    for (QWidget* child : m_bubble->findChildren<QWidget*>())
        child->installEventFilter(this);

    m_actions = new QWidget(this);
    auto* actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(8);
    const auto action = [&](const char* symbol, const QString& title) {
        auto* button = new StyledButton(title, GhostButtonStyle{}, m_actions);
        button->setSymbol(QString::fromLatin1(symbol));
        setTextStyleFont(button, AppTheme::Typography::captionSemibold);
        actions->addWidget(button);
        return button;
    };
    m_copy = action("doc.on.doc", tr("Copy"));
    connect(m_copy, &QPushButton::clicked, this, [this] {
        QClipboard* clipboard = QApplication::clipboard();
        clipboard->clear();
        clipboard->setText(plainText());
    });
    if (onInsertToDocument) {
        m_insert = action("text.insert", tr("Insert"));
        connect(m_insert, &QPushButton::clicked, this, [this, insert = std::move(onInsertToDocument)] { insert(plainText()); });
    }
    if (hasSelectedText && onReplaceSelection) {
        m_replace = action("arrow.left.arrow.right", tr("Replace"));
        connect(m_replace, &QPushButton::clicked, this,
                [this, replace = std::move(onReplaceSelection)] { replace(plainText()); });
    }
    actions->addStretch(1);
    // The reply's time shows only inside the actions row.
    if (timestamp) {
        m_time = new QLabel(UserMessageBubble::timeText(*timestamp), m_actions);
        setTextStyleFont(m_time, AppTheme::Typography::captionSmall);
        m_time->setForegroundRole(QPalette::PlaceholderText);
        actions->addWidget(m_time);
    }
    m_actions->hide();
    column->addWidget(m_actions);
    // A flexible space of at least 40 closes the row: the bubble never takes its trailing 40.
    row->addLayout(column, 1);
    row->addSpacing(40);
}

QString AIMessageBubble::plainText() const
{
    return MarkdownMessageView::plainText(m_content);
}

void AIMessageBubble::setShowActions(bool shown)
{
    m_showActions = shown;
    aiFadeVisible(m_actions, shown, AppTheme::Animation::quick);
}

bool AIMessageBubble::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // One click, however far it travels up the bubble's widgets; a drag that selected text
        // is no click.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        auto* label = qobject_cast<QLabel*>(watched);
        if (mouse->timestamp() != m_lastClick && (!label || !label->hasSelectedText())) {
            m_lastClick = mouse->timestamp();
            setShowActions(!m_showActions);
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace mirefell
