/*
 * Shows one block of labels per troubleshooting note, or a single reassuring line when there are
 * none. The stored notes are the one source for everything: a new set rebuilds the blocks from
 * scratch, switches between list and line, and picks the colours used at the next paint. The texts
 * can be read back from the labels themselves.
 */
#include "views/ai/AISetupTroubleshootingCard.h"

#include "theme/AppTheme.h"
#include "theme/ThemeLabel.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace mirefell {

AISetupTroubleshootingCard::AISetupTroubleshootingCard(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("AISetupTroubleshootingCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    m_heading = new QLabel(tr("Troubleshooting"), this);
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    column->addWidget(m_heading);
    m_empty = new ThemeLabel(tr("Nothing needs attention with the current setup."), AppTheme::Colors::textSecondary,
                             AppTheme::Typography::caption, this);
    m_empty->setWordWrap(true);
    column->addWidget(m_empty);
    m_list = new QWidget(this);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(12);
    column->addWidget(m_list);
    setNotes({});
}

void AISetupTroubleshootingCard::setNotes(const std::vector<ai::AISetupTroubleshootingNote>& notes)
{
    // An unchanged set returns before any widget is touched, so text the author has selected in a
    // step survives a repeated call.
    if (notes == m_notes && (m_listLayout->count() > 0 || notes.empty()))
        return;
    m_notes = notes;
    // takeAt() hands over the layout item, and deleting that does not delete its widget, so both
    // go. The widget is deleted at once, not later, so shownTexts() cannot find labels of the
    // previous notes.
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& note : m_notes) {
        auto* block = new QWidget(m_list);
        block->setObjectName(QStringLiteral("troubleshootingNote"));
        auto* rows = new QVBoxLayout(block);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(4);
        auto* title = new ThemeLabel(note.title, AppTheme::Colors::warning, QFont(), block);
        // Bold is added to the font the label already has, which keeps its family and size.
        QFont titleFont = title->font();
        titleFont.setBold(true);
        title->setFont(titleFont);
        title->setWordWrap(true);
        title->setTextFormat(Qt::PlainText);
        rows->addWidget(title);
        auto* why = new QLabel(note.whyFailed, block);
        why->setWordWrap(true);
        why->setTextFormat(Qt::PlainText);
        rows->addWidget(why);
        for (const QString& step : note.nextSteps) {
            auto* line = new ThemeLabel(QStringLiteral("• ") + step, AppTheme::Colors::textSecondary,
                                        AppTheme::Typography::caption, block);
            line->setWordWrap(true);
            line->setTextFormat(Qt::PlainText);
            // Lets the author copy a command or an address out of a step.
            line->setTextInteractionFlags(Qt::TextSelectableByMouse);
            rows->addWidget(line);
        }
        m_listLayout->addWidget(block);
    }
    // Exactly one of the two is shown, so the card is never blank under its heading.
    m_empty->setVisible(m_notes.empty());
    m_list->setVisible(!m_notes.empty());
}

// Labels are found in the order they were created: for each note the title, the reason, then its
// steps. The heading lies outside m_list and is not included.
QStringList AISetupTroubleshootingCard::shownTexts() const
{
    QStringList texts;
    for (const auto* label : m_list->findChildren<QLabel*>())
        texts << label->text();
    if (m_notes.empty())
        texts << m_empty->text();
    return texts;
}

void AISetupTroubleshootingCard::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen 1 wide is centred on its path, so half a pixel of inset keeps the border inside the
    // widget: at a width of 200 the path runs from 0.5 to 199.5 and the line covers 0 to 200.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(frame, 10, 10);
    const bool attention = !m_notes.empty();
    painter.fillPath(path, attention ? AppTheme::Colors::warningBackground.resolve(palette())
                                     : AppTheme::Colors::backgroundSecondary.resolve(palette()));
    painter.setPen(QPen(attention ? AppTheme::Colors::warning.resolve(palette())
                                  : palette().color(QPalette::Mid), 1));
    painter.drawPath(path);
    QFrame::paintEvent(event);
}

} // namespace mirefell
