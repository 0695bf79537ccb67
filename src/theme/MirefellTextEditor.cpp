#include "theme/MirefellTextEditor.h"

#include "theme/AppTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace mirefell {

namespace {
constexpr double inset = 8;
constexpr double cornerRadius = 8;
constexpr ThemeColor borderColor = AppTheme::Colors::textSecondary.withOpacity(0.35);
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
    // A writing surface rather than a form field: the window background in a softly rounded box
    // with a light edge, the same with or without focus (the caret shows where typing goes).
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.fillPath(shape, AppTheme::Colors::backgroundPrimary.resolve(this));
    QPen pen(borderColor.resolve(this), 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    // Stroked inside the box, so nothing falls outside it.
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
}

} // namespace mirefell
