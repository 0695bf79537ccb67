#include "theme/MirefellTextEditor.h"

#include "theme/AppTheme.h"
#include "theme/ControlStyle.h"

#include <QEvent>

#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace mirefell {

namespace {
constexpr double inset = 8;
} // namespace

MirefellTextEditor::MirefellTextEditor(const QString& label, double minHeight, QWidget* parent)
    : QWidget(parent)
    , m_editor(new QPlainTextEdit(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(int(inset), int(inset), int(inset), int(inset));
    layout->addWidget(m_editor);
    // The editor's own frame and background give way to the rounded background below.
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setAutoFillBackground(false);
    m_editor->setBackgroundVisible(false);
    m_editor->setFont(AppTheme::Typography::body());
    m_editor->setAccessibleName(label);
    setAccessibleName(label);
    setMinimumHeight(int(std::ceil(minHeight)));
    setFocusProxy(m_editor);
    m_editor->installEventFilter(this);
}

QString MirefellTextEditor::text() const
{
    return m_editor->toPlainText();
}

void MirefellTextEditor::setText(const QString& text)
{
    m_editor->setPlainText(text);
}

void MirefellTextEditor::paintEvent(QPaintEvent*)
{
    // The shared field look (the same as every line edit): control background, hairline edge,
    // accent ring while the editor has focus.
    QPainter painter(this);
    ControlStyle::paintField(painter, QRectF(rect()), this, m_editor->hasFocus(), isEnabled());
}

bool MirefellTextEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

} // namespace mirefell
