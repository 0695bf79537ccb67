#include "views/editor/SaveStatusView.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "views/components/ActivitySpinner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace mirefell {

SaveStatusView::SaveStatusView(QWidget* parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    // The small spinner at about 70 %: the mini size, within the icon's frame.
    , m_spinner(new ActivitySpinner(ControlSize::mini, this))
    , m_label(new QLabel(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_icon->setFixedSize(14, 14);
    row->addWidget(m_icon);
    m_spinner->setFixedSize(14, 14);
    m_spinner->setAccessibleName(QString());
    m_spinner->hide();
    row->addWidget(m_spinner);
    row->addWidget(m_label);
    m_label->setFont(AppTheme::Typography::caption());
    setFixedHeight(18);
    refresh();
}

void SaveStatusView::setStatus(SaveStatus status)
{
    if (m_status == status)
        return;
    m_status = status;
    refresh();
}

QString SaveStatusView::labelText() const
{
    switch (m_status) {
    case SaveStatus::idle: return tr("Document");
    case SaveStatus::saving: return tr("Saving...");
    case SaveStatus::saved: return tr("Saved");
    case SaveStatus::imported: return tr("Imported");
    case SaveStatus::unsaved: return tr("Unsaved Changes");
    }
    return {};
}

void SaveStatusView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        refresh();
    QWidget::changeEvent(event);
}

void SaveStatusView::refresh()
{
    using namespace AppTheme::Colors;
    QString symbol;
    ThemeColor colour = textSecondary;
    switch (m_status) {
    case SaveStatus::idle: symbol = QStringLiteral("doc.text"); break;
    case SaveStatus::saving: break;
    case SaveStatus::saved: symbol = QStringLiteral("checkmark.circle.fill"); colour = success; break;
    case SaveStatus::imported: symbol = QStringLiteral("square.and.arrow.down.fill"); colour = info; break;
    case SaveStatus::unsaved: symbol = QStringLiteral("circle.fill"); colour = warning; break;
    }
    const QColor c = colour.resolve(this);
    // Saving shows a spinner in the icon's place; the other states a symbol.
    const bool saving = m_status == SaveStatus::saving;
    m_spinner->setVisible(saving);
    m_icon->setVisible(!saving);
    const double size = m_status == SaveStatus::unsaved ? 8 : 14;
    if (!saving)
        m_icon->setPixmap(SymbolIcon::pixmap(symbol, size, c, devicePixelRatioF()));
    m_icon->setAlignment(Qt::AlignCenter);
    m_label->setText(labelText());
    QPalette p = m_label->palette();
    p.setColor(QPalette::WindowText, c);
    m_label->setPalette(p);
    setAccessibleName(labelText());
}

} // namespace mirefell
