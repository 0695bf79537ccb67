/*
 * Lays out a wrapping title over a wrapping detail line, with the value at the right edge, and
 * reads the three texts back from the labels instead of keeping separate members for them.
 */
#include "views/insights/InsightListRow.h"

#include "theme/AppTheme.h"
#include "theme/ThemeLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace mirefell {

InsightListRow::InsightListRow(const QString& title, const QString& value, const QString& detail, QWidget* parent)
    : QWidget(parent)
{
    QFont valueFont = AppTheme::Typography::bodySmall();
    valueFont.setWeight(QFont::DemiBold);
    // The labels are made without a parent; they become children of this row, which then owns
    // them, once their layouts are joined to the row's layout.
    m_title = new ThemeLabel(title, AppTheme::Colors::textPrimary, AppTheme::Typography::bodySmall());
    m_title->setWordWrap(true);
    m_detail = new ThemeLabel(detail, AppTheme::Colors::textSecondary, AppTheme::Typography::caption());
    m_detail->setWordWrap(true);
    m_value = new ThemeLabel(value, AppTheme::Colors::textPrimary, valueFont);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(4);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The stretch of 1 gives spare width to the texts and leaves the value at its own width.
    row->addLayout(texts, 1);
    // Both fonts share the body size, so top alignment keeps the value on the title's first line.
    row->addWidget(m_value, 0, Qt::AlignTop);
    setAccessibleName(title);
    setAccessibleDescription(value + QStringLiteral(", ") + detail);
}

QString InsightListRow::title() const
{
    return m_title->text();
}
QString InsightListRow::value() const
{
    return m_value->text();
}
QString InsightListRow::detail() const
{
    return m_detail->text();
}

} // namespace mirefell
