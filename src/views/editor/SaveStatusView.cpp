/*
 * Shows one save status as a symbol or spinner beside a short caption, and can cross-fade from the
 * old look to the new. setStatus stores the status and calls refresh, which derives symbol,
 * colour, caption and accessible name from m_status and the current theme. For a fade it first
 * takes a picture of the content, which fadeFrom lays over the live widgets and dims while their
 * own opacity rises. The picture has to be taken before refresh, since afterwards the old look is
 * gone.
 */
#include "views/editor/SaveStatusView.h"

#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "views/components/ActivitySpinner.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace mirefell {

// The previous look as a still picture.
class SaveStatusView::Snapshot : public QWidget {
public:
    using QWidget::QWidget;
    void setPixmap(const QPixmap& pixmap)
    {
        m_pixmap = pixmap;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).drawPixmap(0, 0, m_pixmap);
    }

private:
    QPixmap m_pixmap;
};

SaveStatusView::SaveStatusView(QWidget* parent)
    : QWidget(parent)
    , m_content(new QWidget(this))
    , m_contentOpacity(new QGraphicsOpacityEffect(m_content))
    , m_previous(new Snapshot(this))
    , m_icon(new QLabel(m_content))
    // The small spinner at about 70 %: the mini size, within the icon's frame.
    , m_spinner(new ActivitySpinner(ControlSize::mini, m_content))
    , m_label(new QLabel(m_content))
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_content);
    // On only while a fade runs: text drawn through it is not as crisp.
    m_contentOpacity->setEnabled(false);
    m_content->setGraphicsEffect(m_contentOpacity);
    m_previous->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_previous->hide();
    auto* row = new QHBoxLayout(m_content);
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

void SaveStatusView::setStatus(SaveStatus status, std::optional<AnimationCurve> curve)
{
    // Setting the status already shown changes nothing, so a fade towards it runs on undisturbed.
    if (m_status == status)
        return;
    const bool fades = curve && isVisible() && !AccessibilitySettings::shared().reduceMotion();
    const QPixmap previous = fades ? m_content->grab() : QPixmap();
    m_status = status;
    refresh();
    if (fades)
        fadeFrom(previous, *curve);
}

void SaveStatusView::fadeFrom(const QPixmap& previous, const AnimationCurve& curve)
{
    // The running animation writes to the picture's opacity effect, which setGraphicsEffect below
    // deletes when it installs a new one, so it has to stop first. Stopping midway does not emit
    // finished; the lines below set up the picture and the content's opacity again themselves.
    if (m_fade)
        m_fade->stop();
    m_previous->setPixmap(previous);
    // The pixmap counts device pixels: at a ratio of 2, one of 200 by 36 covers 100 by 18 here.
    m_previous->setGeometry(QRect(m_content->geometry().topLeft(), previous.deviceIndependentSize().toSize()));
    auto* previousOpacity = new QGraphicsOpacityEffect(m_previous);
    m_previous->setGraphicsEffect(previousOpacity);
    m_previous->show();
    m_previous->raise();
    m_contentOpacity->setEnabled(true);
    // Starts clear, so the new look does not flash at full strength before the first step.
    m_contentOpacity->setOpacity(0);
    auto* fade = new QVariantAnimation(this);
    fade->setObjectName(QStringLiteral("SaveStatusFade"));
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(curve.durationMs());
    fade->setEasingCurve(curve.easingCurve());
    // The two opacities add up to 1: at 0.25 the new look is drawn at a quarter and the old one at
    // three quarters.
    connect(fade, &QVariantAnimation::valueChanged, this, [this, previousOpacity](const QVariant& value) {
        m_contentOpacity->setOpacity(value.toDouble());
        previousOpacity->setOpacity(1 - value.toDouble());
    });
    // At the end (or cut short by the next change) the new look stands alone.
    connect(fade, &QVariantAnimation::finished, this, [this] {
        m_contentOpacity->setEnabled(false);
        m_previous->hide();
        m_previous->setGraphicsEffect(nullptr);
    });
    // The animation deletes itself once stopped, and the QPointer then turns null, so a later fade
    // finds no dangling pointer.
    m_fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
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
    // The symbol's pixmap and the label's palette hold colours already resolved, so they are made
    // anew when the palette changes.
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
    // The unsaved dot is asked for at 8 rather than 14 and centred in the 14 by 14 frame, which
    // leaves 3 on each side and keeps the caption from shifting.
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
