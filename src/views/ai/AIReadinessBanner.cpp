#include "views/ai/AIReadinessBanner.h"

#include "theme/AIChatTextSize.h"
#include "theme/AppTheme.h"
#include "theme/SymbolView.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace mirefell {

AIReadinessBanner::AIReadinessBanner(const QString& title, const QString& message, const QString& systemImage,
                                     QColor tintColor, QColor backgroundColor, std::optional<QString> actionTitle,
                                     std::function<void()> action, QWidget* parent)
    : QWidget(parent)
    , m_tint(tintColor)
    , m_background(backgroundColor)
{
    setObjectName(QStringLiteral("AIReadinessBanner"));
    m_outer = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_outer->setContentsMargins(16, 8, 16, 8);
    m_outer->setSpacing(8);
    auto* textRow = new QHBoxLayout;
    textRow->setSpacing(8);
    textRow->addWidget(new SymbolView(systemImage, 14, ThemeColor::fromColors(tintColor, tintColor)), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(title);
    m_title->setTextFormat(Qt::PlainText);
    setTextStyleFont(m_title, AppTheme::Typography::captionSemibold);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, tintColor);
    m_title->setPalette(palette);
    texts->addWidget(m_title);
    m_message = new QLabel(message);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    setTextStyleFont(m_message, AppTheme::Typography::captionSmall);
    QColor faded = tintColor;
    faded.setAlphaF(tintColor.alphaF() * 0.88);
    palette.setColor(QPalette::WindowText, faded);
    m_message->setPalette(palette);
    texts->addWidget(m_message);
    textRow->addLayout(texts, 1);
    m_outer->addLayout(textRow, 1);
    // The button only with both a title and an action.
    if (actionTitle && action) {
        m_action = new QPushButton(*actionTitle, this);
        setTextStyleFont(m_action, AppTheme::Typography::captionSemibold);
        QColor wash = tintColor;
        wash.setAlphaF(0.14);
        m_action->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 9px;"
                                               " padding: 6px 12px; }")
                                    .arg(tintColor.name(QColor::HexArgb), wash.name(QColor::HexArgb)));
        m_action->setCursor(Qt::PointingHandCursor);
        connect(m_action, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
        m_outer->addWidget(m_action, 0, Qt::AlignVCenter);
    }
}

void AIReadinessBanner::chooseLayout()
{
    // One row when the text on one line and the button fit the width; else stacked.
    const int button = m_action ? m_action->sizeHint().width() + 8 : 0;
    const QFontMetrics titleMetrics(m_title->font());
    const QFontMetrics messageMetrics(m_message->font());
    const int text = std::max(titleMetrics.horizontalAdvance(m_title->text()),
                              messageMetrics.horizontalAdvance(m_message->text()));
    const int ideal = 16 + 14 + 8 + text + 8 + button + 16;
    const bool stacked = ideal > width();
    if (stacked == m_stacked)
        return;
    m_stacked = stacked;
    m_outer->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (m_action)
        m_outer->setAlignment(m_action, stacked ? Qt::AlignLeft : Qt::AlignVCenter);
}

void AIReadinessBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    chooseLayout();
}

void AIReadinessBanner::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), m_background);
}

} // namespace mirefell
