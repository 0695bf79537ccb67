/*
 * Builds the whole header in the constructor: a row with the symbol, titles, status and buttons,
 * then the session row if there is a title, then a divider. The connection state and the title are
 * read once there and not kept, so a later change goes through the accessors. The callbacks are
 * moved on to the buttons, and the class holds no copy of them. Painting is separate from this:
 * paintEvent draws the chrome behind the child widgets, and runs again when the accessibility
 * settings change.
 */
#include "views/ai/AISidePanelHeader.h"

#include "theme/AIChatTextSize.h"
#include "theme/AppTheme.h"
#include "theme/AccessibilitySettings.h"
#include "theme/NativeChrome.h"
#include "theme/SymbolView.h"
#include "views/components/DividerLine.h"
#include "views/components/HeaderIconButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

AISidePanelHeader::AISidePanelHeader(std::optional<QString> sessionTitle, bool isConnected, std::function<void()> onClose,
                                     std::function<void()> onNewChat, std::function<void()> onShowSettings,
                                     QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AISidePanelHeader"));
    // The chrome turns solid or translucent with the accessibility settings.
    connect(&AccessibilitySettings::shared(), &AccessibilitySettings::changed, this, qOverload<>(&QWidget::update));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(10);
    // The symbol at the title-3 text size, so it grows and shrinks with the type ramp.
    auto* sparkles = new SymbolView(QStringLiteral("sparkles"),
                                    AppTheme::Typography::pointSize(AppTheme::Typography::TextStyle::title3),
                                    AppTheme::Colors::accent);
    sparkles->setAccessibleName(QString());
    row->addWidget(sparkles);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(tr("AI Assistant"));
    setTextStyleFont(title, AppTheme::Typography::headlineSemibold);
    titles->addWidget(title);
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(6);
    // The dot's colour and the status text both come from isConnected but are set separately, so
    // code that changes one through its accessor must change the other too.
    m_dot = new SymbolView(QStringLiteral("circle.fill"), 6,
                           isConnected ? AppTheme::Colors::success : AppTheme::Colors::warning);
    statusRow->addWidget(m_dot);
    m_status = new QLabel(isConnected ? tr("Connected") : tr("Offline"));
    setTextStyleFont(m_status, AppTheme::Typography::caption);
    // A palette role rather than a set colour, so the label follows the palette when it changes.
    m_status->setForegroundRole(QPalette::PlaceholderText);
    statusRow->addWidget(m_status);
    statusRow->addStretch(1);
    titles->addLayout(statusRow);
    row->addLayout(titles);
    row->addStretch(1);
    // The side panel's buttons keep a 24-point target even around a 20-point icon.
    const QSize target(24, 24);
    // The callbacks arrive in the order close, new chat, settings, but the buttons stand as new
    // chat, settings, close. Match them by name when adding one. Each is empty after its std::move
    // and must not be used again below.
    m_newChat = makeHeaderIconButton("plus.circle", tr("New Chat"), 20, AppTheme::Colors::textSecondary,
                                     std::move(onNewChat), this, target);
    m_settings = makeHeaderIconButton("gear", tr("AI Settings"), 20, AppTheme::Colors::textSecondary,
                                      std::move(onShowSettings), this, target);
    m_close = makeHeaderIconButton("xmark.circle.fill", tr("Close AI Assistant"), 24, AppTheme::Colors::textTertiary,
                                   std::move(onClose), this, target);
    row->addWidget(m_newChat);
    row->addWidget(m_settings);
    row->addWidget(m_close);
    // The row has no parent widget until this call. Labels put into it without a parent, such as
    // the title and the status, become children of the header here and are deleted with it.
    column->addLayout(row);

    // The session's title, when there is one (an empty one still shows the row).
    if (sessionTitle) {
        // Without a title this block is skipped and both session members stay null, so users of
        // sessionRow() and sessionTitleLabel() must check for null.
        m_sessionRow = new QWidget(this);
        auto* session = new QHBoxLayout(m_sessionRow);
        session->setContentsMargins(16, 0, 16, 8);
        session->setSpacing(6);
        session->addWidget(new SymbolView(QStringLiteral("bubble.left.and.bubble.right"), 12, AppTheme::Colors::textTertiary));
        m_sessionTitle = new QLabel(*sessionTitle);
        // A title such as "<b>Draft</b>" is shown letter for letter; QLabel would otherwise detect
        // it as rich text.
        m_sessionTitle->setTextFormat(Qt::PlainText);
        setTextStyleFont(m_sessionTitle, AppTheme::Typography::caption);
        m_sessionTitle->setForegroundRole(QPalette::PlaceholderText);
        // Ignored takes the text's width out of the layout's sums, so a long title cannot widen
        // the panel. The label gets whatever width is left over, through its stretch of 1.
        m_sessionTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        session->addWidget(m_sessionTitle, 1);
        column->addWidget(m_sessionRow);
    }
    column->addWidget(new DividerLine(Qt::Horizontal, this));
}

// Qt paints the children after this, on top of the surface. The whole rect is drawn whatever
// region the event names, so the event is not used.
void AISidePanelHeader::paintEvent(QPaintEvent*)
{
    // The window chrome's surface: the bar material, or the solid window colour.
    QPainter painter(this);
    NativeChrome::paint(painter, QRectF(rect()), 0, this);
}

} // namespace mirefell
